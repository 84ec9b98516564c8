#pragma once
// Brings the local player's character to an exact spot before or during a scripted animation,
// moving it a little each frame towards a target transform:
//   - a walk (AjustarPosicion): the walk animation plays towards the spot, which is reached
//     within 0.02 or given up after 3 s;
//   - a follow (AjustarSeguirCamino): position and heading follow the target until `seguir` is
//     cleared;
//   - a glide (AjustarSeguir, the vault's): the character is moved by the glide's own steps, so
//     other movement meanwhile is kept; `listo` is raised within 0.1 of the target or after
//     2 s, and the glide goes on until `seguir` is cleared.
// One alignment runs at a time: a new request replaces the running one, so the character is
// never moved twice in a frame.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/fwd.h"

namespace engine {
class Animator;
}

namespace cumbre {

class cam;
class controlador;

class Posicionar : public engine::Component {
 public:
  static constexpr float kWalkGiveUp = 3;
  static constexpr float kGlideGiveUp = 2;
  // The walk is over this near the spot; below kWalkSlow it stops animating the walk.
  static constexpr float kWalkArrived = 0.02f;
  static constexpr float kWalkSlow = 0.2f;
  static constexpr float kGlideArrived = 0.1f;
  static constexpr float kLocomotionDamp = 0.05f;

 private:
  engine::Ref<engine::Transform> target;
  float speedPos = 0;
  float speedAngle = 0;

 public:
  // The alignment has arrived.
  bool listo = false;
  bool mirar = false;
  // Keep following the target; clearing it ends the follow and the glide.
  bool seguir = false;
  // The glide also moves vertically.
  bool useVectorY = false;

 private:
  engine::Vec2 angle{0, 0};
  engine::Ref<controlador> control;
  engine::Ref<cumbre::cam> camara;

 public:
  void Parametros(engine::Transform* Target, float SpeedPos, engine::Vec2 Angle, float SpeedAngle);
  void AjustarPosicion(bool lockJoyStick);
  void AjustarSeguirCamino(bool lockJoystick);
  // With `multiplayer` and a non-empty `parametros`, the character's replication component is
  // asked to show the glide on the other clients.
  void AjustarSeguir(bool lockJoystick, bool conRotacion, bool multiplayer, bool useVectorY,
                     const std::string& parametros, float fuerzaAnimMultiplayer);

  void OnStart() override;

  static void Describe(engine::TypeBuilder<Posicionar>& t);

 private:
  // Takes the local character's controller again; false when there is none.
  bool TakeController();
  engine::Animator* Anim() const;
  void ForceToStand() const;
  void LockJoystick(bool lock) const;
  void BeginAction(bool lock);
  engine::Vec3 CharacterPosition() const;
  void MoveCharacter(engine::Vec3 displacement) const;
  void SetCharacterEuler(engine::Vec3 degrees) const;
  void TurnCharacter(float yawDegrees) const;
  void AnimateWalk(engine::Vec3 localDirection) const;

  engine::Routine IAjustarPosicion();
  engine::Routine IAjustarSeguirCamino();
  engine::Routine IAjustarSeguir(bool conRotacion);
};

}  // namespace cumbre
