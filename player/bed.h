#pragma once
// The bounce bed on a player character: standing on a surface whose collider carries one of
// `bedTags`, the local character is thrown high into the air with the jump values of the
// surface's bedSettings, pressing jump as the player would; on the first grounded frame after
// the bounce (0.8 s) its normal jump values come back. The other clients' copies drop the
// component: each player bounces on its own client.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace engine {
class CharacterMover;
class Object;
namespace net {
class NetworkView;
}
}  // namespace engine

namespace cumbre {

class controlador;

class bed : public engine::Component {
 public:
  static constexpr const char* kRoutine = "EndBounce";
  static constexpr float kBounceSeconds = 0.8f;
  // The bounce sound: volume, distances, template and spatial blend.
  static constexpr float kVolume = 1;
  static constexpr float kMinDistance = 0;
  static constexpr float kMaxDistance = 100;
  static constexpr const char* kSoundTemplate = "global";
  static constexpr float kSpatialBlend = 1;
  // The bed's rise-speed cap is its forceJump times this.
  static constexpr float kRiseSpeedFactor = 3;

  engine::AssetRef<engine::AudioClip> sound;
  // Start of the downward ray.
  engine::Ref<engine::Transform> origin;
  engine::LayerMask groundLayers;
  float maxDistanceDetection = 0.5f;
  std::vector<std::string> bedTags;

  bool bouncing() const { return isJumping_; }

  void OnStart() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<bed>& t);

 private:
  // The character's own jump values, as the first tick found them.
  struct JumpValues {
    float maxRiseSpeed = 0;
    float extraJumpTime = 0;
    float extraJumpPower = 0;
    float baseJumpHeight = 0;
  };

  bool Busy() const;
  bool OnBedSurface() const;
  void Bounce(engine::Object& surface);
  void Apply(const JumpValues& values) const;
  void PlaySound() const;
  engine::Routine EndBounce();

  engine::Ref<controlador> control_;
  engine::Ref<engine::net::NetworkView> pv_;
  engine::Ref<engine::CharacterMover> groundDetection_;
  JumpValues normal_;
  bool isJumping_ = false;
  bool removed_ = false;
};

}  // namespace cumbre
