/*
 * Keeps one locomotive's progress along its spline the same across a room. The master client
 * drives: it asks for ownership of the view and writes its progress to the stream. The others
 * receive: OnSerialize checks and stores the latest value in catchSplineProgress, and LateTick
 * eases the local locomotive towards it. Roles are picked on creation and again at each master
 * switch.
 */
#include "train/LocomotoraMultiplayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/net/RoomClient.h"
#include "engine/platform/SplineLocomotive.h"
#include "frame/ManageEvent.h"
#include "frame/SaveLoad.h"

namespace cumbre {

bool LocomotoraMultiplayer::Online() const {
  const auto* room = context().Find<engine::net::RoomClient>();
  return SaveLoad::multijugador.get() && room && room->InRoom();
}

bool LocomotoraMultiplayer::IsMaster() const {
  const auto* room = context().Find<engine::net::RoomClient>();
  return room && room->IsMasterClient();
}

void LocomotoraMultiplayer::OnCreate() {
  if (!Online()) {
    // Offline there is nobody to follow or to send to, so the component removes itself and leaves
    // the locomotive as it is.
    world().Destroy(this);
    return;
  }
  // The check keeps a view already set up with this component from being given it a second time.
  if (pv && !pv->Observes(*this)) pv->Observe(*this);
  if (IsMaster()) {
    Drive();
  } else {
    Receive();
  }
}

void LocomotoraMultiplayer::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->SwitchMasterClient.AddListener(this, &LocomotoraMultiplayer::CheckStatusLocomotive);
  }
}

void LocomotoraMultiplayer::OnDeactivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->SwitchMasterClient.RemoveListener(this, &LocomotoraMultiplayer::CheckStatusLocomotive);
  }
}

void LocomotoraMultiplayer::CheckStatusLocomotive(const engine::net::Player& player) {
  if (!Online()) return;
  const auto* room = context().Find<engine::net::RoomClient>();
  // The event's player is compared with the local nickname, so the same handler turns one client
  // into the driver and puts the others on receiving.
  if (player.nickname == room->nickname()) {
    Drive();
  } else {
    Receive();
  }
}

void LocomotoraMultiplayer::Drive() {
  if (pv) pv->RequestOwnership();
  if (splineLocomotive) splineLocomotive->SetRecibirTransmision(false);
}

// Until the driver's first update the copy holds where it is.
void LocomotoraMultiplayer::Receive() {
  if (!splineLocomotive) return;
  splineLocomotive->SetRecibirTransmision(true);
  // Starting from the current progress keeps LateTick from pulling the locomotive towards a value
  // caught before an earlier change of role.
  catchSplineProgress = splineLocomotive->progress();
}

// Progress is treated as a loop of length 1 and the shorter way round is taken. From 0.9 to 0.1,
// progress first becomes -0.1, and a quarter step gives -0.05, forward over the seam instead of
// back through 0.5. The result can therefore lie a little outside 0..1.
float LocomotoraMultiplayer::Follow(float progress, float caught, float dt, float rate) {
  if (caught > progress + 0.5f) {
    progress += 1;
  } else if (progress - 0.5f > caught) {
    progress -= 1;
  }
  // The step is capped at 1 so that a long frame lands on the caught value and does not overshoot
  // it.
  return progress + (caught - progress) * std::clamp(dt * rate, 0.0f, 1.0f);
}

void LocomotoraMultiplayer::LateTick() {
  // Ownership and the master role are both tested, so a client holding either one is not pulled
  // towards caught values.
  if (!splineLocomotive || !pv || pv->isMine() || IsMaster() || !Online()) return;
  splineLocomotive->SetProgress(
      Follow(splineLocomotive->progress(), catchSplineProgress, clock().deltaTime(), smooth));
}

void LocomotoraMultiplayer::OnSerialize(engine::net::StateStream& stream,
                                        const engine::net::Sender* sender) {
  if (stream.IsWriting()) {
    // Without a locomotive the last caught progress is passed on in its place.
    const float progress = splineLocomotive ? splineLocomotive->progress() : catchSplineProgress;
    stream.SendNext(progress * kScale);
    return;
  }
  const engine::Value received = stream.ReceiveNext();
  const float value = received.AsFloat(NAN);
  // NaN compares false with both bounds, so the range test alone would let it through. A refused
  // value leaves the last good progress in place.
  if (!std::isfinite(value) || value < 0 || value > kScale) return Refuse(sender, received);
  catchSplineProgress = value / kScale;
}

// One line per component: a peer that keeps sending bad updates cannot fill the log.
void LocomotoraMultiplayer::Refuse(const engine::net::Sender* sender,
                                   const engine::Value& received) {
  if (warned_) return;
  warned_ = true;
  engine::log::Warn(
      "'{}': locomotive update {} from actor {} is not a progress of 0..{}; dropped, and later "
      "ones silently",
      object().name(), engine::LogText(received.ToString()), sender ? sender->actor : 0, kScale);
}

void LocomotoraMultiplayer::Describe(engine::TypeBuilder<LocomotoraMultiplayer>& t) {
  t.Field("pv", &LocomotoraMultiplayer::pv)
      .Field("splineLocomotive", &LocomotoraMultiplayer::splineLocomotive)
      .Field("smooth", &LocomotoraMultiplayer::smooth);
}

}  // namespace cumbre
