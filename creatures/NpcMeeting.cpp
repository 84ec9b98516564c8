/*
 * Leads a character through a greeting by watching its controller: the trigger only sets an owner,
 * and Tick reacts when the owner or the current state differs from what it last saw. A claim is
 * therefore handled alike however the owner came to be set. Claimed prepares the talk and give
 * states, and Proceed times the steps from `since_`.
 */
#include "creatures/NpcMeeting.h"

#include <algorithm>

#include "creatures/AIController.h"
#include "creatures/AIMultiplayer.h"
#include "creatures/Give.h"
#include "creatures/Talk.h"
#include "engine/core/Clock.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "frame/ManageGame.h"

namespace cumbre {

// Needs a controller. An empty entry in `busy` matches a controller without a current state, which
// then counts as busy.
bool NpcMeeting::Busy() const {
  const StateController* current = controller->actualState.get();
  const auto isCurrent = [current](const engine::Ref<StateController>& s) {
    return s.get() == current;
  };
  return !controller->owner.empty() || current == talk.get() || current == give.get() ||
         std::any_of(busy.begin(), busy.end(), isCurrent);
}

void NpcMeeting::OnTriggerEnter(engine::Collider& other) {
  if (!controller || !talk || !give || other.object().tag() != tagPlayer || Busy()) return;
  const std::string name = controller->LocalName();
  if (controller->aiMultiplayer) {
    controller->aiMultiplayer->SetOwner(name);
  } else {
    controller->SetOwner(name);
  }
}

void NpcMeeting::Tick() {
  if (!controller || !talk || !give) return;
  if (controller->owner != seenOwner_) {
    // Also records an owner that was cleared, so a later claim by the same player is seen as a
    // change. Claimed gets this copy because entering a state may clear the controller's own
    // string.
    seenOwner_ = controller->owner;
    if (!seenOwner_.empty()) Claimed(seenOwner_);
  }
  // Checked after the claim, so a switch to talking made there starts its timing in the same tick.
  if (controller->actualState.get() != seenState_) {
    seenState_ = controller->actualState.get();
    since_ = clock().time();
  }
  if (controller->IamControllingThis()) Proceed();
}

void NpcMeeting::Claimed(const std::string& player) {
  const ManageGame* game = ManageGame::mg.get().get();
  // Both targets are set before SetState, since a state's entry code runs on activation.
  talk->SetTargetToTalk(game ? game->GetPlayerByName(player) : nullptr);
  give->SetTargetToGive(player);
  if (controller->IamControllingThis()) controller->SetState(talk->idState, false);
}

void NpcMeeting::Proceed() {
  // With both times at 2, talking first seen at 10 s gives way at 12 s; the next tick restarts the
  // count for giving, which ends about 14 s.
  const float lasted = clock().time() - since_;
  if (seenState_ == talk.get() && lasted >= talkTime) {
    controller->SetState(give->idState, false);
  } else if (seenState_ == give.get() && lasted >= giveTime) {
    controller->SetStateNamed("idle");
  }
}

void NpcMeeting::Describe(engine::TypeBuilder<NpcMeeting>& t) {
  t.Field("controller", &NpcMeeting::controller)
      .Field("talk", &NpcMeeting::talk)
      .Field("give", &NpcMeeting::give)
      .Field("busy", &NpcMeeting::busy)
      .Field("tagPlayer", &NpcMeeting::tagPlayer)
      .Field("talkTime", &NpcMeeting::talkTime)
      .Field("giveTime", &NpcMeeting::giveTime);
}

}  // namespace cumbre
