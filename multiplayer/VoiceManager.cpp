/*
 * Connects the voice controls to the voice chat's switches and to the microphone permission.
 * Microfono, Voice and PushToTalk each set their own switches; the first two also change an icon.
 * Switching the microphone on without permission opens a dialog instead, and SolicitarPermiso
 * makes the actual request. A refusal is saved in the preferences and read back by OnStart, so it
 * outlasts the session.
 */
#include "multiplayer/VoiceManager.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/net/Voice.h"
#include "engine/platform/Platform.h"
#include "frame/SaveLoad.h"

namespace cumbre {

namespace {

engine::MicrophonePermission& Permission(engine::Context& context) {
  return engine::Platform::Of(context).microphone();
}

}  // namespace

void VoiceManager::OnStart() {
  if (!SaveLoad::multijugador.get()) {
    world().Destroy(this);
    return;
  }
  voiceEnable_ = false;
  DeniedforEver_ = context().prefs().GetInt(kPermissionKey, 0);
  if (voiceOutput) {
    engine::net::VoiceChat::Of(context()).SetOutput(voiceOutput.get());
  } else {
    engine::log::Warn("object '{}': voice controls without a voice output; voices are not heard",
                      object().name());
  }
}

void VoiceManager::OnDestroy() {
  // Find may return null, so teardown also works when there is no voice chat.
  auto* chat = context().Find<engine::net::VoiceChat>();
  if (chat && voiceOutput) chat->SetOutput(nullptr);
}

engine::net::VoiceSwitches& VoiceManager::Switches() {
  return engine::net::VoiceChat::Of(context()).switches();
}

// Only phones are asked about permission; on other devices the microphone counts as permitted.
bool VoiceManager::LacksPermission() {
  return engine::Input::Of(context()).isPhone() && !Permission(context()).HasPermission();
}

void VoiceManager::Microfono(bool on) {
  // A request to switch on without permission is handled as off: both mutes are set and the off
  // picture is shown before the dialog appears.
  const bool open = on && !LacksPermission();
  Switches().SetBroadcastMuted(!open);
  Switches().SetMicrophoneMuted(!open);
  SetPicture(iconMicro, open ? onMicro : offMicro);
  if (on && !open) ShowPermissionDialog();
}

void VoiceManager::ShowPermissionDialog() {
  // The dialog root shows one of its two dialogs.
  for (auto [dialog, shown] :
       {std::pair{DialogRoot, true}, std::pair{DeniedPermissionDialog, deniedForEver()},
        std::pair{RequestPermissionDialog, !deniedForEver()}}) {
    if (dialog) dialog->SetActive(shown);
  }
}

void VoiceManager::Voice() {
  if (!SaveLoad::multijugador.get()) return;
  // The deafened switch is the reverse of the new state. From the initial false, the first press
  // sets voiceEnable_ to true and calls SetDeafened(false).
  const bool wasOn = voiceEnable_;
  voiceEnable_ = !voiceEnable_;
  Switches().SetDeafened(wasOn);
  SetPicture(iconVoice, voiceEnable_ ? onVoice : offVoice);
}

void VoiceManager::SolicitarPermiso() {
  engine::MicrophonePermission& permission = Permission(context());
  if (permission.HasPermission()) return;
  // The answer may come after this component is gone, so the callbacks hold a reference and test
  // it before use.
  engine::Ref<VoiceManager> self(this);
  auto refused = [self] {
    if (!self) return;
    self->DeniedforEver_ = 1;
    engine::PrefsStore& prefs = self->context().prefs();
    // Both kinds of refusal end here, and the value is saved at once rather than left for a later
    // save.
    prefs.SetInt(kPermissionKey, 1);
    prefs.Save();
  };
  permission.Request({.granted =
                          [self] {
                            // A grant does not open the microphone: this call leaves it muted with
                            // the off picture, and it takes another Microfono(true) to start
                            // talking.
                            if (self) self->Microfono(false);
                          },
                      .denied = refused,
                      .deniedAndDontAskAgain = refused});
}

void VoiceManager::PushToTalk(bool talking) {
  // Changes only the broadcast mute; the microphone mute stays as Microfono last left it, so
  // talking here does not lift that one.
  Switches().SetBroadcastMuted(!talking);
}

void VoiceManager::SetPicture(const engine::Ref<engine::Image>& icon,
                              const engine::AssetRef<engine::Sprite>& picture) {
  if (icon) icon->sprite = picture;
}

void VoiceManager::Describe(engine::TypeBuilder<VoiceManager>& t) {
  t.Field("iconMicro", &VoiceManager::iconMicro)
      .Field("iconVoice", &VoiceManager::iconVoice)
      .Field("offVoice", &VoiceManager::offVoice)
      .Field("onVoice", &VoiceManager::onVoice)
      .Field("offMicro", &VoiceManager::offMicro)
      .Field("onMicro", &VoiceManager::onMicro)
      .Field("DialogRoot", &VoiceManager::DialogRoot)
      .Field("RequestPermissionDialog", &VoiceManager::RequestPermissionDialog)
      .Field("DeniedPermissionDialog", &VoiceManager::DeniedPermissionDialog)
      .Field("voiceOutput", &VoiceManager::voiceOutput);
  t.Method("Microfono", &VoiceManager::Microfono)
      .Method("Voice", &VoiceManager::Voice)
      .Method("SolicitarPermiso", &VoiceManager::SolicitarPermiso)
      .Method("PushToTalk", &VoiceManager::PushToTalk);
}

// Asks at start without callbacks, so a refusal given here is not written to the preference that
// VoiceManager reads.
void Permiso::OnStart() {
  engine::MicrophonePermission& permission = Permission(context());
  if (!permission.HasPermission()) permission.Request();
}

void Permiso::Describe(engine::TypeBuilder<Permiso>&) {}

}  // namespace cumbre
