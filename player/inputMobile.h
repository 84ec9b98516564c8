#pragma once
// The touch action buttons: the one place where the on-screen buttons (and, on desktop builds,
// the R and space keys) become the player's intent. It holds the action flags that the
// controller, the motor and the other player components read every tick, runs the two short
// jump routines, lights the pressed buttons and shows or hides whole packs of buttons.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "player/Boton.h"

namespace cumbre {

// The name of the touch button that uses what is in reach.
inline constexpr const char* kPickupButton = "pickup";

class controlador;

class inputMobile : public engine::Component {
 public:
  // How long `jump` and `jumpObstacle` stay up, in seconds.
  static constexpr float kJumpTime = 0.2f;

  // The turret's fire button is held.
  bool shoot = false;
  bool run = false;
  // Crouch is on; while set, Correr(true) is refused.
  bool crouch = false;
  // True for kJumpTime from the start of a plain jump.
  bool jump = false;
  // True for kJumpTime from the start of an obstacle vault.
  bool jumpObstacle = false;
  // The player's own actions are blocked (scripted moves).
  bool block = false;
  bool blockCrouch = false;
  bool presionado = false;
  bool lookback = false;
  // A request to interact with the object in range; its reader clears it.
  bool accion = false;
  // Jump was pressed, even when refused; its reader clears it.
  bool forceJump = false;
  std::vector<std::string> msmCrouch;
  engine::Ref<controlador> control;
  std::vector<PackBoton> packBot;

  // The first pack with this id, or nullptr.
  PackBoton* GetPackBot(int id);

  // The jump button's press: a plain jump, an obstacle vault or nothing.
  void Saltar();
  void PickUp();
  void PickUpAlpha(bool isPress);
  void Correr(bool b);
  void ShootTurret(bool b);
  void LeaveTurret();
  void NextCam(bool isPress);
  void SaveLocation(bool isPress);
  void LoadLocation(bool isPress);
  void SetActivePack(bool disableOthers, int idPack);

  void OnStart() override;
  // Desktop keys: R held runs, a space press jumps.
  void Tick() override;
  // The jump routines end with the object: their flags and light must not stay on.
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<inputMobile>& t);

 private:
  // Lights or restores one button of one pack; nothing when either is missing.
  void Highlight(int pack, std::string_view key, bool isPress);
  bool Grounded() const;
  bool OnTrain() const;
  bool InIdleState() const;
  bool StickForward() const;
  void PlayJumpSound(const char* templateSource);
  void EndJump();
  void EndJumpObstacle();

  engine::Routine Jump();
  engine::Routine JumpObstacle();
};

}  // namespace cumbre
