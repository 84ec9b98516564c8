#pragma once
// The third-person camera's drag control: a finger (or, without a touch screen, the mouse) that
// goes down on the right part of the screen and drags turns the orbit rig, in proportion to its
// speed as a share of the screen width, scaled by the player's saved sensitivity. A first small
// movement inside a dead square does not turn; the turn eases in and out over about 0.1 s.
//
// It also keeps two flags for other components: whether the local player rides the train, and
// whether the camera is freed for the turret.
#include <string>

#include "camera/DragReader.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/net/NetworkView.h"
#include "engine/ui/RectTransform.h"

namespace cumbre {

class OrbitRig;
class controlador;

class cam : public engine::Component {
 public:
  // Without a saved sensitivity.
  static constexpr float kDefaultSensitivity = 1.7f;
  // The dead square's half-side is the screen width times this.
  static constexpr float kDeadSquareRatio = 0.1f / 21;
  // Margin of the drag area on every side, in pixels.
  static constexpr int kAreaMargin = 50;
  static constexpr float kSmoothTime = 0.1f;
  static constexpr int kNoFinger = DragReader::kNoFinger;

  float modifierSensibilityX = 1;
  float modifierSensibilityY = 1;
  engine::Ref<OrbitRig> freeLookRig;
  int toqueId = kNoFinger;
  float AmountBeforeMove = 0;
  float smoothX = 0;
  float smoothY = 0;
  float x = 0;
  float y = 0;
  float turnVelocityX = 0;
  float turnVelocityY = 0;
  float sensibilidad = kDefaultSensitivity;
  engine::Ref<controlador> control;
  engine::Rect touchArea;
  engine::Ref<engine::net::NetworkView> pv;
  // The local player rides the train.
  bool isOnTrain = false;
  // The local player sits at the turret.
  bool freeCam = false;
  // Set by the scene: the camera does not turn.
  bool bloqueado = false;
  bool presionado = false;
  // Spectating: the drag area runs to the screen's right edge.
  bool Espectador = false;
  engine::Vec2 primerToque{0, 0};
  engine::Vec2 segundoToque{0, 0};

  // Reloads the sensitivity from the saved settings.
  void CatchUpdates();
  void CatchIsOnTrain(bool onTrain);

  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void LateTick() override;

  static void Describe(engine::TypeBuilder<cam>& t);

 private:
  void RebuildTouchArea(int width, int height);
  bool ControlsLocalPlayer() const;
  bool TurnBlocked() const;
  DragReader Drag();
  void TurnRig() const;
};

}  // namespace cumbre
