#pragma once
// What the room service asks of the directory that several servers share (server/directory/):
// one lobby over all of them. Without one, a server is a service of its own. A scope is one
// lobby: a region and an application version.
#include <optional>
#include <string>
#include <vector>

#include "engine/net/Protocol.h"

namespace server {

// A room another server holds, as its server published it: the listed properties only.
struct RemoteRoom {
  engine::net::RoomInfo info;
  std::string address;  // the server's, checked as host:port
  bool operator==(const RemoteRoom&) const = default;
};

struct ServiceCounts {
  size_t players = 0;
  size_t rooms = 0;
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Claims a room name service-wide; false when another server holds it. While the directory
  // cannot be reached the name is this server's (names stay unique on this server).
  virtual bool Claim(const std::string& scope, const std::string& name) = 0;
  virtual void Release(const std::string& scope, const std::string& name) = 0;
  // The address of the server that holds a room of that name, when another server does.
  virtual std::optional<std::string> Locate(const std::string& scope, const std::string& name) = 0;
  // The visible rooms of the other servers, as last read.
  virtual const std::vector<RemoteRoom>& RoomsElsewhere(const std::string& scope) const = 0;
  // The players and rooms of the other servers, as last read.
  virtual ServiceCounts Elsewhere() const = 0;
};

}  // namespace server
