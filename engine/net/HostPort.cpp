/*
 * Reads and writes addresses as host, colon and port. Parsing checks the form only and resolves no
 * name; a fault in either half gives nullopt.
 */
#include "engine/net/HostPort.h"

#include <algorithm>
#include <charconv>

namespace engine::net {

namespace {

constexpr size_t kMaxHostLength = 253;

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

std::optional<uint16_t> ParsePort(std::string_view text) {
  // Refusing a leading zero rules out both "0" and "080".
  if (text.empty() || text.size() > 5 || text[0] == '0') return std::nullopt;
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so the end check rejects "80x"; "70000" has five
  // digits but exceeds the range.
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

std::string HostPort::ToString() const {
  return host + ":" + std::to_string(port);
}

std::optional<HostPort> ParseHostPort(std::string_view text, bool anyPort) {
  // Splitting at the last colon leaves "a:b" as the host of "a:b:80", which the character check
  // then refuses.
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  if (host.empty() || host.size() > kMaxHostLength ||
      !std::all_of(host.begin(), host.end(), IsHostChar)) {
    return std::nullopt;
  }
  std::string_view portText = text.substr(colon + 1);
  // ParsePort refuses zero, so it is let through here, and only on request.
  if (anyPort && portText == "0") return HostPort{std::string(host), 0};
  std::optional<uint16_t> port = ParsePort(portText);
  if (!port) return std::nullopt;
  return HostPort{std::string(host), *port};
}

}  // namespace engine::net
