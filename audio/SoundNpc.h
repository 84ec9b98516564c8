#pragma once
// A non-player character's named sound packs (voice lines, grunts), played by name from its
// animations or the scene's event sequences. A pack picks a clip without repeating the last one
// and can attach the sound to the character so that it moves with it.
#include <string>
#include <vector>

#include "audio/TypeSound.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace cumbre {

class SoundManager;

struct RandomSoundNpc {
  std::string idPackSound;
  TypeSound typeSound = TypeSound::Local;
  std::vector<engine::AssetRef<engine::AudioClip>> sounds;
  float pitch = 0;  // 0 leaves the pitch alone
  float minDistance = 6;
  float maxDistance = 15;
  float volumen = 1;
  int Sound3D = 1;                        // the spatial blend
  int ActualNumber = 0;                   // the clip last played
  engine::Ref<engine::Transform> pos;     // where the sound starts
  engine::Ref<engine::Transform> parent;  // what the sound follows; may be empty

  // Plays one clip of the pack through `sm`, or the game manager's player when it is null.
  void PlaySound(SoundManager* sm);

  static void Describe(engine::StructBuilder<RandomSoundNpc>& s);
};

class SoundNpc : public engine::Component {
 public:
  std::vector<RandomSoundNpc> randomSound;
  bool StartEnable = true;
  int actualRandomSound = -1;    // index of the current pack; -1 before one is chosen
  engine::Ref<SoundManager> sm;  // empty: the game manager's

  void OnCreate() override;

  void PlaySoundNpc(const std::string& idSound);
  void SetRandomSound(const std::string& idSound);
  void SetVolumenAndPlay(float volumen);

  static void Describe(engine::TypeBuilder<SoundNpc>& t);

 private:
  RandomSoundNpc* Find(const std::string& idSound);
};

}  // namespace cumbre
