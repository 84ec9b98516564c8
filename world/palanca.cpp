/*
 * Handles a lever's use, from the player's request to the switch itself. Interactuar checks
 * whether the lever can be used, then either calls InteractuarRpc directly or sends the request
 * through the player's replication object. Both end in Take, which records the owner and calls
 * SwitchOn. isOn_ and owner together block further use until ResetPalanca clears them.
 */
#include "world/palanca.h"

#include "engine/anim/Animator.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"
#include "world/WorldNotices.h"

namespace cumbre {

void palanca::OnCreate() {
  // Interactuar changes the layer to 0, so ResetPalanca needs this saved value to restore it.
  originalLayer_ = object().layer();
}

void palanca::Interactuar() {
  if (isOn_ || !owner.empty()) return;
  if (NoEnergy) return ShowLocalized(msmNoEnergy, kNoEnergySeconds);
  ManageGame* game = Game();
  if (!game) return;
  // Icon and layer change at once, before the request is answered; online, isOn_ and owner are
  // still unset at this point.
  ShowIcon(false);
  object().SetLayer(0);
  if (forceLocal || !SaveLoad::multijugador.get()) return InteractuarRpc(game->playerName);
  if (game->dataMultiplayerMine) game->dataMultiplayerMine->PickUp(idPool, idView, rpcTarget);
}

// The first use to arrive takes the lever; later ones find it taken.
void palanca::Take(const std::string& user) {
  if (!owner.empty()) return;
  // Set before SwitchOn, which writes the owner into the journal entry.
  owner = user;
  SwitchOn();
}

void palanca::SwitchOn() {
  if (location) ManageEvent::Emit(&ManageEvent::CancelPointer, "CancelPointer", location);
  // Needed again here because a use that arrives from another client has not passed through this
  // client's Interactuar.
  ShowIcon(false);
  ManageEvent::Emit(&ManageEvent::MisionComplete, "MisionComplete", MisionId, SubMisionId);
  isOn_ = true;
  context().journal().Record("lever", {{"what", "lever on"},
                                       {"object", object().name()},
                                       {"user", owner},
                                       {"mision", MisionId},
                                       {"step", SubMisionId}});
  ShowLocalized(msmOn, kOnSeconds);
  if (anim) anim->SetInt(kAnimParam, 1);
  // Invoked last, so listeners find isOn_ and owner already set, and a listener that calls
  // ResetPalanca is not overwritten.
  On.Invoke();
}

void palanca::ResetPalanca() {
  isOn_ = false;
  // Both must be cleared, since Interactuar refuses if either is set. NoEnergy is left alone.
  owner.clear();
  object().SetLayer(originalLayer_);
  ShowIcon(true);
}

void palanca::ShowIcon(bool shown) const {
  if (icon) icon->SetActive(shown);
}

void palanca::Describe(engine::TypeBuilder<palanca>& t) {
  DescribeBase(t);
  t.Field("icon", &palanca::icon)
      .Field("NoEnergy", &palanca::NoEnergy)
      .Field("forceLocal", &palanca::forceLocal)
      .Field("msmNoEnergy", &palanca::msmNoEnergy)
      .Field("msmOn", &palanca::msmOn)
      .Field("anim", &palanca::anim)
      .Field("On", &palanca::On)
      .Field("location", &palanca::location)
      .Field("MisionId", &palanca::MisionId)
      .Field("SubMisionId", &palanca::SubMisionId)
      .Field("rpcTarget", &palanca::rpcTarget);
  t.Method("SetEnergy", &palanca::SetEnergy).Method("ResetPalanca", &palanca::ResetPalanca);
}

}  // namespace cumbre
