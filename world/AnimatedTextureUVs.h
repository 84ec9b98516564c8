#pragma once
// Plays a sprite-sheet animation on the object's own material (water streams, belts and the
// like) by stepping the main texture's offset over a grid of frames, at 60 frames a second of
// game time, the first row at the top of the sheet. It animates only while a camera sees the
// object, and fires eventos[0] when it comes into view and eventos[1] when it leaves.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

namespace engine {
class Material;
}

namespace cumbre {

class AnimatedTextureUVs : public engine::Component {
 public:
  static constexpr const char* kChorrera = "Chorrera";
  static constexpr const char* kMainTex = "_MainTex";
  static constexpr int kFramesPerSecond = 60;

  // Frames across and down the sheet; a grid with no frames does not animate.
  int uvAnimationTilex = 24;
  int uvAnimationTileY = 1;
  // The animation sets it to 60 on every frame.
  int framesPerSecond = 10;
  // [0] comes into view, [1] leaves it.
  std::vector<engine::Event<>> eventos;

  void OnVisible() override;
  void OnInvisible() override;

  static void Describe(engine::TypeBuilder<AnimatedTextureUVs>& t);

 private:
  engine::Routine Chorrera();
  // False, showing nothing, for a grid without frames.
  bool ShowFrame(engine::Material& mat);
  void Fire(size_t index);
};

}  // namespace cumbre
