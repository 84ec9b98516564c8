#pragma once
// A scene object's network view: its id in the room, the player who owns and the one who
// controls it, the data it was instantiated with, the components whose state it streams, and
// the remote calls it sends and receives.
//
// A view gets its id one of two ways: a networked instantiation gives the copy a player's id
// (NetworkObjects builds it), or a scene sets `viewId` to a fixed scene id (1..999), the same
// on every client, which the master client controls until someone takes it.
//
// Incoming calls go to the handler registered for their name (OnRpc), which sees every
// argument and the sender; without one, to the remote methods (TypeBuilder::RemoteMethod) of
// the object's components that take the call's 0 or 1 argument, which may read the sender from
// currentCall(). Nothing else is reachable: a scene method is not a remote call, and a call that
// reaches no receiver is dropped with a log line. An owner-only view (a player character's)
// refuses calls from anyone but its owner unless the receiver was registered for
// RemoteSenders::Anyone. A dropped or refused call is logged once per sender and call name.
//
// Outside a room (single-player, or not connected) the client alone runs the object: isMine()
// is true and nothing is sent.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"
#include "engine/net/CallDrops.h"
#include "engine/net/RoomTypes.h"

namespace engine::net {

class RoomClient;
class NetworkView;

// A component whose state rides its view's state stream: written on the controlling client at
// each serialization tick, read in the same order on the others.
class StreamObserver {
 public:
  virtual ~StreamObserver() = default;
  // `sender` is null while writing.
  virtual void OnSerialize(StateStream& stream, const Sender* sender) = 0;
};

// One incoming remote call.
struct RpcCall {
  const std::string& method;
  const ValueList& args;
  const Sender& sender;
  NetworkView& view;
  // The argument at `index`; nil past the end.
  const Value& Arg(size_t index) const;
};

using RpcHandler = std::function<void(const RpcCall&)>;

// What the controlling client does when another player asks for the view.
enum class OwnershipMode {
  Fixed,     // the request is refused
  Takeover,  // the view passes to the requester at once
  Request,   // ownershipRequested decides (TransferOwnership to grant)
};

// An observed component in scene data: a component type on an object (empty: the view's own).
struct ObservedComponent {
  Ref<Object> object;
  std::string component;
  static void Describe(StructBuilder<ObservedComponent>& s) {
    s.Field("object", &ObservedComponent::object).Field("component", &ObservedComponent::component);
  }
};

class NetworkView : public Component, public ViewHandler {
 public:
  // Before the object's other components, so their creation hooks already see the view's id.
  static constexpr int kExecutionOrder = -1000;

  // Scene fields.
  int32_t sceneViewId = 0;
  OwnershipMode ownership = OwnershipMode::Fixed;
  std::vector<ObservedComponent> observed;

  int32_t viewId() const { return viewId_; }
  bool isSceneView() const;
  // Registered with the room client: its calls and stream reach this client.
  bool attached() const { return attached_; }
  // The owning actor; 0 for a scene view no one took, or outside a room.
  int32_t owner() const;
  // The actor whose client runs the object: the owner, else the master client.
  int32_t controller() const;
  const Player* ownerPlayer() const;
  bool isMine() const;
  // For an instantiated view: who instantiated it, its interest group and its data.
  int32_t creator() const { return creator_; }
  int32_t group() const { return group_; }
  const ValueList& instantiationData() const { return data_; }

  // Sends a remote call; each argument becomes one Value. False, with a warning, when the view
  // is not in a room or the room client refuses the call.
  template <class... A>
  bool Rpc(const std::string& method, RpcTarget target, A&&... args) {
    return SendRpc(method, target, ValueList{Value(std::forward<A>(args))...});
  }
  bool SendRpc(const std::string& method, RpcTarget target, ValueList args);

  // The handler for calls of that name, replacing any; with an owner, it is dropped once the
  // owner is destroyed. RemoteSenders::Anyone opts the call out of the view's owner-only rule.
  void OnRpc(std::string method, RpcHandler handler, const Tracked* owner = nullptr,
             RemoteSenders senders = RemoteSenders::View);
  void RemoveRpc(const std::string& method);
  // An owner-only view takes remote calls from its owner alone, except those registered for
  // RemoteSenders::Anyone; the others are refused with one log line per sender and call name.
  void SetOwnerOnly(bool ownerOnly) { ownerOnly_ = ownerOnly; }
  bool ownerOnly() const { return ownerOnly_; }
  // The call being dispatched to the named methods; null outside a dispatch.
  const RpcCall* currentCall() const { return currentCall_; }

  // The components whose state the stream carries, in stream order.
  void Observe(Component& component);
  bool Observes(const Component& component) const;

  bool RequestOwnership();
  bool TransferOwnership(int32_t actor);
  // On the controlling client, for a view in Request mode: the requesting actor.
  Event<int32_t> ownershipRequested;
  // On every client: the new owner and the previous one.
  Event<int32_t, int32_t> ownershipTransferred;

  void OnCreate() override;
  void OnDestroy() override;
  void OnRemoteCall(const std::string& method, const ValueList& args,
                    const Sender& sender) override;
  void OnSerialize(StateStream& stream, const Sender* sender) override;

  static void Describe(TypeBuilder<NetworkView>& t);

 private:
  friend class NetworkObjects;
  struct Handler {
    RpcHandler fn;
    std::shared_ptr<LifeBlock> owner;  // null: no owner
    RemoteSenders senders = RemoteSenders::View;
  };

  struct RemoteReceiver {
    Ref<Component> component;
    const MethodInfo* method;
  };
  // The distinct refused or dropped (sender, call name) pairs a view logs; beyond, it drops
  // without a line, so that a peer cannot grow the set without bound.

  RoomClient* Room() const;
  bool InRoom() const;
  void ResolveObserved();
  bool Admits(const RpcCall& call, RemoteSenders senders) const;
  void InvokeRemoteMethods(const RpcCall& call);
  std::vector<RemoteReceiver> ReceiversOf(const RpcCall& call) const;
  void Refuse(const RpcCall& call);
  // True the first time this sender's call of this name is turned away here.
  bool FirstTurnedAway(const RpcCall& call);
  std::string Where() const;

  int32_t viewId_ = 0;
  bool attached_ = false;
  bool ownerOnly_ = false;
  int32_t creator_ = 0;
  int32_t group_ = 0;
  ValueList data_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::vector<Ref<Component>> observers_;
  const RpcCall* currentCall_ = nullptr;
  CallDrops turnedAway_;
};

}  // namespace engine::net

namespace engine {

template <>
struct EnumNames<net::OwnershipMode> {
  static constexpr std::array<std::pair<std::string_view, net::OwnershipMode>, 3> values{
      {{"Fixed", net::OwnershipMode::Fixed},
       {"Takeover", net::OwnershipMode::Takeover},
       {"Request", net::OwnershipMode::Request}}};
};

// Scene fields that choose a target set (an item's or a lever's) name it.
template <>
struct EnumNames<net::RpcTarget> {
  static constexpr std::array<std::pair<std::string_view, net::RpcTarget>, 7> values{
      {{"All", net::RpcTarget::All},
       {"Others", net::RpcTarget::Others},
       {"MasterClient", net::RpcTarget::MasterClient},
       {"AllBuffered", net::RpcTarget::AllBuffered},
       {"OthersBuffered", net::RpcTarget::OthersBuffered},
       {"AllViaServer", net::RpcTarget::AllViaServer},
       {"AllBufferedViaServer", net::RpcTarget::AllBufferedViaServer}}};
};

}  // namespace engine
