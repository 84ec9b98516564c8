#include "audio/SoundManager.h"

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"

namespace cumbre {

void SoundManager::PlayClipAtPoint(engine::Vec3 pos, float volumen, float minDistance,
                                   float maxDistance, const Clips& sonidos,
                                   const std::string& effectName,
                                   const engine::AssetRef<engine::AudioClip>& sonido,
                                   float sound3d) {
  Record(pos, volumen, minDistance, maxDistance, sonidos, effectName, sonido, sound3d, true);
}

engine::Transform* SoundManager::PlayClipAtPointOut(
    engine::Vec3 pos, float volumen, float minDistance, float maxDistance, const Clips& sonidos,
    const std::string& effectName, const engine::AssetRef<engine::AudioClip>& sonido, float sound3d,
    bool playAudio) {
  Record(pos, volumen, minDistance, maxDistance, sonidos, effectName, sonido, sound3d, playAudio);
  return nullptr;
}

void SoundManager::Record(engine::Vec3 pos, float volumen, float minDistance, float maxDistance,
                          const Clips& sonidos, const std::string& effectName,
                          const engine::AssetRef<engine::AudioClip>& sonido, float sound3d,
                          bool playAudio) {
  nlohmann::json clips = nlohmann::json::array();
  for (const auto& clip : sonidos) clips.push_back(clip.name());
  context().journal().Record("sound", {{"position", {pos.x, pos.y, pos.z}},
                                       {"volume", volumen},
                                       {"minDistance", minDistance},
                                       {"maxDistance", maxDistance},
                                       {"clips", clips},
                                       {"template", effectName},
                                       {"clip", sonido.name()},
                                       {"spatialBlend", sound3d},
                                       {"play", playAudio}});
}

}  // namespace cumbre
