#pragma once
// What the creatures' remote calls check before a receiver acts: the payload's shape, and who
// sent it. A call that fails is dropped with one log line per sender and call name.
#include <string_view>

#include "engine/core/Log.h"
#include "engine/net/CallDrops.h"

namespace engine {
class Component;
class Value;
namespace net {
class RoomClient;
struct RpcCall;
}  // namespace net
}  // namespace engine

namespace cumbre {

bool IsIntValue(const engine::Value& v);
bool IsStringValue(const engine::Value& v);

// Whether the call came from the room's master client as this client sees it now.
bool SentByMaster(const engine::net::RoomClient* room, const engine::net::RpcCall& call);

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
  // Whether the call carries no argument; else it is dropped.
  bool NoArgument(const engine::Component& self, const engine::net::RpcCall& call);

 private:
  std::string_view type_;
  engine::net::CallDrops drops_;
};

}  // namespace cumbre
