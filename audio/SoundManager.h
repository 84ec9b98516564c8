#pragma once
// The positional one-shot sound player. For now only the type the game manager holds, the jump
// and hurt clips and the one-shot requests, which are recorded in the run's journal until the
// sound player itself plays them.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace cumbre {

class SoundManager : public engine::Component {
 public:
  using Clips = std::vector<engine::AssetRef<engine::AudioClip>>;

  Clips jumpMale;
  Clips jumpFemale;
  Clips hurtMale;
  Clips hutrFemale;

  // Plays one clip of `sonidos` (or `sonido`) at `pos` and forgets it.
  void PlayClipAtPoint(engine::Vec3 pos, float volumen, float minDistance, float maxDistance,
                       const Clips& sonidos, const std::string& effectName,
                       const engine::AssetRef<engine::AudioClip>& sonido, float sound3d);
  // The same, handing back the sound object so the caller can move or parent it; with
  // `playAudio` false the sound is only prepared. Null while no sound object is made.
  engine::Transform* PlayClipAtPointOut(engine::Vec3 pos, float volumen, float minDistance,
                                        float maxDistance, const Clips& sonidos,
                                        const std::string& effectName,
                                        const engine::AssetRef<engine::AudioClip>& sonido,
                                        float sound3d, bool playAudio);

 private:
  void Record(engine::Vec3 pos, float volumen, float minDistance, float maxDistance,
              const Clips& sonidos, const std::string& effectName,
              const engine::AssetRef<engine::AudioClip>& sonido, float sound3d, bool playAudio);
};

}  // namespace cumbre
