/*
 * Keeps one set of rendering choices per context and checks each value on the way in: a bad
 * quality level is refused, while a bad frame rate becomes -1.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"

namespace engine {

RenderSettings& RenderSettings::Of(Context& context) {
  if (auto* settings = context.Find<RenderSettings>()) return *settings;
  return context.Install<RenderSettings>();
}

bool RenderSettings::SetQualityLevel(int level) {
  // With three names, 0 to 2 pass; -1 and 3 are refused and the current level stays.
  if (level < 0 || level >= static_cast<int>(qualityNames_.size())) {
    log::Error("quality level {} refused: the levels are 0 to {}", level, qualityNames_.size() - 1);
    return false;
  }
  qualityLevel_ = level;
  log::Info("quality level {} ({})", level, qualityNames_[level]);
  return true;
}

void RenderSettings::SetTargetFrameRate(int fps) {
  targetFrameRate_ = fps > 0 ? fps : -1;
  log::Info("target frame rate {}", targetFrameRate_);
}

}  // namespace engine
