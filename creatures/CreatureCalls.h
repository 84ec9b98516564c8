#pragma once
// What the creatures' remote calls check before a receiver acts: the payload's shape, and who
// sent it. A call that fails is dropped with one log line per sender and call name.
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/net/CallDrops.h"

namespace engine {
class Component;
class Context;
class Value;
namespace net {
class RoomClient;
struct RpcCall;
}  // namespace net
}  // namespace engine

namespace cumbre {

bool IsIntValue(const engine::Value& v);
bool IsStringValue(const engine::Value& v);

// The room of an online game this client is seated in; null in single-player or out of a room.
engine::net::RoomClient* SeatedRoom(engine::Context& context);
// Whether the call came from the room's master client as this client sees it now.
bool SentByMaster(const engine::net::RoomClient* room, const engine::net::RpcCall& call);
// Whether the call came from the client that decides for a creature: the player named by
// `owner` while it has one, else the master client.
bool SentByDecider(const engine::net::RoomClient* room, const engine::net::RpcCall& call,
                   const std::string& owner);

class CreatureCalls {
 public:
  // `type` names the receiving component in the log lines.
  explicit CreatureCalls(std::string_view type) : type_(type) {}

  // Logs the first drop of each (sender, call name) on `self`'s object; the rest go silently.
  void Drop(const engine::Component& self, const engine::net::RpcCall& call, const char* why,
            engine::log::Level level = engine::log::Level::Warn);
  // The call's one argument when there is exactly one that `accepts` takes; else null, with the
  // call dropped.
  const engine::Value* OneArgument(const engine::Component& self, const engine::net::RpcCall& call,
                                   bool (*accepts)(const engine::Value&));
  // The call's one argument when it is a player's name: a string neither empty nor longer than
  // the room service allows a name to be; else null, with the call dropped.
  const std::string* Name(const engine::Component& self, const engine::net::RpcCall& call);
  // Whether the call came from the client deciding for the creature (SentByDecider); else it is
  // dropped, noted only at Info: honest clients meet it too, with a decision sent just before
  // control passed to another client.
  bool FromDecider(const engine::Component& self, const engine::net::RoomClient* room,
                   const engine::net::RpcCall& call, const std::string& owner);
  // Whether the call carries no argument; else it is dropped.
  bool NoArgument(const engine::Component& self, const engine::net::RpcCall& call);

 private:
  std::string_view type_;
  engine::net::CallDrops drops_;
};

}  // namespace cumbre
