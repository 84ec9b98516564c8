/*
 * Replicates a character's motion as six values in a fixed order: the animator floats
 * rotarCaminar, horizontal, vertical and correr, then position, then yaw. Write and Read must keep
 * the same order and types, or updates are dropped. Read only stores targets in the public fields;
 * Tick, on copies this client does not own, has Follow blend the transform and animator towards
 * them. OnCreate seeds those targets from the current pose, so a copy does not drift to the origin
 * before its first update.
 */
#include "multiplayer/SmoothSyncMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/SaveLoad.h"
#include "player/controlador.h"

namespace cumbre {

void SmoothSyncMovement::OnCreate() {
  if (!SaveLoad::multijugador.get()) {
    world().Destroy(this);
    return;
  }
  control = engine::Ref<controlador>(GetComponent<controlador>());
  const auto* view = GetComponent<engine::net::NetworkView>();
  if (!view || !view->Observes(*this)) {
    engine::log::Warn(
        "'{}': the network view does not stream SmoothSyncMovement; the other "
        "clients will not see this character move",
        object().name());
  }
  // Until the first update arrives a copy stays where it was spawned.
  CorrectPos = localPos ? transform().localPosition() : transform().position();
  angle = transform().eulerAngles().y;
  // The animator may not have its controller yet; its values then start at zero.
  if (const engine::Animator* a = Animator(); a && a->controller()) {
    rotCaminar = a->GetFloat(rotarCaminar);
    hori = a->GetFloat(horizontal);
    verti = a->GetFloat(vertical);
    run = a->GetFloat(correr);
  }
}

// Looked up anew on each call, so an animator the controller receives later is picked up; the
// object's own animator is the fallback.
engine::Animator* SmoothSyncMovement::Animator() const {
  if (control && control->anim) return control->anim.get();
  return GetComponent<engine::Animator>();
}

void SmoothSyncMovement::OnSerialize(engine::net::StateStream& stream,
                                     const engine::net::Sender* sender) {
  if (stream.IsWriting()) {
    Write(stream);
  } else if (sender) {
    Read(stream, *sender);
  }
}

// Nothing in the stream says which space the position is in, so sender and receiver must agree on
// localPos. With an unrotated, unscaled platform at (10, 0, 0) and the player at (12, 0, 0), (2,
// 0, 0) is sent, and the copy applies it as its local position.
engine::Vec3 SmoothSyncMovement::StreamedPosition() const {
  if (!localPos) return transform().position();
  if (platform_) return platform_->InverseTransformPoint(transform().position());
  const ManageGame* game = ManageGame::mg.get().get();
  return game ? game->localPosForClone : transform().position();
}

void SmoothSyncMovement::Write(engine::net::StateStream& stream) const {
  const engine::Animator* a = Animator();
  for (const std::string* name : {&rotarCaminar, &horizontal, &vertical, &correr}) {
    // Zeros stand in for a missing animator so that the update still has its six values.
    stream.SendNext(a ? a->GetFloat(*name) : 0.0f);
  }
  stream.SendNext(StreamedPosition());
  stream.SendNext(transform().eulerAngles().y);
}

void SmoothSyncMovement::Read(engine::net::StateStream& stream, const engine::net::Sender& sender) {
  float values[4];
  bool whole = true;
  // Each value is received even after a bad one, and nothing is stored until all six have passed,
  // so a bad update cannot leave new animator values beside an old position.
  for (float& v : values) {
    const engine::Value next = stream.ReceiveNext();
    whole = whole && next.Is<float>() && std::isfinite(next.AsFloat());
    v = next.AsFloat();
  }
  const engine::Value position = stream.ReceiveNext();
  const engine::Value yaw = stream.ReceiveNext();
  whole = whole && position.Is<engine::Vec3>() && engine::IsFinite(position.AsVec3()) &&
          yaw.Is<float>() && std::isfinite(yaw.AsFloat());
  if (!whole) {
    if (!dropLogged_) {
      engine::log::Warn(
          "'{}': a state update from actor {} ('{}') is not four numbers, a "
          "position and a yaw; dropped",
          object().name(), sender.actor, engine::LogText(sender.nickname));
    }
    dropLogged_ = true;
    return;
  }
  rotCaminar = values[0];
  hori = values[1];
  verti = values[2];
  run = values[3];
  CorrectPos = position.AsVec3();
  angle = yaw.AsFloat();
}

void SmoothSyncMovement::Tick() {
  const auto* view = GetComponent<engine::net::NetworkView>();
  if (!view || view->isMine()) return;
  // A larger SmoothingDelay follows faster: at 5, a 20 ms frame closes a tenth of the remaining
  // gap, and a frame of 200 ms or more lands on the target.
  Follow(std::clamp(clock().deltaTime() * SmoothingDelay, 0.0f, 1.0f));
}

void SmoothSyncMovement::Follow(float f) {
  // Position needs three flags and yaw two. While they hold the copy still, Read goes on storing
  // targets, so following resumes towards the latest update rather than the one before the pause.
  if (control && control->transmitir) {
    if (control->transmitirPos && control->transmitirLocalPos) {
      if (localPos) {
        transform().SetLocalPosition(glm::mix(transform().localPosition(), CorrectPos, f));
      } else {
        transform().SetPosition(glm::mix(transform().position(), CorrectPos, f));
      }
    }
    if (control->transmitirRot) {
      engine::Vec3 euler = transform().eulerAngles();
      // A plain blend from 350 to 10 degrees would run back through 180, so the received yaw first
      // goes through FixAngle together with the current one. Pitch and roll keep the copy's own
      // values.
      euler.y = glm::mix(euler.y, Metodos::FixAngle(angle, euler.y), f);
      transform().SetEulerAngles(euler);
    }
  }
  engine::Animator* a = Animator();
  if (!a) return;
  const std::pair<const std::string*, float> floats[] = {
      {&rotarCaminar, rotCaminar}, {&horizontal, hori}, {&vertical, verti}, {&correr, run}};
  for (const auto& [name, value] : floats) {
    // The blend starts from the animator's present value, so a change made to it locally is also
    // drawn back to the streamed one.
    a->SetFloat(*name, glm::mix(a->GetFloat(*name), value, f));
  }
}

void SmoothSyncMovement::Describe(engine::TypeBuilder<SmoothSyncMovement>& t) {
  t.Field("SmoothingDelay", &SmoothSyncMovement::SmoothingDelay)
      .Field("horizontal", &SmoothSyncMovement::horizontal)
      .Field("vertical", &SmoothSyncMovement::vertical)
      .Field("rotarCaminar", &SmoothSyncMovement::rotarCaminar)
      .Field("correr", &SmoothSyncMovement::correr)
      .Field("localPos", &SmoothSyncMovement::localPos);
}

}  // namespace cumbre
