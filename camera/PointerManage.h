#pragma once
// The other players' name tags in an online game: one tag per remote character, made from a
// template under this object, destroyed when the player leaves the room.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/net/RoomTypes.h"

namespace engine {
class Camera;
class Canvas;
class Transform;
}  // namespace engine

namespace cumbre {

class PointerName;

class PointerManage : public engine::Component {
 public:
  // The tag template (it carries a PointerName).
  engine::Ref<engine::Object> pointerName;
  engine::Ref<engine::Camera> camara;
  engine::Ref<engine::Canvas> rootCanvas;
  std::vector<engine::Ref<PointerName>> pointers;

  void OnActivate() override;
  void OnDeactivate() override;

  // Online only, with a target, and never for the local player's own name.
  void CreatePointerName(const std::string& namePlayer, engine::Transform* target);
  void DestroyPointerName(const std::string& idOwner);
  // Shows or hides the tags of `idOwner`, or every tag when it is empty.
  void PointerStatus(bool status, const std::string& idOwner);
  // Every tag, and every tag made later, projects through `newCamera`.
  void ChangeCamara(engine::Camera* newCamera);

  static void Describe(engine::TypeBuilder<PointerManage>& t);

 private:
  void PlayerLeftRoom(const engine::net::Player& player);
};

}  // namespace cumbre
