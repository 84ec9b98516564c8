#pragma once
// Footsteps of a character, local or another client's copy. Each frame it finds the surface
// under the foot (a short line down against the ground layers) and takes the clips of the first
// set that lists the surface's tag; a miss, or a tag in no set, keeps the clips it had. The walk
// and run animations call PlayStep at each footfall; scripted moves call ForceStep.
//
// The local player's steps go through the sound player and follow the main camera, so they are
// heard centred; a copy's steps play on its own audio source at the foot, quieter while the
// local player crouches. A step with no clips plays nothing and leaves the step timer as it was.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class AudioSource;
namespace net {
class NetworkView;
}
}  // namespace engine

namespace cumbre {

class controlador;

// The clips of the surfaces whose tags it lists.
struct StepSettings {
  std::string name;
  std::vector<std::string> tags;
  std::vector<engine::AssetRef<engine::AudioClip>> audios;

  static void Describe(engine::StructBuilder<StepSettings>& s);
};

class step : public engine::Component {
 public:
  using Clips = std::vector<engine::AssetRef<engine::AudioClip>>;

  // The foot sphere of a copy's ground test, and the length of the surface probe.
  static constexpr float kFootRadius = 0.17f;
  static constexpr float kProbeLength = 1;
  // Locomotion values: strictly inside (kWalkLow, kWalkHigh) walks, above kRunAbove runs.
  static constexpr float kWalkLow = 0.9f;
  static constexpr float kWalkHigh = 1.1f;
  static constexpr float kRunAbove = 1.8f;
  // A local walking step needs the stick pushed further than this on one axis.
  static constexpr float kStickDeflection = 0.3f;
  static constexpr float kLocalVolume = 0.12f;
  static constexpr float kForcedVolume = 0.2f;
  static constexpr float kCopyVolume = 0.5f;
  static constexpr float kCopyCrouchVolume = 0.2f;
  // After a forced step the next ordinary one waits delayRun / kForcedDelayDivisor.
  static constexpr float kForcedDelayDivisor = 1.5f;
  static constexpr const char* kSoundTemplate = "global";

  std::vector<StepSettings> StepSounds;
  engine::Ref<engine::AudioSource> source;
  float delayWalk = 0.35f;
  float delayRun = 0.25f;
  float volumen = kCopyVolume;
  // Keep stepping sounds going while a scripted move animates the legs off the ground.
  bool forzarPasos = false;
  engine::Vec3 startPos{0, 0, 0};
  Clips sonido;
  engine::Ref<controlador> control;
  engine::Ref<engine::net::NetworkView> pv;
  bool onGround = false;
  float duracion = 0;

  // Animation event at each footfall: `value` 0 is a walking step, any other a running one.
  void PlayStep(int value);
  // A step now, whatever the animation and the step timer (local player only; the local step
  // has a fixed volume, so `volume` is not used).
  void ForceStep(float volume);

  // The name of the clip set in use; empty before the first surface with one.
  const std::string& surface() const { return superficie; }

  void OnStart() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<step>& t);

 private:
  enum class Kind { Walk, Run, Forced };

  bool IsRemoteCopy() const;
  bool MoverGrounded() const;
  bool StickDeflected() const;
  bool LocalCrouch() const;
  // Takes the clips of the surface under `startPos`, when it has a set.
  void ProbeSurface();
  void OrdinaryStep(Kind kind);
  // Each returns whether a sound was asked for.
  bool PlayOnSource(Kind kind, float volume);
  bool PlayLocal(Kind kind);
  void Record(Kind kind, float volume, const std::string& clip) const;
  static const char* KindName(Kind kind);

  std::string superficie;
  int lastClip = -1;
};

}  // namespace cumbre
