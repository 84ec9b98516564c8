/*
 * Shared checks for the remote calls creatures receive: whether a room is in use, who sent a call,
 * and whether its payload has the expected shape. The CreatureCalls methods return the accepted
 * value or a yes, and report a refusal through Drop, so a handler only has to return when a check
 * fails.
 */
#include "creatures/CreatureCalls.h"

#include "engine/core/Component.h"
#include "engine/core/Context.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Value.h"
#include "engine/net/Limits.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "frame/SaveLoad.h"

namespace cumbre {

bool IsIntValue(const engine::Value& v) {
  return v.kind() == engine::Value::Kind::Int;
}

bool IsStringValue(const engine::Value& v) {
  return v.kind() == engine::Value::Kind::String;
}

engine::net::RoomClient* SeatedRoom(engine::Context& context) {
  // A null result stands for single-player as well as for a client not yet in a room, so callers
  // need one test for both.
  if (!SaveLoad::multijugador.get()) return nullptr;
  auto* room = context.Find<engine::net::RoomClient>();
  return room && room->InRoom() ? room : nullptr;
}

bool SentByMaster(const engine::net::RoomClient* room, const engine::net::RpcCall& call) {
  const engine::net::Player* master = room ? room->MasterClient() : nullptr;
  return master && call.sender.actor == master->actor;
}

bool SentByDecider(const engine::net::RoomClient* room, const engine::net::RpcCall& call,
                   const std::string& owner) {
  // An owner is matched by nickname and the master client by actor number. With an owner set, the
  // master client's calls are refused unless it bears that nickname.
  if (!owner.empty()) return call.sender.nickname == owner;
  return SentByMaster(room, call);
}

void CreatureCalls::Drop(const engine::Component& self, const engine::net::RpcCall& call,
                         const char* why, engine::log::Level level) {
  // Asked by sender and method before the message is built, so a report that is held back costs no
  // formatting.
  if (!drops_.First(call.sender.actor, call.method)) return;
  engine::log::Write(
      level, fmt::format("'{}' {}: \"{}\" from {} (actor {}) dropped: {}", self.object().name(),
                         type_, engine::LogText(call.method), engine::LogText(call.sender.nickname),
                         call.sender.actor, why));
}

const engine::Value* CreatureCalls::OneArgument(const engine::Component& self,
                                                const engine::net::RpcCall& call,
                                                bool (*accepts)(const engine::Value&)) {
  // The count is tested first, so an empty payload is refused without reading args[0].
  if (call.args.size() != 1 || !accepts(call.args[0])) {
    Drop(self, call, "the payload is not one argument of the call's kind");
    return nullptr;
  }
  // The pointer leads into the call's own arguments, so it must not be kept after the call is
  // gone.
  return &call.args[0];
}

const std::string* CreatureCalls::Name(const engine::Component& self,
                                       const engine::net::RpcCall& call) {
  const engine::Value* name = OneArgument(self, call, IsStringValue);
  if (!name) return nullptr;
  const std::string& text = name->AsString();
  // The limit counts bytes, not letters: an accented letter in UTF-8 takes two or more.
  if (!text.empty() && text.size() <= engine::net::kMaxNameLength) return &text;
  Drop(self, call, "the name is empty or too long");
  return nullptr;
}

bool CreatureCalls::FromDecider(const engine::Component& self, const engine::net::RoomClient* room,
                                const engine::net::RpcCall& call, const std::string& owner) {
  // With no owner and no room there is no master client to compare with, so the call is dropped.
  if (SentByDecider(room, call, owner)) return true;
  Drop(self, call, "the sender does not decide for the creature", engine::log::Level::Info);
  return false;
}

bool CreatureCalls::NoArgument(const engine::Component& self, const engine::net::RpcCall& call) {
  if (call.args.empty()) return true;
  Drop(self, call, "the call takes no argument");
  return false;
}

}  // namespace cumbre
