/*
 * Connects one scene object to the room: sends and ownership queries go out through the room
 * client, which calls back with remote calls and state streams. Ownership queries pass InRoom
 * first, so a view outside a room answers as a purely local object. An incoming call tries
 * handlers_ and otherwise the remote methods of the object's components; Admits guards both paths,
 * and both share turnedAway_ for their log lines. Streams walk observers_ in order for writing and
 * for reading, so that order must agree between clients.
 */
#include "engine/net/NetworkView.h"

#include <fmt/format.h>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/net/Limits.h"
#include "engine/net/NetworkObjects.h"
#include "engine/net/RoomClient.h"

namespace engine::net {

namespace {

// Arg returns a reference, so the nil it gives past the end has to outlive the call.
const Value kNil;

// The component of a registered type on an object; null when there is none.
Component* FindByTypeName(const Object& object, std::string_view typeName) {
  for (const auto& c : object.components()) {
    if (c->TypeName() == typeName) return c.get();
  }
  return nullptr;
}

}  // namespace

const Value& RpcCall::Arg(size_t index) const {
  return index < args.size() ? args[index] : kNil;
}

// The scene's "viewId" fills sceneViewId, not viewId_, which stays 0 until Attach accepts an id.
void NetworkView::Describe(TypeBuilder<NetworkView>& t) {
  t.Field("viewId", &NetworkView::sceneViewId)
      .Field("ownership", &NetworkView::ownership)
      .Field("observed", &NetworkView::observed);
}

// With 1000 ids per actor, 999 is still a scene id, while actor 1 starts at 1001.
bool NetworkView::isSceneView() const {
  return viewId_ > 0 && viewId_ < kViewsPerActor;
}

RoomClient* NetworkView::Room() const {
  NetworkObjects* objects = NetworkObjects::Of(context());
  return objects ? &objects->room() : nullptr;
}

// Being attached is not enough: the room client must exist and be in a room. Callers rely on a
// true result to use Room() without a null check.
bool NetworkView::InRoom() const {
  RoomClient* room = Room();
  return attached_ && room && room->InRoom();
}

int32_t NetworkView::owner() const {
  return InRoom() ? Room()->ViewOwner(viewId_) : 0;
}

int32_t NetworkView::controller() const {
  return InRoom() ? Room()->Controller(viewId_) : 0;
}

const Player* NetworkView::ownerPlayer() const {
  return InRoom() ? Room()->GetPlayer(owner()) : nullptr;
}

bool NetworkView::isMine() const {
  return !InRoom() || Room()->IsMine(viewId_);
}

bool NetworkView::SendRpc(const std::string& method, RpcTarget target, ValueList args) {
  if (!InRoom()) {
    log::Warn("network: {}: remote call \"{}\" not sent: the view is not in a room", Where(),
              method);
    return false;
  }
  return Room()->Rpc(viewId_, method, target, std::move(args));
}

// Keeps the owner's shared life block rather than the owner, so OnRemoteCall can still ask whether
// it is alive after it has been destroyed.
void NetworkView::OnRpc(std::string method, RpcHandler handler, const Tracked* owner,
                        RemoteSenders senders) {
  handlers_[std::move(method)] =
      Handler{std::move(handler), owner ? owner->life() : nullptr, senders};
}

// Later calls of that name go to the components' remote methods.
void NetworkView::RemoveRpc(const std::string& method) {
  handlers_.erase(method);
}

void NetworkView::Observe(Component& component) {
  // A component listed twice would write its state twice and shift the later parts of the stream.
  if (Observes(component)) return;
  if (!dynamic_cast<StreamObserver*>(&component)) {
    log::Error("network: {}: component '{}' on '{}' cannot be observed: it has no state stream",
               Where(), component.TypeName(), component.object().name());
    return;
  }
  observers_.emplace_back(&component);
}

bool NetworkView::Observes(const Component& component) const {
  for (const Ref<Component>& c : observers_) {
    if (c.get() == &component) return true;
  }
  return false;
}

bool NetworkView::RequestOwnership() {
  return InRoom() && Room()->RequestOwnership(viewId_);
}

bool NetworkView::TransferOwnership(int32_t actor) {
  return InRoom() && Room()->TransferOwnership(viewId_, actor);
}

void NetworkView::OnCreate() {
  ResolveObserved();
  // An instantiated copy is already attached, since Build holds its hooks back until the id is
  // set. If there is no NetworkObjects yet, its constructor attaches the scene view later.
  if (attached_ || sceneViewId == 0) return;
  if (NetworkObjects* objects = NetworkObjects::Of(context())) objects->AttachSceneView(*this);
}

void NetworkView::OnDestroy() {
  // A view that Remove has detached stops here, so it cannot disturb a newer view under the same
  // id.
  if (!attached_) return;
  if (NetworkObjects* objects = NetworkObjects::Of(context())) objects->Detach(*this);
}

void NetworkView::OnRemoteCall(const std::string& method, const ValueList& args,
                               const Sender& sender) {
  // A call this client sends to itself runs inside the sender's code, which may be a tool's.
  ContextScope scope(context());
  RpcCall call{method, args, sender, *this};
  if (auto it = handlers_.find(method); it != handlers_.end()) {
    Handler handler = it->second;  // the handler may replace itself
    // A live handler settles the call, even by refusing it; the remote methods are not tried then.
    // Only when the handler's owner is dead is the entry erased and the call passed on to them.
    if (!handler.owner || handler.owner->alive) {
      if (Admits(call, handler.senders)) {
        handler.fn(call);
      } else {
        Refuse(call);
      }
      return;
    }
    handlers_.erase(method);
  }
  InvokeRemoteMethods(call);
}

bool NetworkView::Admits(const RpcCall& call, RemoteSenders senders) const {
  return !ownerOnly_ || senders == RemoteSenders::Anyone || call.sender.actor == owner();
}

void NetworkView::InvokeRemoteMethods(const RpcCall& call) {
  std::vector<RemoteReceiver> receivers = ReceiversOf(call);
  if (receivers.empty()) {
    if (!FirstTurnedAway(call)) return;
    log::Warn(
        "network: {}: remote call \"{}\" with {} argument(s) from actor {} ('{}') reaches no "
        "receiver of remote calls that takes it; dropped (its repeats silently)",
        Where(), LogText(call.method), call.args.size(), call.sender.actor,
        LogText(call.sender.nickname));
    return;
  }
  // A receiver may trigger another call on this view, so the outer call is remembered and put back
  // afterwards.
  const RpcCall* outer = currentCall_;
  currentCall_ = &call;
  bool refused = false;
  for (const RemoteReceiver& receiver : receivers) {
    Component* component = receiver.component.get();
    if (!component) continue;  // an earlier receiver destroyed it
    // Judged for each receiver: one open to anyone can run while another refuses the same call.
    // The refusal is reported once, after the loop.
    if (!Admits(call, receiver.method->senders)) {
      refused = true;
      continue;
    }
    receiver.method->invoke(*component, call.Arg(0));
  }
  currentCall_ = outer;
  if (refused) Refuse(call);
}

// Listed before any runs: a receiver may add or remove components.
std::vector<NetworkView::RemoteReceiver> NetworkView::ReceiversOf(const RpcCall& call) const {
  std::vector<RemoteReceiver> found;
  // Remote methods take at most one argument, so a call with two can only reach a handler
  // registered through OnRpc.
  if (call.args.size() > 1) return found;
  auto arity = static_cast<int>(call.args.size());
  for (const auto& c : object().components()) {
    const ComponentType* type = Registry::Global().Find(TypeOf(*c));
    const MethodInfo* m = type ? type->FindMethod(call.method) : nullptr;
    // The argument count must match exactly: a call with one argument does not reach a method that
    // takes none.
    if (m && m->remote && m->arity == arity) found.push_back({Ref<Component>(c.get()), m});
  }
  return found;
}

void NetworkView::Refuse(const RpcCall& call) {
  if (!FirstTurnedAway(call)) return;
  log::Warn(
      "network: {}: remote call \"{}\" from actor {} ('{}') refused: the view takes calls only "
      "from its owner (actor {}); its repeats are refused silently",
      Where(), LogText(call.method), call.sender.actor, LogText(call.sender.nickname), owner());
}

// Refused and dropped calls count together, so a name logged for a sender as dropped is not logged
// again as refused.
bool NetworkView::FirstTurnedAway(const RpcCall& call) {
  return turnedAway_.First(call.sender.actor, call.method);
}

void NetworkView::OnSerialize(StateStream& stream, const Sender* sender) {
  if (stream.IsWriting()) {
    // One list per observed component, so a reader that lacks one still reads the others.
    ValueList parts;
    bool any = false;
    for (const Ref<Component>& c : observers_) {
      StateStream part;
      if (auto* observer = dynamic_cast<StreamObserver*>(c.get()))
        observer->OnSerialize(part, nullptr);
      // A missing or silent component still adds an empty list, which keeps the later parts in
      // place. With the second of three gone, the stream carries a list, an empty list and a list.
      // If all are empty, nothing is sent.
      any = any || part.Count() > 0;
      parts.emplace_back(part.Take());
    }
    if (any) {
      for (Value& part : parts) stream.SendNext(std::move(part));
    }
    return;
  }
  for (const Ref<Component>& c : observers_) {
    // Taken even when the component is gone, so the next component still gets its own part.
    Value part = stream.ReceiveNext();
    auto* observer = dynamic_cast<StreamObserver*>(c.get());
    if (!observer || part.AsList().empty()) continue;
    StateStream in(part.AsList());
    observer->OnSerialize(in, sender);
  }
}

// Runs once from OnCreate and fills observers_ in the order of the scene field. A bad entry is
// logged and the remaining ones are still resolved.
void NetworkView::ResolveObserved() {
  for (size_t i = 0; i < observed.size(); ++i) {
    const ObservedComponent& entry = observed[i];
    const Object* target = entry.object ? entry.object.get() : &object();
    Component* component = FindByTypeName(*target, entry.component);
    if (!component) {
      log::Error("network: {}: field 'observed[{}]': object '{}' has no component '{}'", Where(), i,
                 target->name(), entry.component);
      continue;
    }
    Observe(*component);
  }
}

std::string NetworkView::Where() const {
  return viewId_ ? fmt::format("view {} on '{}'", viewId_, object().name())
                 : fmt::format("network view on '{}'", object().name());
}

}  // namespace engine::net
