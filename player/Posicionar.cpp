#include "player/Posicionar.h"

#include <algorithm>

#include "camera/cam.h"
#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "multiplayer/DataMultiplayer.h"
#include "player/controlador.h"
#include "player/motor.h"
#include "player/myJoystick.h"

namespace cumbre {

namespace {

constexpr const char* kRoutine = "IPosicionar";
constexpr float kMinDirection = 0.00001f;
const engine::Vec3 kYawOnly{0, 1, 0};

ManageGame* Game() {
  return ManageGame::mg.get().get();
}

float HorizontalDistance(engine::Vec3 a, engine::Vec3 b) {
  return glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
}

// The walk-keeping and turn-restoring flags belong to the full player controller; a controller
// type without them has nothing to set.
template <class C>
void SetForzarCaminar(C& control, bool value) {
  if constexpr (requires { control.forzarCaminar = value; }) control.forzarCaminar = value;
}
template <class C>
void SetRestaurarRotacion(C& control, bool value) {
  if constexpr (requires { control.restaurarRotacion = value; }) control.restaurarRotacion = value;
}
// Shows the glide on the other clients through the character's replication component, once it
// can do so.
template <class D>
void ReplicateGlide(D& replication, engine::Vec3 position, engine::Vec2 angle, float strength,
                    const std::string& parametros) {
  if constexpr (requires { replication.AjustarSeguir(position, angle, strength, parametros); }) {
    replication.AjustarSeguir(position, angle, strength, parametros);
  }
}

}  // namespace

void Posicionar::OnStart() {
  TakeController();
  engine::Camera* main = engine::Camera::Main();
  camara = engine::Ref<cumbre::cam>(main ? main->GetComponent<cumbre::cam>() : nullptr);
}

bool Posicionar::TakeController() {
  ManageGame* game = Game();
  engine::Object* player = game ? game->jugador.get() : nullptr;
  control = engine::Ref<controlador>(player ? player->GetComponent<controlador>() : nullptr);
  return static_cast<bool>(control);
}

void Posicionar::Parametros(engine::Transform* Target, float SpeedPos, engine::Vec2 Angle,
                            float SpeedAngle) {
  target = engine::Ref<engine::Transform>(Target);
  speedPos = SpeedPos;
  angle = Angle;
  speedAngle = SpeedAngle;
}

engine::Animator* Posicionar::Anim() const {
  return control ? control->anim.get() : nullptr;
}

void Posicionar::ForceToStand() const {
  if (engine::Animator* anim = Anim()) anim->SetBool("forceToStand", true);
}

void Posicionar::LockJoystick(bool lock) const {
  ManageGame* game = Game();
  if (lock && game && game->joystick) game->joystick->Lock();
}

void Posicionar::BeginAction(bool lock) {
  LockJoystick(lock);
  ForceToStand();
  control->haciendo = true;
}

engine::Vec3 Posicionar::CharacterPosition() const {
  return control->transform().position();
}

// The body, when the character has one, so the physics world sees the move as a teleport.
void Posicionar::PlaceCharacter(engine::Vec3 position) const {
  auto* body = control->GetComponent<engine::Rigidbody>();
  if (body && body->isActiveAndEnabled()) {
    body->SetPosition(position);
    return;
  }
  control->transform().SetPosition(position);
}

void Posicionar::SetCharacterEuler(engine::Vec3 degrees) const {
  const engine::Quat rotation = engine::FromEuler(degrees);
  auto* body = control->GetComponent<engine::Rigidbody>();
  if (body && body->isActiveAndEnabled()) {
    body->SetRotation(rotation);
    return;
  }
  control->transform().SetRotation(rotation);
}

void Posicionar::TurnCharacter(float yawDegrees) const {
  const engine::Quat rotation =
      control->transform().rotation() * engine::FromEuler({0, yawDegrees, 0});
  auto* body = control->GetComponent<engine::Rigidbody>();
  if (body && body->isActiveAndEnabled()) {
    body->SetRotation(rotation);
    return;
  }
  control->transform().SetRotation(rotation);
}

void Posicionar::AnimateWalk(engine::Vec3 localDirection) const {
  engine::Animator* anim = Anim();
  if (!anim) return;
  anim->SetFloat(control->parametro, 1, kLocomotionDamp, clock().deltaTime());
  anim->SetFloat("vertical", localDirection.z);
  anim->SetFloat("horizontal", localDirection.x);
}

void Posicionar::AjustarPosicion(bool lockJoyStick) {
  if (!TakeController()) return;
  listo = false;
  BeginAction(lockJoyStick);
  RestartRoutine(kRoutine, IAjustarPosicion());
}

void Posicionar::AjustarSeguirCamino(bool lockJoystick) {
  if (!TakeController()) return;
  listo = true;
  mirar = false;
  BeginAction(lockJoystick);
  RestartRoutine(kRoutine, IAjustarSeguirCamino());
}

void Posicionar::AjustarSeguir(bool lockJoystick, bool conRotacion, bool multiplayer,
                               bool useVectorY_, const std::string& parametros,
                               float fuerzaAnimMultiplayer) {
  if (!TakeController()) return;
  listo = true;
  mirar = false;
  if (control->motor) control->motor->noGravedad = useVectorY_;
  useVectorY = useVectorY_;
  BeginAction(lockJoystick);
  SetRestaurarRotacion(*control, true);
  RestartRoutine(kRoutine, IAjustarSeguir(conRotacion));
  if (!multiplayer || parametros.empty() || !target) return;
  ManageGame* game = Game();
  if (game && game->dataMultiplayerMine) {
    ReplicateGlide(*game->dataMultiplayerMine, target->position(), angle, fuerzaAnimMultiplayer,
                   parametros);
  }
}

engine::Routine Posicionar::IAjustarPosicion() {
  float t = 0;
  const float giveUp = clock().time() + kWalkGiveUp;
  SetRestaurarRotacion(*control, true);
  SetForzarCaminar(*control, true);
  while (!listo) {
    if (!control || !target) break;
    const engine::Vec3 goal = target->position();
    const engine::Vec3 here = CharacterPosition();
    engine::Vec3 local = control->transform().InverseTransformDirection(goal - here);
    const float length = glm::length(local);
    local = length > kMinDirection ? local / length : engine::Vec3(0);
    PlaceCharacter(Metodos::MoveXZ(here, goal, speedPos, t, false));
    const float distance = HorizontalDistance(CharacterPosition(), goal);
    if (distance >= kWalkSlow) {
      AnimateWalk(local);
    } else {
      SetForzarCaminar(*control, false);
    }
    if (distance < kWalkArrived || clock().time() >= giveUp) break;
    co_await engine::WaitFrame{};
  }
  if (control) SetForzarCaminar(*control, false);
  listo = true;
}

engine::Routine Posicionar::IAjustarSeguirCamino() {
  float t = 0;
  seguir = true;
  while (seguir) {
    if (control && target) {
      const engine::Vec3 goal = target->position();
      PlaceCharacter(Metodos::MoveXZ(CharacterPosition(), goal, speedPos, t, false));
      engine::Vec3 euler = control->transform().eulerAngles();
      // From the nearer equivalent of the current yaw, so the turn takes the short way.
      euler.y = Metodos::FixAngle(euler.y, angle.y);
      SetCharacterEuler(Metodos::Rotar(kYawOnly, euler, {angle.x, angle.y, 0}, speedAngle, t));
    }
    co_await engine::WaitFrame{};
  }
}

engine::Routine Posicionar::IAjustarSeguir(bool conRotacion) {
  float t = 0;
  seguir = true;
  listo = false;
  engine::Vec3 glidePosition = CharacterPosition();
  engine::Vec3 glideAngles = control->transform().eulerAngles();
  glideAngles.y = Metodos::FixAngle(glideAngles.y, angle.y);
  engine::Vec3 lastPosition = glidePosition;
  engine::Vec3 lastAngles = glideAngles;
  const float giveUp = clock().time() + kGlideGiveUp;
  while (seguir) {
    if (control && target) {
      const engine::Vec3 goal = target->position();
      if (useVectorY) ForceToStand();
      const float remaining = useVectorY ? glm::length(goal - glidePosition)
                                         : HorizontalDistance(glidePosition, goal);
      glidePosition = Metodos::MoveXZ(glidePosition, goal, speedPos, t, useVectorY);
      PlaceCharacter(CharacterPosition() + (glidePosition - lastPosition));
      lastPosition = glidePosition;
      if (conRotacion) {
        glideAngles =
            Metodos::Rotar(kYawOnly, glideAngles, {angle.x, angle.y, 0}, speedAngle, t);
        TurnCharacter(glideAngles.y - lastAngles.y);
        lastAngles = glideAngles;
      }
      if (remaining < kGlideArrived) listo = true;
    }
    if (clock().time() >= giveUp) listo = true;
    co_await engine::WaitFrame{};
  }
}

void Posicionar::Describe(engine::TypeBuilder<Posicionar>& t) {
  t.Field("listo", &Posicionar::listo)
      .Field("mirar", &Posicionar::mirar)
      .Field("seguir", &Posicionar::seguir)
      .Field("useVectorY", &Posicionar::useVectorY);
  t.Method("AjustarPosicion", &Posicionar::AjustarPosicion)
      .Method("AjustarSeguirCamino", &Posicionar::AjustarSeguirCamino);
}

}  // namespace cumbre
