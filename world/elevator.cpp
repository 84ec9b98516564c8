/*
 * Moves a platform along a progress value from 0 to 1 and tracks who is on it. StartTrip runs the
 * opening sequence and sets the direction, PhysicsTick then advances the progress and places the
 * platform, and Tick notices the arrival and runs the closing sequence. Trigger entries and exits
 * feed two counts: one of all accepted colliders, which fires the owner events, and one of the
 * local character's, which drives the reports through riders_.
 */
#include "world/elevator.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "frame/Eventos.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"

namespace cumbre {

namespace {

// Both trip sequences are optional, so an unset one is skipped.
void Run(const engine::Ref<Eventos>& sequence) {
  if (sequence) sequence->Accion();
}

}  // namespace

void elevator::OnStart() {
  rb_ = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  // ResetScaleTrigger goes back to this scale, so it must be read before ModifierScaleX or
  // ModifierScaleZ changes it.
  if (trigger) scaleTrigger_ = trigger->localScale();
}

// ---- travel ----

void elevator::PhysicsTick() {
  if (!origin || !target) return;
  // The end that counts depends on the direction: progress 1 on the way out, 0 on the way back.
  const bool done = goToTarget_ ? actualTime_ >= 1 : actualTime_ <= 0;
  if (done) {
    actualTime_ = goToTarget_ ? 1.0f : 0.0f;
    return;
  }
  // The clamp keeps the platform between the two points even where the curve overshoots 0..1.
  const float k = std::clamp(curva.Evaluate(actualTime_), 0.0f, 1.0f);
  const float step = clock().fixedDeltaTime();
  // Progress grows by time, not distance: at a rate of 0.5 and a step of 0.02 s it gains 0.01 a
  // step, so the whole path takes 2 s however long it is.
  actualTime_ += goToTarget_ ? TimeMoveTarget * step : -TimeReset * step;
  const engine::Vec3 at = origin->position() + (target->position() - origin->position()) * k;
  if (rb_) {
    rb_->MovePosition(at);
  } else {
    transform().SetPosition(at);
  }
  actualTime_ = std::clamp(actualTime_, 0.0f, 1.0f);
}

void elevator::Tick() {
  const bool arrived = goToTarget_ ? actualTime_ >= 1 : actualTime_ <= 0;
  // At rest the progress also sits at an end, so isMoving_ is what makes the arrival fire once per
  // trip. It is cleared before EndMove runs, so a trip started by that sequence keeps its own
  // flag.
  if (isMoving_ && arrived) {
    isMoving_ = false;
    Record(goToTarget_ ? "elevator at target" : "elevator at origin");
    Run(EndMove);
  }
  ManageGame* game = Game();
  if (!game || !game->jugador || !clonePlayer) return;
  if (std::find(Players.begin(), Players.end(), game->playerName) == Players.end()) return;
  // Setting the world position and reading back the local one converts the player's place into the
  // space of clonePlayer's parent.
  clonePlayer->SetPosition(game->jugador->transform().position());
  game->localPosForClone = clonePlayer->localPosition();
}

// Progress is left as it is, so a call in mid-path turns the platform round from where it stands:
// at 0.4, a reset runs from 0.4 down to 0.
void elevator::StartTrip(bool toTarget) {
  Run(startMove);
  isMoving_ = true;
  goToTarget_ = toTarget;
  Record(toTarget ? "elevator to target" : "elevator to origin");
}

// ---- the trigger ----

void elevator::ModifierScaleX(float a) {
  if (!trigger) return;
  engine::Vec3 s = trigger->localScale();
  trigger->SetLocalScale({a, s.y, s.z});
}

void elevator::ModifierScaleZ(float a) {
  if (!trigger) return;
  engine::Vec3 s = trigger->localScale();
  trigger->SetLocalScale({s.x, s.y, a});
}

void elevator::ResetScaleTrigger() {
  if (trigger) trigger->SetLocalScale(scaleTrigger_);
}

void elevator::EnterTrigger(engine::Transform& other) {
  SetPassenger(other.object());
}

void elevator::ExitTrigger(engine::Transform& other) {
  RemovePassenger(other.object());
}

bool elevator::Counts(const engine::Object& passenger) const {
  return std::find(PassengerTags.begin(), PassengerTags.end(), passenger.tag()) !=
         PassengerTags.end();
}

// The platform's events follow every passenger; the reports to the room follow the local
// character's own colliders alone.
void elevator::SetPassenger(engine::Object& passenger) {
  if (!Counts(passenger)) return;
  engine::log::Debug("add {}", passenger.tag());
  if (++amountParent == 1) EnterOwner.Invoke();
  // The tag test comes first, so other passengers never touch localColliders_. With two local
  // colliders, the first entry takes it to 1 and reports; the second takes it to 2 and returns.
  if (!passenger.CompareTag(kLocalTag) || ++localColliders_ != 1) return;
  ManageEvent::Emit(&ManageEvent::IsOnElevator, "IsOnElevator", true);
  riders_.Report(Carrier(), 1);
}

void elevator::RemovePassenger(engine::Object& passenger) {
  if (!Counts(passenger)) return;
  engine::log::Debug("remove {}", passenger.tag());
  // An exit never counted in (the count is at 0 already) fires nothing.
  const bool wasOccupied = amountParent > 0;
  amountParent = std::clamp(amountParent - 1, 0, kMaxPassengers);
  if (wasOccupied && amountParent == 0) ExitOwner.Invoke();
  // The report goes out only when the last local collider leaves (2 to 1 is silent, 1 to 0
  // reports). The zero test stops an unmatched exit from taking the count below 0.
  if (!passenger.CompareTag(kLocalTag) || localColliders_ == 0 || --localColliders_ != 0) return;
  ManageEvent::Emit(&ManageEvent::IsOnElevator, "IsOnElevator", false);
  riders_.Report(Carrier(), -1);
}

// ---- riders ----

bool elevator::Online() const {
  return !forceLocal && SaveLoad::multijugador.get();
}

RiderBook::Carrier elevator::Carrier() {
  return {*this, &transform(), Online(), Players, NoPlayersInElevator, kEmptySeconds, "elevator"};
}

void elevator::IntValue(int amount, const std::string& namePlayer) {
  riders_.Change(Carrier(), amount, namePlayer);
}

// A player who drops out is handled like one who stepped off, by the same path as a -1 report.
void elevator::PlayerLeft(const std::string& playerName) {
  if (!forceLocal) IntValue(-1, playerName);
}

void elevator::Record(const char* what) const {
  context().journal().Record("elevator", {{"what", what}, {"object", object().name()}});
}

void elevator::Describe(engine::TypeBuilder<elevator>& t) {
  DescribeBase(t);
  t.Field("forceLocal", &elevator::forceLocal)
      .Field("curva", &elevator::curva)
      .Field("origin", &elevator::origin)
      .Field("target", &elevator::target)
      .Field("clonePlayer", &elevator::clonePlayer)
      .Field("TimeMoveTarget", &elevator::TimeMoveTarget)
      .Field("TimeReset", &elevator::TimeReset)
      .Field("PassengerTags", &elevator::PassengerTags)
      .Field("Players", &elevator::Players)
      .Field("amountParent", &elevator::amountParent)
      .Field("ExitOwner", &elevator::ExitOwner)
      .Field("EnterOwner", &elevator::EnterOwner)
      .Field("NoPlayersInElevator", &elevator::NoPlayersInElevator)
      .Field("startMove", &elevator::startMove)
      .Field("EndMove", &elevator::EndMove)
      .Field("trigger", &elevator::trigger);
  t.Method("StartElevator", &elevator::StartElevator)
      .Method("ResetElevator", &elevator::ResetElevator)
      .Method("ModifierScaleX", &elevator::ModifierScaleX)
      .Method("ModifierScaleZ", &elevator::ModifierScaleZ)
      .Method("ResetScaleTrigger", &elevator::ResetScaleTrigger);
}

}  // namespace cumbre
