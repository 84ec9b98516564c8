/*
 * Tracks who rides the train and keeps riders in step with it. The passenger zones drive a count
 * whose first entry and last exit raise the events, and for the local character also report a
 * rider change to riders_. Changes told by the room arrive through IntValue and go to the same
 * book. The Players list then decides whether Tick publishes the local character's position
 * relative to the train.
 */
#include "train/TrainAttachPassenger.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SplineLocomotive.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"

namespace cumbre {

engine::Transform* TrainAttachPassenger::Root() const {
  return train ? &train->Root() : nullptr;
}

bool TrainAttachPassenger::IsPassenger(const std::string& tag) const {
  return std::find(passengerTags.begin(), passengerTags.end(), tag) != passengerTags.end();
}

// ---- the local character ----

void TrainAttachPassenger::Tick() {
  FollowLocal();
}

// The marker follows the local character; while it rides, the character's position relative
// to the train's root is what its stream sends.
void TrainAttachPassenger::FollowLocal() {
  ManageGame* game = Game();
  if (!game || !game->jugador) return;
  const engine::Vec3 at = game->jugador->transform().position();
  if (clonePlayerLocal) clonePlayerLocal->SetPosition(at);
  engine::Transform* root = Root();
  // Riding means being listed in Players by name, not being inside a zone.
  if (!root || std::find(Players.begin(), Players.end(), game->playerName) == Players.end()) return;
  // A position relative to the root does not change as the train moves. With an unrotated,
  // unscaled root at (100, 0, 50), a character at (102, 1, 50) gives (2, 1, 0).
  game->localPosForClone = root->InverseTransformPoint(at);
}

// ---- the passenger zones ----

void TrainAttachPassenger::SetPassengerParent(engine::Object& passenger,
                                              engine::Transform& /*parent*/) {
  if (!IsPassenger(passenger.tag())) return;
  amountParent = std::clamp(amountParent + 1, 0, kMaxPassengers);
  // Only the step from 0 to 1 goes on. Entering two overlapping zones and leaving both counts 1,
  // 2, 1, 0, so enter and exit fire once each.
  if (amountParent != 1) return;
  EnterOwner.Invoke();
  if (passenger.CompareTag(kLocalTag)) {
    ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", true);
    UpdateCountPlayer(1);
  }
  if (kinematicWhileMoving) WatchBody(passenger);
}

// Only a real change from occupied to empty counts: a leave never counted in fires nothing.
void TrainAttachPassenger::RemovePassengerParent(engine::Object& passenger) {
  if (!IsPassenger(passenger.tag())) return;
  const bool wasOccupied = amountParent > 0;
  amountParent = std::clamp(amountParent - 1, 0, kMaxPassengers);
  if (!wasOccupied || amountParent > 0) return;
  ExitOwner.Invoke();
  if (kinematicWhileMoving) ForgetBody(passenger);
  if (passenger.CompareTag(kLocalTag)) {
    ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", false);
    UpdateCountPlayer(-1);
  }
}

void TrainAttachPassenger::WatchBody(engine::Object& passenger) {
  auto* body = passenger.GetComponent<engine::Rigidbody>();
  // A body already being watched is skipped, since a second pair of listeners would overwrite the
  // stored handles and could no longer be removed.
  if (!train || !body || bodyActions_.count(&passenger)) return;
  engine::Ref<engine::Rigidbody> rb(body);
  BodyActions actions;
  // The listener holds a Ref and tests it, so a body that has gone by the time the train stops is
  // passed over.
  actions.onStop = train->Stopped.AddListener([rb] {
    if (rb) rb->isKinematic = false;
  });
  actions.onLeave = train->Departed.AddListener([rb] {
    if (rb) rb->isKinematic = true;
  });
  bodyActions_[&passenger] = actions;
}

// Takes both listeners off the train before the entry holding their handles is erased.
void TrainAttachPassenger::ForgetBody(const engine::Object& passenger) {
  auto it = bodyActions_.find(&passenger);
  if (it == bodyActions_.end()) return;
  if (train) {
    train->Stopped.RemoveListener(it->second.onStop);
    train->Departed.RemoveListener(it->second.onLeave);
  }
  bodyActions_.erase(it);
}

// Ends because each ForgetBody erases the entry it was given, leaving no listener of this
// component on the train.
void TrainAttachPassenger::OnDestroy() {
  while (!bodyActions_.empty()) ForgetBody(*bodyActions_.begin()->first);
}

// ---- riders ----

RiderBook::Carrier TrainAttachPassenger::Carrier() {
  // Built afresh for each call, so the book works with the current root and online state.
  return {*this,         Root(), SaveLoad::multijugador.get(), Players, NoPlayerInTrain,
          kEmptySeconds, "train"};
}

void TrainAttachPassenger::UpdateCountPlayer(int amount) {
  engine::log::Debug("update passenger");
  riders_.Report(Carrier(), amount);
}

void TrainAttachPassenger::IntValue(int amount, const std::string& namePlayer) {
  riders_.Change(Carrier(), amount, namePlayer);
}

void TrainAttachPassenger::PlayerLeft(const std::string& playerName) {
  // A player who drops out is counted off under their own name, the same way as one who steps off.
  IntValue(-1, playerName);
}

void TrainAttachPassenger::Describe(engine::TypeBuilder<TrainAttachPassenger>& t) {
  DescribeBase(t);
  t.Field("train", &TrainAttachPassenger::train)
      .Field("clonePlayerLocal", &TrainAttachPassenger::clonePlayerLocal)
      .Field("Players", &TrainAttachPassenger::Players)
      .Field("NoPlayerInTrain", &TrainAttachPassenger::NoPlayerInTrain)
      .Field("EnterOwner", &TrainAttachPassenger::EnterOwner)
      .Field("ExitOwner", &TrainAttachPassenger::ExitOwner)
      .Field("passengerTags", &TrainAttachPassenger::passengerTags)
      .Field("kinematicWhileMoving", &TrainAttachPassenger::kinematicWhileMoving)
      .Field("amountParent", &TrainAttachPassenger::amountParent);
}

}  // namespace cumbre
