// Voice between clients on the in-process room service: a voice-like signal fed to one
// client's microphone is encoded, relayed by the server to the players of its room, decoded,
// mixed and played through each listener's audio source, where the test hears it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/net/Voice.h"
#include "engine/platform/Platform.h"
#include "tests/engine/net/NetClients.h"
#include "tests/support/VoiceExpect.h"

namespace cumbre::test {
namespace {

// One client's voice: its microphone, its voice chat and what its output source played.
struct VoiceClient {
  NetClient* client = nullptr;
  ScriptedVoiceInput* microphone = nullptr;
  VoiceChat* chat = nullptr;
  AudioSource* output = nullptr;
  std::vector<float> heard;

  int32_t actor() const { return client->room->LocalActor(); }
  void Collect() {
    std::vector<float> played = output->TakeOutput();
    heard.insert(heard.end(), played.begin(), played.end());
  }
};

// Gives a seated client a listener, an output source and a microphone; on a phone the
// microphone captures only with the permission.
VoiceClient Equip(NetClient& c, bool phone = false) {
  ContextScope scope(c.ctx);
  Platform& platform = Platform::Of(c.ctx);
  auto microphone = std::make_unique<ScriptedVoiceInput>(
      phone ? std::function<bool()>([&platform] { return platform.microphone().HasPermission(); })
            : std::function<bool()>());
  VoiceClient v;
  v.client = &c;
  v.microphone = &platform.SetVoiceInput(std::move(microphone));
  Object* ears = c.ctx.world().CreateObject("Ears");
  ears->AddComponent<AudioListener>();
  v.output = ears->AddComponent<AudioSource>();
  v.chat = &VoiceChat::Of(c.ctx);
  v.chat->SetOutput(v.output);
  return v;
}

// Feeds `signal` to the speaker's microphone in real time, 10 ms a frame, then lets the last of
// it arrive; every client's output is collected as it plays.
void Talk(NetClients& net, std::vector<VoiceClient*> everyone, VoiceClient& speaker,
          const std::vector<float>& signal) {
  constexpr size_t kChunk = kVoiceRate * NetClients::kFrameMs / 1000;
  for (size_t at = 0; at < signal.size() + kVoiceRate / 2; at += kChunk) {
    if (at + kChunk <= signal.size()) speaker.microphone->Feed({signal.data() + at, kChunk});
    net.Run(NetClients::kFrameMs);
    for (VoiceClient* v : everyone) v->Collect();
  }
}

constexpr double kSeconds = 2;

bool Silent(const VoiceClient& v) {
  return Rms(v.heard) < 1e-4;
}

struct VoiceRoom {
  explicit VoiceRoom(LinkConditions conditions = {})
      : net(conditions),
        a(Equip(net.Seat("a"))),
        b(Equip(net.Seat("b"))),
        c(Equip(net.Seat("c"))) {}
  NetClients net;
  VoiceClient a, b, c;
  std::vector<VoiceClient*> all() { return {&a, &b, &c}; }
};

TEST(VoiceChat, AVoiceArrivesAtTheOtherPlayersWithItsLevelAndSpectrum) {
  VoiceRoom r;
  const std::vector<float> sent = VoiceLikeSignal(kSeconds);
  Talk(r.net, r.all(), r.a, sent);
  ExpectHeardAsSent(sent, r.b.heard);
  ExpectHeardAsSent(sent, r.c.heard);
  EXPECT_TRUE(Silent(r.a)) << "the speaker does not hear itself";
  const SpeakerStats* fromA = r.b.chat->Speaker(r.a.actor());
  ASSERT_NE(fromA, nullptr);
  EXPECT_EQ(fromA->frames, r.a.chat->framesSent());
  EXPECT_EQ(fromA->concealed + fromA->dropped, 0u);
  EXPECT_EQ(r.a.chat->framesSent(), uint64_t(kSeconds * 50));
  // The encoded voice, with its message framing, stays well under 32 kbit/s.
  EXPECT_LT(double(r.a.chat->bytesSent()) * 8 / kSeconds, 20000);
}

TEST(VoiceChat, LostFramesAreStoodInForAndTheVoiceCarriesOn) {
  VoiceRoom r(LinkConditions{.latencyMs = 20, .jitterMs = 10, .loss = 0.05});
  const std::vector<float> sent = VoiceLikeSignal(kSeconds);
  Talk(r.net, r.all(), r.a, sent);
  const SpeakerStats* fromA = r.b.chat->Speaker(r.a.actor());
  ASSERT_NE(fromA, nullptr);
  EXPECT_GT(fromA->concealed, 0u);
  ExpectHeardAsSent(sent, r.b.heard, 0.5);
}

TEST(VoiceChat, NothingIsHeardWhileASwitchOrThePermissionHoldsTheVoice) {
  struct Case {
    const char* name;
    bool phone;
    void (*set)(VoiceClient& speaker, VoiceClient& listener);
  };
  const Case cases[] = {
      {"microphone muted", false,
       [](VoiceClient& s, VoiceClient&) { s.chat->switches().SetMicrophoneMuted(true); }},
      {"broadcast trigger muted", false,
       [](VoiceClient& s, VoiceClient&) { s.chat->switches().SetBroadcastMuted(true); }},
      {"listener deafened", false,
       [](VoiceClient&, VoiceClient& l) { l.chat->switches().SetDeafened(true); }},
      {"phone without the microphone permission", true, [](VoiceClient&, VoiceClient&) {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NetClients net;
    VoiceClient a = Equip(net.Seat("a"), k.phone);
    VoiceClient b = Equip(net.Seat("b"));
    k.set(a, b);
    Talk(net, {&a, &b}, a, VoiceLikeSignal(0.5));
    EXPECT_TRUE(Silent(b));
    if (k.phone) {
      EXPECT_EQ(a.chat->framesSent(), 0u);
    }
  }
}

TEST(VoiceChat, DeafeningSilencesWhatIsAlreadyQueuedAndUndeafeningHearsAgain) {
  VoiceRoom r;
  const std::vector<float> sent = VoiceLikeSignal(kSeconds);
  r.b.chat->switches().SetDeafened(true);
  Talk(r.net, r.all(), r.a, sent);
  EXPECT_TRUE(Silent(r.b));
  r.b.chat->switches().SetDeafened(false);
  Talk(r.net, r.all(), r.a, sent);
  ExpectHeardAsSent(sent, r.b.heard);
}

TEST(VoiceChat, OnlyThePlayersOfTheSpeakersRoomHearIt) {
  NetClients net;
  VoiceClient a = Equip(net.Seat("a"));
  VoiceClient b = Equip(net.Seat("b"));
  NetClient& elsewhere = net.Add("d");
  net.RunUntil([&] { return elsewhere.room->IsConnected(); });
  elsewhere.room->CreateRoom("other", {});
  net.RunUntil([&] { return elsewhere.room->InRoom(); });
  VoiceClient d = Equip(elsewhere);
  Talk(net, {&a, &b, &d}, a, VoiceLikeSignal(1));
  EXPECT_FALSE(Silent(b));
  EXPECT_TRUE(Silent(d));
  EXPECT_EQ(d.chat->Speaker(a.actor()), nullptr);
}

}  // namespace
}  // namespace cumbre::test
