#pragma once
// The networked objects of one client's world, kept in step with its room client:
//   - a networked instantiation (this client's, another's, or one replayed to a late joiner)
//     copies the template registered under its name in the client's asset registry, at its
//     position and rotation, and gives the copy's network view its id and owner before any hook
//     of the copy runs (a template without a view gets one);
//   - a destroyed view (its owner destroyed it, its owner left, this client left the room)
//     stops receiving at once and its object goes at the end of the frame;
//   - scene views (a fixed view id set in the scene) join as their objects are created;
//   - the room's level loads through the client's scene manager; until the new scene stands,
//     what arrives after the level waits, so it lands in the new scene;
//   - ownership requests and transfers reach the view they are about.
// RoomClient::Install creates it with the room client.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/net/RoomCallbacks.h"

namespace engine {
class Context;
class Object;
}  // namespace engine

namespace engine::net {

class NetworkView;
class RoomClient;
struct Instantiation;

class NetworkObjects : public RoomCallbacks {
 public:
  NetworkObjects(Context& context, RoomClient& room);
  ~NetworkObjects() override;
  NetworkObjects(const NetworkObjects&) = delete;
  NetworkObjects& operator=(const NetworkObjects&) = delete;

  // The client's networked objects; null when it has no room client.
  static NetworkObjects* Of(Context& context);

  RoomClient& room() const { return room_; }
  // Instantiates a template for the room and returns this client's copy; null (with an error
  // in the log) when there is no such template or the room client refuses.
  Object* Instantiate(const std::string& templateName, Vec3 position, Quat rotation,
                      int32_t group = 0, ValueList data = {});
  // The view with that id on this client; null when there is none.
  NetworkView* Find(int32_t viewId) const;

  void OnOwnershipRequest(int32_t viewId, const Player& requester) override;
  void OnOwnershipTransferred(int32_t viewId, int32_t newOwner, int32_t previousOwner) override;

 private:
  friend class NetworkView;
  struct Entry {
    Ref<NetworkView> view;
    Ref<Object> root;  // what goes with the view: the instantiated copy; null for scene views
  };

  void Build(const Instantiation& instantiation);
  void Remove(int32_t viewId);
  void LoadLevel(int32_t buildIndex);
  // A scene view announces itself from its creation hook; false when its id is unusable.
  bool AttachSceneView(NetworkView& view);
  void Attach(NetworkView& view, int32_t viewId, Ref<Object> root);
  void Detach(NetworkView& view);

  Context& context_;
  RoomClient& room_;
  std::map<int32_t, Entry> views_;
};

}  // namespace engine::net
