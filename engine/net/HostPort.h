#pragma once
// A server's address as the service passes it around ("host:port"): a redirect to another room
// server, a server's entry in the lobby directory. Whatever arrives in that form is outside
// input and is checked here before anyone connects to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::net {

struct HostPort {
  std::string host;
  uint16_t port = 0;
  std::string ToString() const;
  bool operator==(const HostPort&) const = default;
};

// A host of at most 253 letters, digits, dots and dashes (a name or an IPv4 address), a colon
// and a port in 1..65535 without sign or leading zero (or 0, "any free port", for an address to
// listen on when `anyPort`); nothing otherwise.
std::optional<HostPort> ParseHostPort(std::string_view text, bool anyPort = false);

}  // namespace engine::net
