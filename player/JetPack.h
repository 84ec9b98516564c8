#pragma once
// The jetpack on every player character: a flight straight up and out of the scene, 70 units
// along `curva` over `tiempo` seconds (0 or less: at once), run on whichever client starts it.
// When a player uses the summit, each other client flies its copy of that player's character
// this way, so every client sees the same path. The character stays up there, out of the
// physics' reach.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "world/Summit.h"

namespace engine {
class Object;
}

namespace cumbre {

class controlador;

class JetPack : public SummitFlight {
 public:
  static constexpr const char* kRoutine = "IFLy";
  static constexpr const char* kFlyTrigger = "fly";
  static constexpr float kRise = 70;
  // The ignition sound: volume, distances, template and spatial blend.
  static constexpr float kVolume = 0.8f;
  static constexpr float kMinDistance = 0;
  static constexpr float kMaxDistance = 15;
  static constexpr const char* kSoundTemplate = "local";
  static constexpr float kSpatialBlend = 1;

  engine::Ref<controlador> control;
  // The jetpack model, hidden until the flight.
  engine::Ref<engine::Object> jetPack;
  // Flight progress over normalised time; read clamped to 0..1.
  engine::AnimationCurve curva = engine::AnimationCurve::Linear(0, 0, 1, 1);
  float tiempo = 3;
  engine::AssetRef<engine::AudioClip> sound;
  // Hidden when the flight starts.
  std::vector<engine::Ref<engine::Transform>> DisableObj;

  // Starts the flight from where the character is, or starts it again from there.
  void ExecuteJetPack();
  // Stops the controller's position and rotation stream and flies; false without a controller.
  bool FlyOff() override;

  static void Describe(engine::TypeBuilder<JetPack>& t);

 private:
  void ShowJetPack();
  void PlaySound() const;
  void HoldInTheAir() const;
  engine::Routine IFLy();
};

}  // namespace cumbre
