/*
 * Throws the character up when it stands on a bed-tagged surface, by swapping the mover's jump
 * values and triggering a normal jump. OnStart remembers the mover's own values, Tick puts them
 * back whenever the character is grounded and not bouncing, and Bounce replaces them with the
 * surface's. isJumping_ ties these together: while it is set, Tick neither restores the values nor
 * starts another bounce, and EndBounce clears it after a fixed time.
 */
#include "player/bed.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "world/bedSettings.h"

namespace cumbre {

void bed::OnStart() {
  control_ = engine::Ref<controlador>(GetComponent<controlador>());
  pv_ = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  groundDetection_ = engine::Ref<engine::CharacterMover>(GetComponent<engine::CharacterMover>());
  // In multiplayer, another player's character does not run this. removed_ keeps Tick idle should
  // it still be called after Destroy.
  if (SaveLoad::multijugador.get() && pv_ && !pv_->isMine()) {
    removed_ = true;
    context().world().Destroy(this);
    return;
  }
  if (!groundDetection_) return;
  // Taken once, so a later change to these four mover fields by other code is overwritten at the
  // next grounded tick.
  normal_ = {groundDetection_->maxRiseSpeed, groundDetection_->extraJumpTime,
             groundDetection_->extraJumpPower, groundDetection_->jumpBaseHeight};
}

void bed::Tick() {
  if (removed_ || !groundDetection_ || !groundDetection_->isGrounded() || isJumping_) return;
  // Restoring comes before the surface checks, so leaving a bed for plain ground is enough to get
  // the normal jump back. If the bounce time ends in mid-air, the bed's values last until landing.
  Apply(normal_);
  if (!groundDetection_->groundObject() || Busy() || !OnBedSurface()) return;
  Bounce(*groundDetection_->groundObject());
}

bool bed::Busy() const {
  return control_ && (control_->haciendo || control_->haciendo1);
}

bool bed::OnBedSurface() const {
  // The ray starts at origin if one is set, otherwise at the character. Its hit decides the tag,
  // while Bounce reads the settings from the mover's ground object.
  const engine::Vec3 from = origin ? origin->position() : transform().position();
  const auto hit = engine::PhysicsWorld::Of(context()).Raycast(engine::Ray{from, {0, -1, 0}},
                                                               maxDistanceDetection, groundLayers);
  return hit && std::find(bedTags.begin(), bedTags.end(), hit->tag()) != bedTags.end();
}

// Settings are read from the object stood on; a bed-tagged surface without them throws nobody.
void bed::Bounce(engine::Object& surface) {
  if (isJumping_ || !groundDetection_->isGrounded()) return;
  isJumping_ = true;
  const bedSettings* settings = surface.GetComponent<bedSettings>();
  if (!settings) {
    isJumping_ = false;
    return;
  }
  PlaySound();
  // Must precede Saltar, so that the jump it triggers finds the bed's values in the mover.
  Apply({settings->forceJump * kRiseSpeedFactor, settings->extraJumpTimeMod,
         settings->extraJumpPowerMod, settings->baseJumpHeightMod});
  const ManageGame* game = Game();
  if (game && game->inputMobile) game->inputMobile->Saltar();
  context().journal().Record("bed", {{"what", "bounce"}, {"surface", surface.name()}});
  RestartRoutine(kRoutine, EndBounce());
}

void bed::Apply(const JumpValues& values) const {
  groundDetection_->maxRiseSpeed = values.maxRiseSpeed;
  groundDetection_->extraJumpTime = values.extraJumpTime;
  groundDetection_->extraJumpPower = values.extraJumpPower;
  groundDetection_->jumpBaseHeight = values.baseJumpHeight;
}

void bed::PlaySound() const {
  const ManageGame* game = Game();
  if (!game || !game->sm) return;
  game->sm->PlayClipAtPoint(transform().position(), kVolume, kMinDistance, kMaxDistance, {},
                            kSoundTemplate, sound, kSpatialBlend);
}

engine::Routine bed::EndBounce() {
  co_await engine::WaitSeconds{kBounceSeconds};
  // Only the flag is cleared here; the normal values return through Tick.
  isJumping_ = false;
}

void bed::Describe(engine::TypeBuilder<bed>& t) {
  t.Field("sound", &bed::sound)
      .Field("origin", &bed::origin)
      .Field("groundLayers", &bed::groundLayers)
      .Field("maxDistanceDetection", &bed::maxDistanceDetection)
      .Field("bedTags", &bed::bedTags);
}

}  // namespace cumbre
