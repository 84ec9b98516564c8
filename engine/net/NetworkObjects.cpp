/*
 * Turns what the room client reports into changes of the local world, with views_ as the index
 * from view id to view and root object. Instantiations enter through Build and destroyed views
 * leave through Remove. Both, like scene views, pass through Attach and Detach, which keep views_,
 * the view's own flag and the room client's registration in step. The hooks set by the constructor
 * capture this object, so the destructor takes them out again.
 */
#include "engine/net/NetworkObjects.h"

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Limits.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"

namespace engine::net {

NetworkObjects::NetworkObjects(Context& context, RoomClient& room)
    : context_(context), room_(room) {
  // Installed now rather than on the first level, which arrives inside a frame's system stage.
  SceneManager::Of(context_);
  room_.SetInstantiateHook([this](const Instantiation& i) { Build(i); });
  room_.SetDestroyHook([this](int32_t viewId) { Remove(viewId); });
  room_.SetLevelHook([this](int32_t buildIndex) { LoadLevel(buildIndex); });
  room_.AddCallbackTarget(this);
  // Views created before this object existed found no NetworkObjects in their OnCreate, so they
  // are picked up here.
  for (NetworkView* view : context_.world().FindComponents<NetworkView>()) {
    if (view->sceneViewId != 0 && !view->attached()) AttachSceneView(*view);
  }
}

NetworkObjects::~NetworkObjects() {
  room_.RemoveCallbackTarget(this);
  room_.SetInstantiateHook(nullptr);
  room_.SetDestroyHook(nullptr);
  room_.SetLevelHook(nullptr);
}

NetworkObjects* NetworkObjects::Of(Context& context) {
  return context.Find<NetworkObjects>();
}

// The copy is not made here: room_.Instantiate returns an id, and Find succeeds only if the
// instantiate hook has already run Build for it. An id of 0 gives null.
Object* NetworkObjects::Instantiate(const std::string& templateName, Vec3 position, Quat rotation,
                                    int32_t group, ValueList data) {
  if (!AssetRegistry::Of(context_).FindTemplate(templateName)) {
    log::Error("network: no template named \"{}\" to instantiate", templateName);
    return nullptr;
  }
  int32_t viewId = room_.Instantiate(templateName, position, rotation, group, std::move(data));
  NetworkView* view = viewId ? Find(viewId) : nullptr;
  return view ? &view->object() : nullptr;
}

NetworkView* NetworkObjects::Find(int32_t viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.view.get();
}

void NetworkObjects::OnOwnershipRequest(int32_t viewId, const Player& requester) {
  NetworkView* view = Find(viewId);
  if (!view) return;
  switch (view->ownership) {
    case OwnershipMode::Fixed:
      log::Info("network: view {} has a fixed owner; the request of actor {} is refused", viewId,
                requester.actor);
      break;
    case OwnershipMode::Takeover:
      view->TransferOwnership(requester.actor);
      break;
    case OwnershipMode::Request:
      view->ownershipRequested.Invoke(requester.actor);
      break;
  }
}

void NetworkObjects::OnOwnershipTransferred(int32_t viewId, int32_t newOwner,
                                            int32_t previousOwner) {
  if (NetworkView* view = Find(viewId)) view->ownershipTransferred.Invoke(newOwner, previousOwner);
}

void NetworkObjects::Build(const Instantiation& instantiation) {
  ContextScope scope(context_);
  const Object* original = AssetRegistry::Of(context_).FindTemplate(instantiation.templateName);
  if (!original) {
    log::Error("network: view {} of actor {} is a \"{}\", a template this client does not have",
               instantiation.viewId, instantiation.owner, LogText(instantiation.templateName));
    return;
  }
  // An id already in use makes way for the new copy. Remove detaches the old view, so its later
  // OnDestroy finds attached_ false and leaves the new entry alone.
  if (views_.contains(instantiation.viewId)) Remove(instantiation.viewId);
  World& world = context_.world();
  // The copy's hooks wait until its view knows who it is.
  World::Construction construction(world);
  Object* copy = world.Instantiate(*original, instantiation.position, instantiation.rotation);
  auto* view = copy->GetComponent<NetworkView>();
  if (!view) view = copy->AddComponent<NetworkView>();
  view->creator_ = instantiation.creator;
  view->group_ = instantiation.group;
  view->data_ = instantiation.data;
  Attach(*view, instantiation.viewId, Ref<Object>(copy));
}

void NetworkObjects::Remove(int32_t viewId) {
  auto it = views_.find(viewId);
  if (it == views_.end()) return;
  // Copied because Detach erases the map entry, which would leave the iterator dangling.
  Entry entry = it->second;
  if (NetworkView* view = entry.view.get()) Detach(*view);
  // Finds nothing after a Detach; it clears the entry of a view that was already gone.
  views_.erase(viewId);
  // A scene view has no root, so its object stays in the scene, merely detached.
  if (Object* root = entry.root.get()) context_.world().Destroy(root);
}

void NetworkObjects::LoadLevel(int32_t buildIndex) {
  ContextScope scope(context_);
  SceneManager& scenes = SceneManager::Of(context_);
  bool loaded = false;
  // The listener writes to a local variable, so it must be removed before any return. It tells a
  // scene that loaded inside LoadScene from one that was only queued.
  ListenerId listener = scenes.sceneLoaded.AddListener([&loaded](std::string) { loaded = true; });
  bool accepted = scenes.LoadScene(buildIndex);
  scenes.sceneLoaded.RemoveListener(listener);
  if (!accepted) {
    const Player* master = room_.MasterClient();
    log::Error(
        "network: cannot follow the room to level {} loaded by actor {} (\"{}\"): {}; this "
        "client stays in its scene",
        buildIndex, master ? master->actor : 0, master ? LogText(master->nickname) : "",
        scenes.lastError());
    return;
  }
  if (loaded) return;
  // Asked for inside a frame, the scene loads at its end; it stands by the next frame.
  uint64_t frame = context_.clock().frameCount();
  // Asked for in frame 120, the condition holds while the counter reads 120 and ends once it reads
  // 121.
  room_.HoldMessagesWhile([this, frame] { return context_.clock().frameCount() == frame; });
}

bool NetworkObjects::AttachSceneView(NetworkView& view) {
  int32_t viewId = view.sceneViewId;
  if (viewId <= 0 || viewId >= kViewsPerActor) {
    log::Error("network: {}: field 'viewId' is {}, not a scene view id (1..{})", view.Where(),
               viewId, kViewsPerActor - 1);
    return false;
  }
  // A view that already holds the id itself passes, so attaching it again is no conflict.
  if (NetworkView* holder = Find(viewId); holder && holder != &view) {
    log::Error("network: {}: scene view id {} is taken by {}", view.Where(), viewId,
               holder->Where());
    return false;
  }
  Attach(view, viewId, nullptr);
  return true;
}

// Overwrites any entry under the id, so callers clear or check it first: Build with Remove,
// AttachSceneView with Find.
void NetworkObjects::Attach(NetworkView& view, int32_t viewId, Ref<Object> root) {
  view.viewId_ = viewId;
  view.attached_ = true;
  views_[viewId] = Entry{Ref<NetworkView>(&view), std::move(root)};
  room_.RegisterView(viewId, &view);
}

void NetworkObjects::Detach(NetworkView& view) {
  room_.UnregisterView(view.viewId_, &view);
  view.attached_ = false;
  auto it = views_.find(view.viewId_);
  // Another view may hold the id by now, so only this view's own entry is erased. viewId_ keeps
  // its value, and log lines can still name the view.
  if (it != views_.end() && it->second.view.get() == &view) views_.erase(it);
}

}  // namespace engine::net
