/*
 * Moves a body along a line by physics ticks while turning its visible part. StartRolling resets
 * the progress and opens the gate that PhysicsTick checks; once progress reaches 1, the following
 * tick calls Finish, which closes it again.
 */
#include "world/Rolling.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"

namespace cumbre {

void Rolling::OnStart() {
  RememberMass();
}

void Rolling::RememberMass() {
  // Taken only once: a body made with mass 10 rests at 40 after every roll, instead of growing to
  // 160 after the second.
  if (rb && !baseMass_) baseMass_ = rb->mass;
}

void Rolling::StartRolling() {
  RememberMass();
  if (Start) Start->Accion();
  amountRot_ = 0;
  tiempo_ = 0;
  t_ = 0;
  isInit_ = true;
  Record("rolling start");
}

void Rolling::PhysicsTick() {
  if (!isInit_) return;
  if (t_ >= 1) return Finish();
  const float k = std::clamp(curva.Evaluate(t_), 0.0f, 1.0f);
  const float dt = clock().deltaTime();
  tiempo_ += dt;
  // A timeReach of 0 or less completes the progress in one tick without dividing.
  t_ = timeReach > 0 ? tiempo_ / timeReach : 1;
  amountRot_ += speedRolling * dt;
  if (rollingObj) rollingObj->SetLocalRotation(engine::FromEuler({0, 0, amountRot_}));
  if (rb && origin && end) {
    const engine::Vec3 from = origin->position();
    // From x = 2 to x = 10, a k of 0.25 gives x = 4. Both ends are read each tick, so moving them
    // shifts the path.
    rb->MovePosition(from + (end->position() - from) * k);
  }
}

void Rolling::Finish() {
  t_ = 1;
  if (rb && baseMass_) rb->mass = kRestMassFactor * *baseMass_;
  // Cleared before the End sequence runs, so a roll started from it is not cancelled here.
  isInit_ = false;
  if (End) End->Accion();
  Record("rolling end");
}

void Rolling::Record(const char* what) const {
  const engine::Vec3 p = rb ? rb->position() : transform().position();
  context().journal().Record(
      "hazard", {{"what", what}, {"object", object().name()}, {"position", {p.x, p.y, p.z}}});
}

void Rolling::Describe(engine::TypeBuilder<Rolling>& t) {
  t.Field("rb", &Rolling::rb)
      .Field("speedRolling", &Rolling::speedRolling)
      .Field("rollingObj", &Rolling::rollingObj)
      .Field("curva", &Rolling::curva)
      .Field("timeReach", &Rolling::timeReach)
      .Field("origin", &Rolling::origin)
      .Field("end", &Rolling::end)
      .Field("Start", &Rolling::Start)
      .Field("End", &Rolling::End);
  t.Method("StartRolling", &Rolling::StartRolling);
}

}  // namespace cumbre
