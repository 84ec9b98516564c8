#pragma once
// Fades, ducks and widens one looping audio source on the same object. The source is heard at
// `sourceVolume` × `modifierValue`: the base volume glides on the scene's requests (starting the
// source when it fades in, stopping it or removing the object when it fades out), the modifier
// glides on its own for systems that duck the sound (the chase music), and the audible range
// glides too. Every request replaces the glide of its kind from the value reached.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "frame/BaseReachAmount.h"

namespace engine {
class AudioSource;
}

namespace cumbre {

class SetVolume : public engine::Component {
 public:
  float TimeToReach = 0;  // seconds of a volume glide
  float volume = 0;       // glided to at creation when `autoSetVol` is set
  bool destruir = false;  // a fade to silence removes the object instead of stopping the source
  bool autoSetVol = false;
  bool block = false;  // while set, volume glides are refused
  std::vector<engine::AssetRef<engine::AudioClip>> audio;
  float timeToReachDis = 0;  // seconds of a range glide
  float dis = 0;
  float modifierValue = 1;
  float sourceVolume = 0;
  engine::Ref<engine::AudioSource> source;
  BaseReachAmount modifier;

  void OnCreate() override;

  void SetVolumeTo(float target);
  void SetTimeToReach(float timeToReach) { TimeToReach = timeToReach; }
  void SetModifierValue(float value);
  void SetTimeToReachModifier(float timeToReach) { modifier.timeToReach = timeToReach; }
  void SetDisTo(float distance);
  void SetTimeToReachDis(float timeToReach) { timeToReachDis = timeToReach; }
  void Block(bool b) { block = b; }

  static void Describe(engine::TypeBuilder<SetVolume>& t);

 private:
  engine::Routine SetVolumeTo1(float amount);
  engine::Routine GlideBase(float amount);
  engine::Routine ISetModifiereValue(float value);
  engine::Routine GlideModifier(float value);
  void Apply();
  void Record(const char* glide) const;
};

}  // namespace cumbre
