#include "audio/SoundManager.h"

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"

namespace cumbre {

void SoundManager::PlayClipAtPoint(engine::Vec3 pos, float volumen, float minDistance,
                                   float maxDistance, const Clips& sonidos,
                                   const std::string& effectName,
                                   const engine::AssetRef<engine::AudioClip>& sonido,
                                   float sound3d) {
  nlohmann::json clips = nlohmann::json::array();
  for (const auto& clip : sonidos) clips.push_back(clip.name());
  context().journal().Record("sound", {{"position", {pos.x, pos.y, pos.z}},
                                       {"volume", volumen},
                                       {"minDistance", minDistance},
                                       {"maxDistance", maxDistance},
                                       {"clips", clips},
                                       {"template", effectName},
                                       {"clip", sonido.name()},
                                       {"spatialBlend", sound3d}});
}

}  // namespace cumbre
