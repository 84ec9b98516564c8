#pragma once
// The turret's aim: while the player is seated, a finger drag on the right part of the screen
// (or a mouse drag without a touch screen) turns the turret's pivot in pitch and yaw within the
// scene's limits. The drag reads as the third-person camera's does, with a sharper smoothing and
// a sensitivity of its own (the saved "sensibilidadTurret"). The gun sways with the raw input.
//
// Leaving the turret locks it (bloqueado); the scene deactivates and reactivates it between
// uses, which unlocks it and centres the aim.
#include "camera/DragReader.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Transform;
}  // namespace engine

namespace cumbre {

class camTurret : public engine::Component {
 public:
  static constexpr const char* kSensitivityKey = "sensibilidadTurret";
  static constexpr float kDefaultSensitivity = 3;
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kSmoothTime = 0.01f;
  static constexpr float kDeadSquareRatio = 0.1f / 21;
  static constexpr int kAreaMargin = 50;
  static constexpr int kNoFinger = DragReader::kNoFinger;

  engine::Ref<engine::Transform> pivot;
  float modifierSensibility = 1;
  // x: upward pitch limit, y: downward pitch limit, z: yaw limit either side (degrees).
  engine::Vec3 limitUpDownSide{30, 30, 60};
  // Pitch (x) and yaw (y) in degrees.
  engine::Vec3 angle{0, 0, 0};
  float sensibilidad = kDefaultSensitivity;
  engine::Rect touchArea;
  bool bloqueado = false;
  float x = 0;
  float y = 0;
  bool presionado = false;
  float smoothX = 0;
  float smoothY = 0;
  float turnVelocityX = 0;
  float turnVelocityY = 0;
  float AmountBeforeMove = 0;
  int toqueId = kNoFinger;
  engine::Vec2 primerToque{0, 0};
  engine::Vec2 segundoToque{0, 0};

  // Reloads the sensitivity from the saved settings.
  void CatchUpdate();
  void ResetRotation() { angle = {0, 0, 0}; }

  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void LateTick() override;

  static void Describe(engine::TypeBuilder<camTurret>& t);

 private:
  bool Frozen() const;
  DragReader Drag();
  void Aim();
};

}  // namespace cumbre
