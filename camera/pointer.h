#pragma once
// A screen marker for one world target: an arrow (the object's first child) and a distance text
// ("12m"), on the target while it is on screen and on the screen border pointing towards it
// while it is not. Mission clues and the train's location use it; the hub's CancelPointer
// switches it off when its target's place is reached.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "frame/TargetPointer.h"

namespace cumbre {

class pointer : public TargetPointer {
 public:
  // The arrow's z rotation on screen and, without useRotation, on the border.
  static constexpr float kUpright = 270;
  // Nearer than this to the camera the arrow and text are hidden.
  static constexpr float kHideWithin = 1;

  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Object> target;
  engine::Ref<engine::Object> texto;
  bool useRotation = true;
  float minDistance = 5;
  // Switches itself off within minDistance.
  bool useDisToDesactive = false;
  // The text sits halfSize / howMuchDownTextDis below the arrow.
  float howMuchDownTextDis = 1.3f;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void LateTick() override;

  void PointerTarget(engine::Object* newTarget) override;
  void StartTargetPointer() override;
  void StopTargetPointer() override { showPointer = false; }
  void CancelPointer(engine::Ref<engine::Transform> location);

  bool isShown() const { return showPointer; }
  float distance() const { return dis; }
  // The inset from the screen border: twice the arrow's width, taken at creation.
  float inset() const { return halfSize; }

  template <class T>
  static void DescribePointer(engine::TypeBuilder<T>& t) {
    t.Field("canvas", &pointer::canvas)
        .Field("cam", &pointer::cam)
        .Field("target", &pointer::target)
        .Field("texto", &pointer::texto)
        .Field("useRotation", &pointer::useRotation)
        .Field("minDistance", &pointer::minDistance)
        .Field("useDisToDesactive", &pointer::useDisToDesactive)
        .Field("howMuchDownTextDis", &pointer::howMuchDownTextDis);
    t.Method("StartTargetPointer", &pointer::StartTargetPointer)
        .Method("StopTargetPointer", &pointer::StopTargetPointer);
  }
  static void Describe(engine::TypeBuilder<pointer>& t) { DescribePointer(t); }

 private:
  void Show(bool arrow, bool text);
  void Draw();

  engine::Ref<engine::RectTransform> pointerRectTransform;
  engine::Ref<engine::RectTransform> textRectTransform;
  float halfSize = 0;
  float dis = 0;
  bool showPointer = false;
};

// A second pointer, for a scene that follows two targets at once.
class newPointer : public pointer {
 public:
  static void Describe(engine::TypeBuilder<newPointer>& t) { DescribePointer(t); }
};

// The distance text: whole metres, halves away from zero, then "m".
std::string DistanceText(float metres);

}  // namespace cumbre
