#pragma once
// A name tag above another player's character in an online game: the player's display name in
// the name colour, placed on the character while it is on screen; off screen the name is hidden.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

namespace cumbre {

class PointerName : public engine::Component {
 public:
  // The player's nickname, as the room knows it.
  std::string owner;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Object> target;
  engine::Ref<engine::Object> texto;

  void LateTick() override;

  void StartTargetPointer();
  void StopTargetPointer() { pointerTarget = false; }
  void PointerTarget(engine::Object* newTarget);
  // The coloured display name shown, once started.
  const std::string& name() const { return name_; }

  static void Describe(engine::TypeBuilder<PointerName>& t);

 private:
  void Show(bool tag, bool text);

  engine::Ref<engine::RectTransform> pointerRectTransform;
  bool pointerTarget = false;
  std::string name_;
};

}  // namespace cumbre
