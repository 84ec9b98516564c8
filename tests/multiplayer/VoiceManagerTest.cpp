// The voice controls of the game screen: the microphone and speaker buttons, push to talk, and
// the microphone permission with its dialogs and the remembered refusal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/net/RoomClient.h"
#include "engine/net/Voice.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "frame/SaveLoad.h"
#include "multiplayer/VoiceManager.h"
#include "server/InProcessService.h"

namespace cumbre::test {
namespace {

using engine::AssetRef;
using engine::Sprite;
using Answer = engine::ScriptedMicrophonePermission::Answer;

// Builds a game screen by hand, presses its voice buttons through VoiceManager, and reads back the
// mute switches, the icons and the dialogs. VoiceScreen holds the context, the service and a
// scripted permission whose answer plays the player's choice. Sprites are compared by name, which
// is why each picture gets its own. The microphone button moves two mutes together, push to talk
// moves only the broadcast one, and on a phone the permission decides whether the button may open
// them. The last test covers Permiso, which asks at the start, without this screen.
AssetRef<Sprite> Picture(const std::string& name) {
  return AssetRef<Sprite>(name, std::make_shared<Sprite>(Sprite{name, {32, 32}}));
}

// The game screen with its voice controls, online or not, on a phone or not, with the
// preferences a former game left.
struct VoiceScreen {
  // Preferences, the online flag, the platform, the room client and the permission are all in
  // place before VoiceManager is added, so it finds them from its first moment. A savedRefusal of
  // -1 writes no key at all, as in a first game; 0 or more is stored as given.
  explicit VoiceScreen(bool online, bool phone = true, int savedRefusal = -1) : ctx("voice") {
    engine::ContextScope scope(ctx);
    auto prefs = std::make_unique<engine::MemoryPrefs>();
    if (savedRefusal >= 0) prefs->SetInt(VoiceManager::kPermissionKey, savedRefusal);
    ctx.SetPrefs(std::move(prefs));
    SaveLoad::multijugador = online;
    engine::Input::Of(ctx).UseScripted().SetPlatform({.isPhone = phone, .isTouchScreen = phone});
    engine::net::RoomClient::Install(ctx, service.CreateClient());
    permission = &engine::Platform::Of(ctx).SetMicrophone(
        std::make_unique<engine::ScriptedMicrophonePermission>());
    engine::World& world = ctx.world();
    root = world.CreateObject("DialogRoot");
    request = world.CreateObject("RequestPermissionDialog", root);
    denied = world.CreateObject("DeniedPermissionDialog", root);
    // Hidden from the start, so a dialog seen later was opened by the manager.
    for (engine::Object* o : {root, request, denied}) o->SetActive(false);
    engine::Object* screen = world.CreateObject("VoiceButtons");
    micIcon = world.CreateObject("Micro", screen)->AddComponent<engine::Image>();
    speakerIcon = world.CreateObject("Speaker", screen)->AddComponent<engine::Image>();
    manager = screen->AddComponent<VoiceManager>();
    manager->iconMicro = micIcon;
    manager->iconVoice = speakerIcon;
    manager->onMicro = Picture("onMicro");
    manager->offMicro = Picture("offMicro");
    manager->onVoice = Picture("onVoice");
    manager->offVoice = Picture("offVoice");
    manager->DialogRoot = root;
    manager->RequestPermissionDialog = request;
    manager->DeniedPermissionDialog = denied;
    output = world.CreateObject("VoiceOut", screen)->AddComponent<engine::AudioSource>();
    // Without this the source could start by itself, and a playing output would not prove that the
    // manager started it.
    output->playOnAwake = false;
    manager->voiceOutput = output;
    // The first frame runs only after the manager's icons, dialogs and output are assigned.
    ctx.Step(1 / 60.f);
  }
  // Switches the online flag back off while the context still exists; the members are destroyed
  // after this body.
  ~VoiceScreen() {
    engine::ContextScope scope(ctx);
    SaveLoad::multijugador = false;
  }

  // Runs one button press inside the context's scope. It dereferences manager, so it must not be
  // used once that component is gone.
  template <class F>
  void Do(F f) {
    engine::ContextScope scope(ctx);
    f(*manager);
  }
  engine::net::VoiceSwitches& switches() { return engine::net::VoiceChat::Of(ctx).switches(); }
  std::string MicPicture() const { return micIcon->sprite ? micIcon->sprite.name() : ""; }
  std::string SpeakerPicture() const {
    return speakerIcon->sprite ? speakerIcon->sprite.name() : "";
  }
  // Which permission dialog shows: "request", "denied" or "".
  std::string Dialog() const {
    // A hidden root hides both dialogs, whatever their own state, so it is checked first. The last
    // return gives a broken state a text of its own, which makes the comparison fail readably.
    if (!root->activeSelf()) return "";
    if (request->activeSelf() && !denied->activeSelf()) return "request";
    if (denied->activeSelf() && !request->activeSelf()) return "denied";
    return "both or neither";
  }
  // Not the opposite of BothOpen: with only one of the two muted, both functions return false.
  bool BothMuted() { return switches().MicrophoneMuted() && switches().BroadcastMuted(); }
  bool BothOpen() { return !switches().MicrophoneMuted() && !switches().BroadcastMuted(); }

  // Declared before ctx and so destroyed after it: the context holds a client that this service
  // created.
  server::InProcessService service{1};
  engine::Context ctx;
  // The pointers from here on own nothing: the permission belongs to the platform, the objects and
  // components to the world of ctx.
  engine::ScriptedMicrophonePermission* permission = nullptr;
  engine::Object* root = nullptr;
  engine::Object* request = nullptr;
  engine::Object* denied = nullptr;
  engine::Image* micIcon = nullptr;
  engine::Image* speakerIcon = nullptr;
  engine::AudioSource* output = nullptr;
  VoiceManager* manager = nullptr;
};

TEST(VoiceManager, TheOtherPlayersVoicesPlayThroughTheVoiceOutput) {
  VoiceScreen s(true);
  EXPECT_TRUE(s.output->isPlaying());
  {
    engine::ContextScope scope(s.ctx);
    // Only the component is destroyed. The output sits on an object of its own and can still be
    // asked whether it plays, after one more frame in which the removal takes effect.
    s.ctx.world().Destroy(s.manager);
  }
  s.ctx.Step(1 / 60.f);
  EXPECT_FALSE(s.output->isPlaying());
}

TEST(VoiceManager, OnAPhoneWithoutPermissionTheMicrophoneStaysMutedAndAsks) {
  VoiceScreen s(true);
  s.Do([](VoiceManager& m) { m.Microfono(true); });
  EXPECT_TRUE(s.BothMuted());
  EXPECT_EQ(s.MicPicture(), "offMicro");
  EXPECT_EQ(s.Dialog(), "request");
  // The system prompt comes from SolicitarPermiso, not from the microphone button.
  EXPECT_EQ(s.permission->promptsShown, 0) << "the button only shows the dialog";
}

TEST(VoiceManager, ARefusalShowsTheDeniedDialogFromThenOnAndInLaterGames) {
  // Both kinds of refusal count as final: a plain Deny is also stored as 1 and brings the denied
  // dialog.
  for (Answer answer : {Answer::Deny, Answer::DenyAndDontAskAgain}) {
    SCOPED_TRACE(static_cast<int>(answer));
    VoiceScreen s(true);
    s.permission->answer = answer;
    s.Do([](VoiceManager& m) { m.SolicitarPermiso(); });
    EXPECT_TRUE(s.manager->deniedForEver());
    EXPECT_EQ(s.ctx.prefs().GetInt(VoiceManager::kPermissionKey), 1);
    s.Do([](VoiceManager& m) { m.Microfono(true); });
    EXPECT_EQ(s.Dialog(), "denied");
    EXPECT_TRUE(s.BothMuted());

    // A second screen stands for the next game. Its preferences are its own, so the stored refusal
    // is handed over through the constructor.
    VoiceScreen later(true, true, s.ctx.prefs().GetInt(VoiceManager::kPermissionKey));
    later.Do([](VoiceManager& m) { m.Microfono(true); });
    EXPECT_EQ(later.Dialog(), "denied");
  }
}

TEST(VoiceManager, AGrantLeavesTheMicrophoneOffUntilThePlayerSwitchesItOn) {
  VoiceScreen s(true);
  s.permission->answer = Answer::Grant;
  s.Do([](VoiceManager& m) { m.SolicitarPermiso(); });
  EXPECT_TRUE(s.permission->HasPermission());
  // The grant alone opens nothing; the button has to be pressed again, which then opens both mutes
  // at once.
  EXPECT_TRUE(s.BothMuted());
  EXPECT_EQ(s.MicPicture(), "offMicro");
  EXPECT_FALSE(s.manager->deniedForEver());
  s.Do([](VoiceManager& m) { m.Microfono(true); });
  EXPECT_TRUE(s.BothOpen());
  EXPECT_EQ(s.MicPicture(), "onMicro");
  EXPECT_EQ(s.Dialog(), "");
  // Already granted: asking again does nothing.
  s.Do([](VoiceManager& m) { m.SolicitarPermiso(); });
  // The count stays at 1, and the repeated request leaves the open microphone as it was.
  EXPECT_EQ(s.permission->promptsShown, 1);
  EXPECT_TRUE(s.BothOpen());
}

TEST(VoiceManager, TheMicrophoneButtonSwitchesBothMutesWhereThereIsNoPermissionToAsk) {
  // Not a phone, so the button works without any permission and shows no dialog.
  VoiceScreen s(true, false);
  s.Do([](VoiceManager& m) { m.Microfono(true); });
  EXPECT_TRUE(s.BothOpen());
  EXPECT_EQ(s.MicPicture(), "onMicro");
  EXPECT_EQ(s.Dialog(), "");
  s.Do([](VoiceManager& m) { m.Microfono(false); });
  EXPECT_TRUE(s.BothMuted());
  EXPECT_EQ(s.MicPicture(), "offMicro");
}

TEST(VoiceManager, TheSpeakerButtonFirstSetsHearingThenToggles) {
  VoiceScreen s(true);
  EXPECT_FALSE(s.manager->voiceEnabled());
  // Hearing is already on before the first press, but voiceEnabled is still false. That press
  // therefore only confirms it and shows the icon; the toggling starts with the second.
  const struct {
    bool deafened;
    const char* picture;
  } presses[] = {{false, "onVoice"}, {true, "offVoice"}, {false, "onVoice"}, {true, "offVoice"}};
  for (const auto& press : presses) {
    s.Do([](VoiceManager& m) { m.Voice(); });
    EXPECT_EQ(s.switches().Deafened(), press.deafened);
    EXPECT_EQ(s.SpeakerPicture(), press.picture);
  }
}

TEST(VoiceManager, PushToTalkHoldsTheBroadcastTriggerOnly) {
  // Not a phone, so the microphone can be opened here without the permission steps.
  VoiceScreen s(true, false);
  s.Do([](VoiceManager& m) { m.Microfono(true); });
  s.Do([](VoiceManager& m) { m.PushToTalk(false); });
  EXPECT_TRUE(s.switches().BroadcastMuted());
  EXPECT_FALSE(s.switches().MicrophoneMuted());
  s.Do([](VoiceManager& m) { m.PushToTalk(true); });
  EXPECT_TRUE(s.BothOpen());
  // Talking with the microphone off sends nothing: the microphone stays muted.
  s.Do([](VoiceManager& m) { m.Microfono(false); });
  s.Do([](VoiceManager& m) { m.PushToTalk(true); });
  EXPECT_TRUE(s.switches().MicrophoneMuted());
  // Transmitting needs both: holding the trigger is not enough while the microphone is muted.
  EXPECT_FALSE(s.switches().Transmitting());
}

TEST(VoiceManager, InSinglePlayerThereAreNoVoiceControls) {
  VoiceScreen s(false);
  // The manager removes itself in single-player, so s.manager must not be used in this test.
  EXPECT_TRUE(s.ctx.world().FindComponents<VoiceManager>().empty());
  EXPECT_EQ(s.ctx.Find<engine::net::VoiceChat>(), nullptr);
}

TEST(Permiso, AsksForTheMicrophoneAtTheStartUnlessGranted) {
  for (bool granted : {false, true}) {
    SCOPED_TRACE(granted);
    engine::Context ctx("permiso");
    engine::ContextScope scope(ctx);
    auto& permission = engine::Platform::Of(ctx).SetMicrophone(
        std::make_unique<engine::ScriptedMicrophonePermission>());
    // The request comes before the answer is set to Deny, so in this case the permission is
    // already held when Permiso starts.
    if (granted) permission.Request();
    permission.answer = Answer::Deny;
    // Opened after the request above, so only lines caused by Permiso are counted.
    engine::log::Capture capture;
    ctx.world().CreateObject("Start")->AddComponent<Permiso>();
    ctx.Step(1 / 60.f);
    // One prompt in both cases, for different reasons: ungranted, Permiso shows it; granted, it is
    // the test's own request and Permiso adds none. The log count below tells the two apart.
    EXPECT_EQ(permission.promptsShown, 1);
    EXPECT_EQ(capture.Count("microphone permission:"), granted ? 0u : 1u);
    // Its refusal is not remembered as the player's refusal for good.
    EXPECT_FALSE(ctx.prefs().HasKey(VoiceManager::kPermissionKey));
  }
}

}  // namespace
}  // namespace cumbre::test
