#pragma once
// The voice controls of the game screen, online only: the microphone button mutes or unmutes
// the own voice (the microphone and the broadcast trigger together), push to talk holds the
// broadcast trigger, the speaker button deafens or undeafens the player. On a phone the
// microphone needs the permission: without it the button shows the request dialog, or, once
// the player refused it (remembered in the preference "microfono"), the denied dialog. The
// other players' voices play through `voiceOutput`. In single-player it removes itself.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Image.h"

namespace engine::net {
class VoiceSwitches;
}

namespace cumbre {

class VoiceManager : public engine::Component {
 public:
  // 1: the player refused the microphone permission; the denied dialog replaces the request.
  static constexpr const char* kPermissionKey = "microfono";

  engine::Ref<engine::Image> iconMicro;
  engine::Ref<engine::Image> iconVoice;
  engine::AssetRef<engine::Sprite> offVoice;
  engine::AssetRef<engine::Sprite> onVoice;
  engine::AssetRef<engine::Sprite> offMicro;
  engine::AssetRef<engine::Sprite> onMicro;
  engine::Ref<engine::Object> DialogRoot;
  engine::Ref<engine::Object> RequestPermissionDialog;
  engine::Ref<engine::Object> DeniedPermissionDialog;
  // Where the other players' voices are heard (a 2D source of the game screen).
  engine::Ref<engine::AudioSource> voiceOutput;

  void OnStart() override;
  void OnDestroy() override;

  // The microphone on (true) or off (false).
  void Microfono(bool on);
  // Toggles hearing the others.
  void Voice();
  // Asks for the microphone permission (the request dialog's button).
  void SolicitarPermiso();
  // The broadcast trigger is muted unless `talking`.
  void PushToTalk(bool talking);

  bool voiceEnabled() const { return voiceEnable_; }
  bool deniedForEver() const { return DeniedforEver_ == 1; }

  static void Describe(engine::TypeBuilder<VoiceManager>& t);

 private:
  engine::net::VoiceSwitches& Switches();
  // The phone's permission is missing: a computer needs none.
  bool LacksPermission();
  void ShowPermissionDialog();
  static void SetPicture(const engine::Ref<engine::Image>& icon,
                         const engine::AssetRef<engine::Sprite>& picture);

  bool voiceEnable_ = true;
  int DeniedforEver_ = 0;
};

// Asks for the microphone permission when its scene starts, if it is not granted (no answer is
// recorded: a refusal here does not count as the player's refusal for good).
class Permiso : public engine::Component {
 public:
  void OnStart() override;

  static void Describe(engine::TypeBuilder<Permiso>& t);
};

}  // namespace cumbre
