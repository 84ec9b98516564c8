/*
 * Drives an alignment as a routine tied to the component's activation: storing parameters and
 * enabling starts it, and disabling stops it. Align applies per-frame differences to the object
 * until it is done, told to stop, or the object is gone.
 */
#include "creatures/SetPositionNpc.h"

#include "engine/core/Clock.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "frame/Metodos.h"
#include "player/Posicionar.h"

namespace cumbre {

namespace {

constexpr const char* kRoutine = "Align";
const engine::Vec3 kYawOnly{0, 1, 0};

}  // namespace

void SetPositionNpc::SetParameterAndStart(const ParametrosPosNpc& p) {
  // Activation is what starts the slide, so a component already enabled must be disabled first;
  // that also stops the slide in progress.
  SetEnabled(false);
  parametros = p;
  SetEnabled(true);
}

void SetPositionNpc::StartExecute() {
  if (!parametros) {
    ForceStop();
    return;
  }
  listo = false;
  RestartRoutine(kRoutine, Align());
}

void SetPositionNpc::ForceStop() {
  StopRoutine(kRoutine);
  SetEnabled(false);
}

void SetPositionNpc::OnDeactivate() {
  StopRoutine(kRoutine);
}

engine::Routine SetPositionNpc::Align() {
  // A copy, because `parametros` can be replaced while the routine waits between frames.
  const ParametrosPosNpc p = *parametros;
  seguir = true;
  listo = false;
  float t = 0;
  float t1 = 0;
  engine::Vec3 position = p.startPos;
  engine::Vec3 lastPosition = position;
  engine::Vec3 lastAngles = p.objToPos ? p.objToPos->eulerAngles() : engine::Vec3(0, 0, 0);
  engine::Vec3 angles = lastAngles;
  // `lastAngles` keeps the unadjusted heading; a shift by a whole turn drops out of the first
  // difference, as 360 degrees is no rotation.
  angles.y = Metodos::FixAngle(angles.y, p.angle.y);
  const float deadline = clock().time() + Posicionar::kGlideGiveUp;
  while (seguir && p.objToPos) {
    engine::Transform& moved = *p.objToPos;
    position = Metodos::MoveXZ(position, p.endPos, p.speedPos, t, p.useAxisY);
    // If the interpolated x goes from 1.0 to 1.2 while other motion has put the object at 5.0, it
    // ends at 5.2.
    moved.SetPosition(moved.position() + position - lastPosition);
    lastPosition = position;
    if (p.useRot) {
      angles = Metodos::Rotar(kYawOnly, angles, {p.angle.x, p.angle.y, 0}, p.speedRot, t1);
      moved.SetRotation(engine::AngleAxis(angles.y - lastAngles.y, engine::kUp) * moved.rotation());
      lastAngles = angles;
    }
    // The turn's progress `t1` is not tested. Finishing here leaves the component enabled with
    // `listo` set, whereas leaving the loop disables it with `listo` still false.
    if (t >= 1 || clock().time() >= deadline) {
      listo = true;
      co_return;
    }
    co_await engine::WaitFrame{};
  }
  SetEnabled(false);
}

void SetPositionNpc::Describe(engine::TypeBuilder<SetPositionNpc>& t) {
  t.Method("EndExecute", &SetPositionNpc::EndExecute)
      .Method("ForceStop", &SetPositionNpc::ForceStop);
}

}  // namespace cumbre
