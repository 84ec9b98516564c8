/*
 * Keeps one named routine for each kind of glide, so a volume, modifier or range request replaces
 * only its own kind. The base and modifier glides each write their own factor and then call Apply,
 * which combines them into the source's volume, while the range glide writes to the source
 * directly. OnCreate comes first, as it finds the source and seeds both factors.
 */
#include "audio/SetVolume.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "frame/Glide.h"

namespace cumbre {

void SetVolume::OnCreate() {
  source = GetComponent<engine::AudioSource>();
  modifierValue = 1;
  // The volume the source was set up with becomes the base. It has to be read before the automatic
  // request below, which glides from it.
  sourceVolume = source ? source->volume : 0;
  block = false;
  if (autoSetVol) SetVolumeTo(volume);
}

// A refused request leaves the glide in progress alone.
void SetVolume::SetVolumeTo(float target) {
  if (block) return;
  RestartRoutine("SetVolumeTo1", SetVolumeTo1(target));
}

// A request for the value already reached still ends the glide in progress.
void SetVolume::SetModifierValue(float value) {
  StopRoutine("ISetModifiereValue");
  modifier.amount = value;
  // The comparison is with the value reached, not with the last target, so a glide stopped halfway
  // can still be sent back.
  if (value == modifierValue) return;
  StartRoutine("ISetModifiereValue", ISetModifiereValue(value));
}

void SetVolume::SetDisTo(float distance) {
  StopRoutine("SetDis");
  if (!source || source->maxDistance == distance) return;
  StartRoutine("SetDis",
               Glide(clock(), source->maxDistance, distance, timeToReachDis, [this](float d) {
                 // The glide spans many frames, so the reference is tested at each step in case
                 // the source has gone.
                 if (source) source->maxDistance = d;
               }));
}

void SetVolume::Apply() {
  // A base of 0.8 with a modifier of 0.5 is heard at 0.4; when the modifier returns to 1, the full
  // 0.8 comes back.
  if (source) source->volume = sourceVolume * modifierValue;
}

// A glide that ends is a "volume" record: what the listener hears of the source from then on.
void SetVolume::Record(const char* glide) const {
  context().journal().Record("volume", {{"object", object().name()},
                                        {"glide", glide},
                                        {"volume", sourceVolume},
                                        {"modifier", modifierValue},
                                        {"gain", source ? source->audibleGain() : 0.0f}});
}

engine::Routine SetVolume::GlideBase(float amount) {
  // The start is `sourceVolume`, not the source's own volume, which already contains the modifier
  // and would have it applied twice.
  return Glide(clock(), sourceVolume, amount, TimeToReach, [this](float v) {
    sourceVolume = v;
    Apply();
  });
}

engine::Routine SetVolume::GlideModifier(float value) {
  return Glide(clock(), modifierValue, value, modifier.timeToReach, [this](float v) {
    modifierValue = v;
    Apply();
  });
}

engine::Routine SetVolume::ISetModifiereValue(float value) {
  co_await GlideModifier(value);
  Record("modifier");
}

engine::Routine SetVolume::SetVolumeTo1(float amount) {
  if (!source || amount == sourceVolume) co_return;
  // The source has to be playing before the glide for the fade-in to be heard. A target of 0 does
  // not start a stopped source.
  if (amount > 0 && !source->isPlaying()) source->Play();
  // A newer request replaces the routine while it waits here, so the record and the stop below
  // belong to glides that reached their target.
  co_await GlideBase(amount);
  Record("volume");
  if (amount > 0 || !source || !source->isPlaying()) co_return;
  if (destruir) {
    // This removes the whole object, this component included, so nothing may follow it in the
    // routine.
    world().Destroy(&object());
  } else {
    source->Stop();
  }
}

void SetVolume::Describe(engine::TypeBuilder<SetVolume>& t) {
  // `source`, `sourceVolume`, `modifierValue` and `block` are not listed, because OnCreate sets
  // them.
  t.Field("TimeToReach", &SetVolume::TimeToReach)
      .Field("volume", &SetVolume::volume)
      .Field("destruir", &SetVolume::destruir)
      .Field("autoSetVol", &SetVolume::autoSetVol)
      .Field("audio", &SetVolume::audio)
      .Field("timeToReachDis", &SetVolume::timeToReachDis)
      .Field("dis", &SetVolume::dis)
      .Field("modifier", &SetVolume::modifier);
  t.Method("SetVolumeTo", &SetVolume::SetVolumeTo)
      .Method("SetTimeToReach", &SetVolume::SetTimeToReach)
      .Method("SetModifierValue", &SetVolume::SetModifierValue)
      .Method("SetTimeToReachModifier", &SetVolume::SetTimeToReachModifier)
      .Method("SetDisTo", &SetVolume::SetDisTo)
      .Method("SetTimeToReachDis", &SetVolume::SetTimeToReachDis)
      .Method("Block", &SetVolume::Block);
}

}  // namespace cumbre
