/*
 * Shares this server's rooms with other servers through Redis and collects theirs. At each
 * heartbeat Tick registers the server and claims its room names, publishes the rooms whose names
 * it holds, reads the other servers' entries, and tells the RoomService when something differs.
 * Between heartbeats Claim, Release and Locate ask Redis directly, while RoomsElsewhere answers
 * from the last reading. All commands go through Run, which marks the directory as down on a
 * failure and refuses further work until the next heartbeat tries again. What this server writes
 * under its own keys expires, so Tick has to be called steadily.
 */
#include "server/directory/Directory.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/net/Limits.h"

namespace server {

using engine::net::HostPort;
using engine::net::RoomInfo;
using Type = RedisReply::Type;

namespace {

// The set of server ids has no expiry of its own, unlike the per-server keys below, so ReadOthers
// removes ids whose record has expired.
constexpr const char* kServers = "cumbre:servers";
// Servers read at each heartbeat; more are left out with a log line.
constexpr size_t kMaxServers = 256;
// Players and rooms one server may claim to hold.
constexpr int64_t kMaxCount = 10'000'000;

// Takes the name if it is free or already this server's, and keeps it for another expiry.
constexpr const char* kClaimScript =
    "local v = redis.call('get', KEYS[1]) "
    "if v == false then redis.call('set', KEYS[1], ARGV[1], 'px', ARGV[2]) return 1 end "
    "if v == ARGV[1] then redis.call('pexpire', KEYS[1], ARGV[2]) return 1 end "
    "return 0";
// Gives the name back if it is this server's.
constexpr const char* kReleaseScript =
    "if redis.call('get', KEYS[1]) == ARGV[1] then return redis.call('del', KEYS[1]) end "
    "return 0";

std::string ServerKey(const std::string& id) {
  return "cumbre:server:" + id;
}

std::string RoomsKey(const std::string& id) {
  return "cumbre:rooms:" + id;
}

// The scope's length first, so no scope and name run into another pair.
std::string NameKey(const std::string& scope, const std::string& name) {
  return "cumbre:name:" + RoomField(scope, name);
}

// Accepts a whole decimal number from 0 to kMaxCount. "12x" fails because parsing stops before the
// end, and empty text, "-1" and "10000001" fail as well.
std::optional<int64_t> ParseCount(const std::string& text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kMaxCount) {
    return std::nullopt;
  }
  return value;
}

// A hash as HGETALL returns it: field, value, field, value...
std::optional<std::map<std::string, std::string>> HashOf(const RedisReply& reply) {
  // A key that does not exist comes back as an empty array and yields an empty map, so a server
  // without listed rooms is valid. An odd number of items or an item that is not text yields
  // nothing.
  if (reply.type != Type::Array || reply.items.size() % 2 != 0) return std::nullopt;
  std::map<std::string, std::string> hash;
  for (size_t i = 0; i < reply.items.size(); i += 2) {
    if (reply.items[i].type != Type::Text || reply.items[i + 1].type != Type::Text) {
      return std::nullopt;
    }
    hash[reply.items[i].text] = reply.items[i + 1].text;
  }
  return hash;
}

// The inverse of RoomField. "6:eu/1.0:duel" has its first colon at 1 and a length of 6, so the
// scope is "eu/1.0", the separator must stand at index 8, and the rest is the name "duel". The
// name may itself contain colons.
bool SplitField(const std::string& field, std::string& scope, std::string& name) {
  size_t colon = field.find(':');
  // At most four digits of length are read, which also keeps the index sums below far from
  // overflow.
  if (colon == std::string::npos || colon == 0 || colon > 4) return false;
  size_t length = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + colon, length);
  if (error != std::errc() || end != field.data() + colon) return false;
  size_t start = colon + 1;
  // A scope is a region, a slash and an application version, hence twice the name length plus one.
  // The size test must come before the separator is read, as it keeps that index inside the field.
  if (length > 2 * engine::net::kMaxNameLength + 1 || start + length + 1 > field.size() ||
      field[start + length] != ':') {
    return false;
  }
  scope = field.substr(start, length);
  name = field.substr(start + length + 1);
  return !name.empty() && name.size() <= engine::net::kMaxNameLength;
}

}  // namespace

std::optional<HostPort> ParseRedisUrl(std::string_view url) {
  constexpr std::string_view kScheme = "redis://";
  if (!url.starts_with(kScheme)) return std::nullopt;
  return engine::net::ParseHostPort(url.substr(kScheme.size()));
}

// The length prefix keeps pairs apart: scope "a:b" with name "c" gives "3:a:b:c", while scope "a"
// with name "b:c" gives "1:a:b:c". SplitField parses this form and NameKey builds on it, so
// servers sharing a directory must agree on it.
std::string RoomField(const std::string& scope, const std::string& name) {
  return fmt::format("{}:{}:{}", scope.size(), scope, name);
}

// The record is an ordinary RoomList message holding one room, so ParseRoomRecord can read it back
// with the datagram decoder and its checks.
std::string RoomRecord(const RoomInfo& info) {
  engine::net::Bytes encoded = engine::net::EncodeMessage(msg::RoomList{{info}, false});
  return std::string(encoded.begin(), encoded.end());
}

// Reads one entry of another server's room hash. Each refusal fills `fault` with a reason to log;
// `scope` is filled as soon as the field splits, even if a later check fails.
std::optional<RemoteRoom> ParseRoomRecord(const std::string& field, const std::string& value,
                                          const std::string& address, const Limits& limits,
                                          std::string& scope, std::string& fault) {
  std::string name;
  if (!SplitField(field, scope, name)) {
    fault = "a room field is not a scope and a name";
    return std::nullopt;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(value.data());
  engine::net::DecodeResult decoded = engine::net::DecodeDatagram({data, value.size()});
  const auto* list = decoded.ok() && decoded.messages.size() == 1
                         ? std::get_if<msg::RoomList>(&decoded.messages[0])
                         : nullptr;
  if (!list || list->rooms.size() != 1) {
    fault = fmt::format("room \"{}\": the entry is not one encoded room ({})",
                        engine::net::QuotePeerText(name), decoded.error);
    return std::nullopt;
  }
  const RoomInfo& info = list->rooms[0];
  const int maxPlayers = engine::net::kMaxPlayersPerRoom;
  // The name inside the record must match the one in its field, or a room would be listed under a
  // name whose claim belongs to something else. Invisible rooms are refused because Publish does
  // not write them.
  if (info.name != name || info.players < 0 || info.players > maxPlayers || info.maxPlayers < 0 ||
      info.maxPlayers > maxPlayers || !info.visible) {
    fault = fmt::format("room \"{}\": the entry's name, counts or visibility are out of range",
                        engine::net::QuotePeerText(name));
    return std::nullopt;
  }
  if (engine::net::EncodedSize(info.properties) > limits.listedPropertyBytes) {
    fault = fmt::format("room \"{}\": the listed properties are over {} bytes",
                        engine::net::QuotePeerText(name), limits.listedPropertyBytes);
    return std::nullopt;
  }
  return RemoteRoom{info, address};
}

// The address text doubles as the server's id: it is the member of the server set, the value
// stored in name claims, and what Locate returns as the holder. Two servers with the same address
// would pass for one and share claims.
Directory::Directory(DirectoryConfig config, const Limits& limits)
    : config_(std::move(config)),
      limits_(limits),
      id_(config_.address.ToString()),
      redis_(config_.redis, config_.timeoutMs) {}

// Runs one heartbeat when it is due. A failed step skips those after it, and the exchange counts
// as good only once the other servers have been read.
void Directory::Tick(int64_t nowMs, RoomService& rooms) {
  if (nowMs < nextBeat_) return;
  // Lets Run reach for the directory although it is marked down; outside a heartbeat it would
  // refuse at once.
  retrying_ = true;
  auto published = Register(rooms);
  std::optional<Others> others;
  if (published && Publish(*published)) others = ReadOthers();
  retrying_ = false;
  // Each attempt on an unreachable directory may wait out the connect timeout on this thread:
  // the attempts space out, up to kMaxRetrySpacing heartbeats apart.
  retrySpacing_ = others ? 1 : std::min(retrySpacing_ * 2, kMaxRetrySpacing);
  // After a success the spacing is 1; failures in a row then double it to 2, 4 and so on up to the
  // cap.
  nextBeat_ = nowMs + config_.heartbeatMs * retrySpacing_;
  // Stale rooms of other servers are not offered while the directory cannot be read.
  if (!others) return Adopt({}, rooms);
  // Run never clears down_, so here it still tells whether this heartbeat ended an outage. It is
  // cleared only after the whole exchange has worked.
  if (down_) {
    engine::log::Info(
        "directory redis://{} is reachable again; {} of this server's rooms published",
        redis_.address().ToString(), published->size());
  }
  down_ = false;
  Adopt(std::move(*others), rooms);
}

// Takes the server and its rooms off the directory at once. Its name claims are not deleted here
// and lapse with their own expiry.
void Directory::Withdraw() {
  Run({{"SREM", kServers, id_}, {"DEL", ServerKey(id_), RoomsKey(id_)}});
}

// Sends the commands together and returns the replies, or nothing if the connection or one of the
// replies fails. The warning is logged when the directory goes down, not again at each failed
// retry.
std::optional<std::vector<RedisReply>> Directory::Run(const std::vector<RedisCommand>& commands) {
  // While the directory is down, room requests between heartbeats fail here without waiting for a
  // connection.
  if (down_ && !retrying_) return std::nullopt;
  std::string error;
  auto replies = redis_.Run(commands, error);
  // An error answer (a server that wants a password, one with scripting off) fails as a lost
  // connection does: nothing the directory said can be relied on.
  if (replies) {
    auto refused = std::find_if(replies->begin(), replies->end(),
                                [](const RedisReply& r) { return r.type == Type::Error; });
    if (refused == replies->end()) return replies;
    error = refused->text;
  }
  if (!down_) {
    engine::log::Warn(
        "directory redis://{} is unreachable ({}); this server goes on serving its own rooms and "
        "lobby and publishes them again when the directory returns",
        redis_.address().ToString(), engine::LogText(error));
  }
  down_ = true;
  retrying_ = false;  // one attempt per heartbeat
  return std::nullopt;
}

std::optional<std::vector<std::pair<std::string, RoomInfo>>> Directory::Register(
    const RoomService& rooms) {
  std::string expiry = std::to_string(config_.expiryMs);
  std::string regions;
  for (const std::string& region : config_.regions)
    regions += (regions.empty() ? "" : ",") + region;
  // These three commands come before the claims, and the reply index below counts on that. The
  // expiry is renewed at each heartbeat, so it must be longer than the time between two of them,
  // or the server vanishes for the others in between.
  std::vector<RedisCommand> commands = {
      {"SADD", kServers, id_},
      {"HSET", ServerKey(id_), "address", id_, "regions", regions, "players",
       std::to_string(rooms.playerCount()), "rooms", std::to_string(rooms.roomCount())},
      {"PEXPIRE", ServerKey(id_), expiry}};
  std::vector<std::pair<std::string, RoomInfo>> candidates;
  rooms.ForEachRoom([&](const std::string& scope, const Room& room) {
    // Rooms past the limit are neither claimed nor published, though the room count above still
    // includes them.
    if (candidates.size() >= limits_.directoryRoomsPerServer) return;
    candidates.emplace_back(scope, room.Info());
    commands.push_back({"EVAL", kClaimScript, "1", NameKey(scope, room.name()), id_, expiry});
  });
  auto replies = Run(commands);
  if (!replies) return std::nullopt;
  std::vector<std::pair<std::string, RoomInfo>> held;
  for (size_t i = 0; i < candidates.size(); ++i) {
    // Replies come in command order, so candidate 0 has its claim at index 3, after SADD, HSET and
    // PEXPIRE.
    const RedisReply& claimed = (*replies)[3 + i];
    // Built before the candidate is moved from.
    std::string key = NameKey(candidates[i].first, candidates[i].second.name);
    if (claimed.type == Type::Integer && claimed.integer == 1) {
      // Forgetting an earlier refusal lets a later loss of the same name be logged again.
      // Otherwise refusedClaims_ limits the warning to one per name, and its size is capped.
      refusedClaims_.erase(key);
      held.push_back(std::move(candidates[i]));
    } else if (refusedClaims_.size() < limits_.directoryRoomsPerServer &&
               refusedClaims_.insert(key).second) {
      engine::log::Warn(
          "directory: another server holds the name of room \"{}\", made while the directory "
          "was unreachable; the room plays on here but is not listed elsewhere",
          engine::net::QuotePeerText(candidates[i].second.name));
    }
  }
  return held;
}

// Replaces the whole room hash in one transaction, so a reader sees the old list or the new one,
// not the gap after DEL. Closed rooms need no deletion of their own: they are simply not written
// again.
bool Directory::Publish(const std::vector<std::pair<std::string, RoomInfo>>& published) {
  RedisCommand rooms = {"HSET", RoomsKey(id_)};
  for (const auto& [scope, info] : published) {
    // An invisible room keeps its name claim, so Locate can still find it by name, but it is not
    // listed.
    if (!info.visible) continue;
    rooms.push_back(RoomField(scope, info.name));
    rooms.push_back(RoomRecord(info));
  }
  std::vector<RedisCommand> commands = {{"MULTI"}, {"DEL", RoomsKey(id_)}};
  // The command starts with two words, the verb and the key. HSET without any field is an error,
  // so with nothing to list the key just stays deleted.
  if (rooms.size() > 2) commands.push_back(rooms);
  commands.push_back({"PEXPIRE", RoomsKey(id_), std::to_string(config_.expiryMs)});
  commands.push_back({"EXEC"});
  return Run(commands).has_value();
}

// Takes two round trips: the server ids, then a record and a room hash for each. A faulty server
// is left out with a warning, while a failed exchange returns nothing and makes the whole
// heartbeat fail.
std::optional<Directory::Others> Directory::ReadOthers() {
  auto members = Run({{"SMEMBERS", kServers}});
  if (!members) return std::nullopt;
  const RedisReply& list = (*members)[0];
  std::vector<std::string> ids;
  for (const RedisReply& item : list.items) {
    if (item.type != Type::Text || item.text == id_) continue;
    if (!engine::net::ParseHostPort(item.text)) {
      Warn(item.text, "the server's id is not an address");
      continue;
    }
    if (ids.size() == kMaxServers) {
      Warn(item.text, fmt::format("more than {} servers; the rest are left out", kMaxServers));
      break;
    }
    ids.push_back(item.text);
  }
  std::vector<RedisCommand> commands;
  for (const std::string& id : ids) {
    commands.push_back({"HGETALL", ServerKey(id)});
    commands.push_back({"HGETALL", RoomsKey(id)});
  }
  Others others;
  // Being the only server is a success with empty lists, not a failure.
  if (commands.empty()) return others;
  auto replies = Run(commands);
  if (!replies) return std::nullopt;
  std::vector<RedisCommand> gone;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Each id asked for two hashes, so server i has its record at 2 * i and its rooms right after.
    const RedisReply& record = (*replies)[2 * i];
    if (record.type == Type::Array && record.items.empty()) {
      gone.push_back({"SREM", kServers, ids[i]});  // expired: its record and rooms went with it
      continue;
    }
    ReadServer(ids[i], record, (*replies)[2 * i + 1], others);
  }
  // If a removed server is in fact alive, it is back after its next heartbeat, because Register
  // repeats the SADD.
  if (!gone.empty() && !Run(gone)) return std::nullopt;
  return others;
}

void Directory::ReadServer(const std::string& id, const RedisReply& record, const RedisReply& rooms,
                           Others& others) {
  auto fields = HashOf(record);
  if (!fields || (*fields)["address"] != id) return Warn(id, "the record's address is not its id");
  // A missing field reads as empty text here, which ParseCount refuses.
  auto players = ParseCount((*fields)["players"]);
  auto count = ParseCount((*fields)["rooms"]);
  if (!players || !count) return Warn(id, "the record's player or room count is out of range");
  auto entries = HashOf(rooms);
  if (!entries) return Warn(id, "the room list is not a hash of entries");
  if (entries->size() > limits_.directoryRoomsPerServer) {
    return Warn(id, fmt::format("{} rooms are over the limit of {}", entries->size(),
                                limits_.directoryRoomsPerServer));
  }
  // The totals are added only after the server-level checks have passed, so a refused server
  // contributes nothing. Below, a faulty room loses just its own entry and its server's counts
  // stay.
  others.counts.players += static_cast<size_t>(*players);
  others.counts.rooms += static_cast<size_t>(*count);
  for (const auto& [field, value] : *entries) {
    std::string scope, fault;
    auto room = ParseRoomRecord(field, value, id, limits_, scope, fault);
    if (!room) {
      Warn(id, fault);
      continue;
    }
    others.rooms[scope].push_back(std::move(*room));
  }
}

// Logs the first fault of each id. The set stops growing at kMaxServers, after which new ids are
// no longer logged.
void Directory::Warn(const std::string& id, const std::string& fault) {
  if (warned_.size() >= kMaxServers || !warned_.insert(id).second) return;
  engine::log::Warn("directory: server \"{}\": {}; left out (further faults of it are not logged)",
                    engine::net::QuotePeerText(id), engine::LogText(fault));
}

// Compares both ways before replacing anything: the first loop finds scopes that changed or
// vanished, the second those that are new. If "eu" and "asia" were known and now an identical "eu"
// and a new "us" arrive, the changed scopes are "asia" and "us".
void Directory::Adopt(Others others, RoomService& rooms) {
  std::set<std::string> changed;
  for (const auto& [scope, list] : elsewhereRooms_) {
    auto now = others.rooms.find(scope);
    if (now == others.rooms.end() || now->second != list) changed.insert(scope);
  }
  for (const auto& [scope, list] : others.rooms) {
    if (!elsewhereRooms_.contains(scope)) changed.insert(scope);
  }
  bool countsChanged =
      others.counts.players != elsewhere_.players || others.counts.rooms != elsewhere_.rooms;
  elsewhereRooms_ = std::move(others.rooms);
  elsewhere_ = others.counts;
  // Called after the new state is in place, so the service reads the new lists when it asks
  // RoomsElsewhere. A change of counts alone is reported with an empty set.
  if (!changed.empty() || countsChanged) rooms.DirectoryChanged(changed);
}

// Atomic on the Redis side, so of two servers claiming a free name at once one gets it. Claiming a
// name this server already holds succeeds and renews it; Register then keeps renewing it while the
// room exists.
bool Directory::Claim(const std::string& scope, const std::string& name) {
  auto replies = Run(
      {{"EVAL", kClaimScript, "1", NameKey(scope, name), id_, std::to_string(config_.expiryMs)}});
  if (!replies) return true;  // unique on this server until the directory returns
  return (*replies)[0].type == Type::Integer && (*replies)[0].integer == 1;
}

// The script compares the holder first, so a claim that expired and went to another server is left
// alone. If the directory is down nothing is sent, and the claim lapses by its expiry.
void Directory::Release(const std::string& scope, const std::string& name) {
  Run({{"EVAL", kReleaseScript, "1", NameKey(scope, name), id_}});
}

// Returns nothing when the name is unclaimed, held by this server, or the directory is down, so
// the caller can't tell these apart. The holder has to parse as an address before it is returned.
std::optional<std::string> Directory::Locate(const std::string& scope, const std::string& name) {
  auto replies = Run({{"GET", NameKey(scope, name)}});
  if (!replies || (*replies)[0].type != Type::Text || (*replies)[0].text == id_) {
    return std::nullopt;
  }
  const std::string& holder = (*replies)[0].text;
  if (!engine::net::ParseHostPort(holder)) {
    Warn(holder, "a room name's holder is not an address");
    return std::nullopt;
  }
  return holder;
}

// The reference points into elsewhereRooms_ and holds until the next Adopt replaces it. The static
// empty list lets an unknown scope return a reference too.
const std::vector<RemoteRoom>& Directory::RoomsElsewhere(const std::string& scope) const {
  static const std::vector<RemoteRoom> kNone;
  auto it = elsewhereRooms_.find(scope);
  return it == elsewhereRooms_.end() ? kNone : it->second;
}

}  // namespace server
