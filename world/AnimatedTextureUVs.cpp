/*
 * Steps a material's texture window through a grid of frames while the object is visible. Coming
 * into view restarts a routine that calls ShowFrame once a frame, and leaving view stops it. The
 * frame follows from the clock and not from a counter, so after a pause out of view the animation
 * stands where the time puts it.
 */
#include "world/AnimatedTextureUVs.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace cumbre {

void AnimatedTextureUVs::OnVisible() {
  RestartRoutine(kChorrera, Chorrera());
  Fire(0);
}

void AnimatedTextureUVs::OnInvisible() {
  StopRoutine(kChorrera);
  Fire(1);
}

void AnimatedTextureUVs::Fire(size_t index) {
  // The list may be shorter than two entries; a missing event is skipped.
  if (index < eventos.size()) eventos[index].Invoke();
}

engine::Routine AnimatedTextureUVs::Chorrera() {
  auto* renderer = GetComponent<engine::Renderer>();
  if (!renderer) co_return;
  engine::Material& mat = renderer->material();
  while (ShowFrame(mat)) co_await engine::WaitFrame{};
  engine::log::Warn("'{}': a sheet of {} x {} frames; the texture stays still", object().name(),
                    uvAnimationTilex, uvAnimationTileY);
}

// The grid may change while the animation plays: one without frames ends it.
bool AnimatedTextureUVs::ShowFrame(engine::Material& mat) {
  framesPerSecond = kFramesPerSecond;
  const int x = uvAnimationTilex;
  const int y = uvAnimationTileY;
  if (x <= 0 || y <= 0) return false;
  const auto frame = static_cast<long long>(std::floor(clock().timeExact() * framesPerSecond));
  // Wraps round the grid: on a 4 x 2 sheet frame 14 becomes 6, which is column 2, row 1.
  const int i = static_cast<int>(frame % (static_cast<long long>(x) * y));
  const float column = static_cast<float>(i % x);
  const float row = static_cast<float>(i / x);
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  // Texture v grows upwards while rows count from the top, hence the subtraction: column 2, row 1
  // of 4 x 2 gives the offset (0.5, 0), the bottom row.
  mat.SetTextureOffset(kMainTex, {column / fx, 1 - 1 / fy - row / fy});
  mat.SetTextureScale(kMainTex, {1 / fx, 1 / fy});
  return true;
}

void AnimatedTextureUVs::Describe(engine::TypeBuilder<AnimatedTextureUVs>& t) {
  t.Field("uvAnimationTilex", &AnimatedTextureUVs::uvAnimationTilex)
      .Field("uvAnimationTileY", &AnimatedTextureUVs::uvAnimationTileY)
      .Field("framesPerSecond", &AnimatedTextureUVs::framesPerSecond)
      .Field("eventos", &AnimatedTextureUVs::eventos);
}

}  // namespace cumbre
