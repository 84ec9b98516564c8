/*
 * Turns animation events and scripted calls into footstep sounds that suit the ground under the
 * character. Tick keeps the foot position, the current clips and, for a copy, the ground state and
 * volume up to date; PlayStep and ForceStep then work from what the last Tick left. Both share
 * duracion, the clock time up to which ordinary steps are dropped, and it moves on only when a
 * sound was really started. Playing splits in two: PlayOnSource for copies, PlayLocal for the
 * local character.
 */
#include "player/step.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/myJoystick.h"

namespace cumbre {

const char* step::KindName(Kind kind) {
  switch (kind) {
    case Kind::Walk:
      return "walk";
    case Kind::Run:
      return "run";
    case Kind::Forced:
      break;
  }
  return "forced";
}

void StepSettings::Describe(engine::StructBuilder<StepSettings>& s) {
  s.Field("name", &StepSettings::name)
      .Field("tags", &StepSettings::tags)
      .Field("audios", &StepSettings::audios);
}

void step::OnStart() {
  if (!control) control = engine::Ref<controlador>(GetComponent<controlador>());
  if (!pv) pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
}

bool step::IsRemoteCopy() const {
  return control && control->IsRemoteCopy();
}

bool step::MoverGrounded() const {
  const auto* mover = object().GetComponent<engine::CharacterMover>();
  return mover && mover->isGrounded();
}

bool step::StickDeflected() const {
  const ManageGame* game = Game();
  if (!game || !game->joystick) return false;
  // Each axis is tested by itself: a stick at (0.25, 0.25) is about 0.35 long and still does not
  // count. The joystick's position is also zero while one of its direction stops is set, which
  // silences local walking steps too.
  const engine::Vec2 stick = game->joystick->position;
  return std::abs(stick.x) > kStickDeflection || std::abs(stick.y) > kStickDeflection;
}

bool step::LocalCrouch() const {
  const ManageGame* game = Game();
  return game && game->inputMobile && game->inputMobile->crouch;
}

void step::Tick() {
  if (!control || !control->posFoot) return;
  const engine::Vec3 foot = control->posFoot->position();
  if (IsRemoteCopy()) {
    // A copy's ground state comes from this sphere test, while the local character asks its
    // CharacterMover; onGround is therefore updated for copies only.
    onGround = engine::PhysicsWorld::Of(context()).CheckSphere(
        foot, kFootRadius, control->layerGround, engine::QueryTriggers::Ignore);
    startPos = foot;
    ProbeSurface();
    volumen = LocalCrouch() ? kCopyCrouchVolume : kCopyVolume;
    return;
  }
  // In the air the foot position and clips of the last grounded frame stay in use, unless a
  // scripted move sets forzarPasos.
  if (!MoverGrounded() && !forzarPasos) return;
  startPos = foot;
  ProbeSurface();
}

void step::ProbeSurface() {
  const auto hit = engine::PhysicsWorld::Of(context()).Linecast(
      startPos, startPos - engine::Vec3(0, kProbeLength, 0), control->layerGround,
      engine::QueryTriggers::Ignore);
  if (!hit) return;
  const std::string& tag = hit->tag();
  // The order of StepSounds matters when two sets list the same tag. A matching set with no clips
  // still replaces sonido, and steps on that surface are then silent.
  const auto set = std::find_if(StepSounds.begin(), StepSounds.end(), [&](const StepSettings& s) {
    return std::find(s.tags.begin(), s.tags.end(), tag) != s.tags.end();
  });
  if (set == StepSounds.end()) return;
  sonido = set->audios;
  superficie = set->name;
}

void step::PlayStep(int value) {
  if (!control || !control->anim) return;
  const bool copy = IsRemoteCopy();
  if (copy ? !onGround : !MoverGrounded()) return;
  // The locomotion value decides whether there is a step, and the event's value only decides its
  // kind. At 1.0 the walk band applies and at 2.0 the run test passes, while at 1.5 neither does
  // and the event is dropped, as can happen in a blend between the two.
  const float mode = control->anim->GetFloat(control->parametro);
  const bool walkBand = mode > kWalkLow && mode < kWalkHigh;
  // Walking on the spot makes no sound on the local player.
  if (walkBand && !copy && !StickDeflected()) return;
  if (walkBand || mode > kRunAbove) OrdinaryStep(value == 0 ? Kind::Walk : Kind::Run);
}

void step::OrdinaryStep(Kind kind) {
  const float now = clock().time();
  // With the default delays, a walking step at time 10 sets duracion to 10.35, so an event at 10.2
  // is dropped whichever kind it is.
  if (now <= duracion) return;
  const bool played = IsRemoteCopy() ? PlayOnSource(kind, volumen) : PlayLocal(kind);
  if (played) duracion = now + (kind == Kind::Walk ? delayWalk : delayRun);
}

void step::ForceStep([[maybe_unused]] float volume) {
  if (IsRemoteCopy()) return;
  if (!MoverGrounded() && !forzarPasos) return;
  // Ignores the running wait but replaces it: with the defaults the next ordinary step may come
  // about 0.17 s later (0.25 / 1.5), even if an earlier walking step had asked for longer.
  if (PlayLocal(Kind::Forced)) duracion = clock().time() + delayRun / kForcedDelayDivisor;
}

bool step::PlayOnSource(Kind kind, float volume) {
  if (!source || sonido.empty()) return false;
  const engine::AssetRef<engine::AudioClip>& clip =
      sonido[Metodos::randomNumber(lastClip, 0, static_cast<int>(sonido.size()))];
  // An empty clip slot counts as no sound, so the caller leaves the timer alone and the next
  // footfall can try again.
  if (!clip) return false;
  // The source is moved to the foot position of the last Tick before it plays.
  source->transform().SetPosition(startPos);
  source->volume = volume;
  source->PlayOneShot(clip.shared());
  Record(kind, volume, clip.name());
  return true;
}

// The sound player picks the clip; a step of the character's own walk is heard from the camera.
bool step::PlayLocal(Kind kind) {
  ManageGame* game = Game();
  SoundManager* player = game ? game->sm.get() : nullptr;
  if (!player || sonido.empty()) return false;
  const bool forced = kind == Kind::Forced;
  const float volume = forced ? kForcedVolume : kLocalVolume;
  // Started where it is heard, so that its record has the gain the camera hears it with.
  engine::Camera* main = forced ? nullptr : engine::Camera::Main();
  const engine::Vec3 at = main ? main->transform().position() : startPos;
  engine::Transform* sound =
      player->PlayClipAtPointOut(at, volume, 0, 0, sonido, kSoundTemplate, {}, 1, true);
  if (!sound) return false;
  // As a child of the camera with no offset, the sound stays at the listener while the camera
  // moves on.
  if (main) {
    sound->SetParent(&main->transform(), false);
    sound->SetLocalPosition({0, 0, 0});
  }
  // The sound player chose the clip, so its name is read back from the sound it made.
  Record(kind, volume, sound->object().GetComponent<engine::AudioSource>()->clip.name());
  return true;
}

// The position written is the foot's, even for a local step that is heard at the camera.
void step::Record(Kind kind, float volume, const std::string& clip) const {
  context().journal().Record("step", {{"object", object().name()},
                                      {"copy", IsRemoteCopy()},
                                      {"surface", superficie},
                                      {"pace", KindName(kind)},
                                      {"volume", volume},
                                      {"clip", clip},
                                      {"position", {startPos.x, startPos.y, startPos.z}}});
}

void step::Describe(engine::TypeBuilder<step>& t) {
  t.Field("StepSounds", &step::StepSounds)
      .Field("source", &step::source)
      .Field("delayWalk", &step::delayWalk)
      .Field("delayRun", &step::delayRun)
      .Field("control", &step::control)
      .Field("pv", &step::pv);
  t.Method("PlayStep", &step::PlayStep).Method("ForceStep", &step::ForceStep);
}

}  // namespace cumbre
