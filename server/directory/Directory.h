#pragma once
// The lobby directory that several `cumbre-server` processes share, on Redis:
//
//   cumbre:servers            set of server addresses ("host:port", each server's id)
//   cumbre:server:ID          hash: address, regions, players, rooms; expires unless refreshed
//   cumbre:rooms:ID           hash: one field per visible room (scope and name), its lobby entry
//                             (players, maximum, open, visible, listed properties); expires too
//   cumbre:name:SCOPE:NAME    the server holding a room name, claimed atomically; expires too
//
// At each heartbeat a server refreshes its record, claims and rooms, and reads the others': a
// server that stops beating vanishes with its rooms within the expiry. Everything read back is
// checked (address form, numbers in range, entries decoded by the protocol's own decoder, at
// most Limits::directoryRoomsPerServer rooms of at most Limits::listedPropertyBytes listed bytes
// per server) and what fails is left out with a log line.
//
// An unreachable directory is reported once: the server goes on serving its own rooms and
// lobby, keeps its names unique among its own rooms, and publishes again when it returns.
//
// The calls are synchronous, on the server's thread, each bounded by DirectoryConfig::timeoutMs:
// one pipelined round trip or two per heartbeat, one for each room created, joined by a name
// this server does not hold, or emptied. While the directory is unreachable no call waits on it
// but the heartbeat's attempt to reconnect, and those attempts space out.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/net/HostPort.h"
#include "server/Limits.h"
#include "server/RoomDirectory.h"
#include "server/RoomService.h"
#include "server/directory/RedisLink.h"

namespace server {

struct DirectoryConfig {
  engine::net::HostPort redis;
  // How other servers' clients reach this server; also its id in the directory.
  engine::net::HostPort address;
  std::vector<std::string> regions;
  int64_t heartbeatMs = 1000;
  // A server not heard from for this long is gone, with its rooms and names.
  int64_t expiryMs = 3000;
  int timeoutMs = 250;
};

// "redis://HOST:PORT"; nothing when the text is not of that form.
std::optional<engine::net::HostPort> ParseRedisUrl(std::string_view url);

// The checks on what other servers wrote; a fault names what is wrong.
std::optional<RemoteRoom> ParseRoomRecord(const std::string& field, const std::string& value,
                                          const std::string& address, const Limits& limits,
                                          std::string& scope, std::string& fault);
std::string RoomField(const std::string& scope, const std::string& name);
std::string RoomRecord(const engine::net::RoomInfo& info);

class Directory : public RoomDirectory {
 public:
  Directory(DirectoryConfig config, const Limits& limits);

  // At each heartbeat: this server's record, claims and rooms go out, the others' come in, and
  // the room service learns which lobbies changed.
  void Tick(int64_t nowMs, RoomService& rooms);
  bool reachable() const { return !down_; }
  // Takes this server's record and rooms out of the directory (a server that stops).
  void Withdraw();

  bool Claim(const std::string& scope, const std::string& name) override;
  void Release(const std::string& scope, const std::string& name) override;
  std::optional<std::string> Locate(const std::string& scope, const std::string& name) override;
  const std::vector<RemoteRoom>& RoomsElsewhere(const std::string& scope) const override;
  ServiceCounts Elsewhere() const override { return elsewhere_; }

 private:
  struct Others {
    std::map<std::string, std::vector<RemoteRoom>> rooms;  // by scope
    ServiceCounts counts;
  };

  // Runs commands while the directory is reachable, or once per heartbeat while it is not; the
  // first failure is reported.
  std::optional<std::vector<RedisReply>> Run(const std::vector<RedisCommand>& commands);
  // Registers this server and claims its rooms' names; the rooms whose names it holds.
  std::optional<std::vector<std::pair<std::string, engine::net::RoomInfo>>> Register(
      const RoomService& rooms);
  bool Publish(const std::vector<std::pair<std::string, engine::net::RoomInfo>>& published);
  std::optional<Others> ReadOthers();
  void ReadServer(const std::string& id, const RedisReply& record, const RedisReply& rooms,
                  Others& others);
  void Adopt(Others others, RoomService& rooms);
  void Warn(const std::string& id, const std::string& fault);

  DirectoryConfig config_;
  const Limits& limits_;
  std::string id_;
  RedisLink redis_;
  bool down_ = false;
  bool retrying_ = false;
  static constexpr int64_t kMaxRetrySpacing = 8;
  int64_t retrySpacing_ = 1;
  int64_t nextBeat_ = 0;
  std::map<std::string, std::vector<RemoteRoom>> elsewhereRooms_;
  ServiceCounts elsewhere_;
  std::set<std::string> refusedClaims_;  // names another server held at a heartbeat, logged
  std::set<std::string> warned_;         // servers whose records were faulty, logged once
};

}  // namespace server
