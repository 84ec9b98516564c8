// The client side on its own: region settings, operations refused in the wrong state, voice,
// the order of stream updates.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/net/CallDrops.h"
#include "engine/net/RegionSettings.h"
#include "engine/net/RoomClient.h"
#include "engine/net/SimNetwork.h"
#include "engine/net/StreamOrder.h"
#include "engine/net/Voice.h"

namespace {

using namespace engine;
using namespace engine::net;

TEST(RegionSettings, DefaultsServeEveryRegionOnLoopback) {
  RegionSettings defaults = RegionSettings::Defaults();
  for (const char* region : {"us", "eu", "asia"}) {
    ASSERT_NE(defaults.Find(region), nullptr);
    EXPECT_EQ(defaults.Find(region)->host, "127.0.0.1");
  }
  EXPECT_EQ(defaults.Find("sa"), nullptr);
}

struct SettingsCase {
  const char* name;
  const char* text;
  const char* error;  // empty: valid
};

class RegionSettingsParse : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(RegionSettingsParse, NamesTheFileAndField) {
  std::string error;
  auto settings = RegionSettings::Parse(GetParam().text, "regions.json", error);
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(settings.has_value(), error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionSettingsParse,
    ::testing::Values(
        SettingsCase{"Valid", R"({"regions":{"eu":{"host":"10.0.0.1","port":7000}}})", ""},
        SettingsCase{"NotJson", "{", "regions.json: not valid JSON"},
        SettingsCase{"NoRegions", "{}",
                     "regions.json: field \"regions\" must be an object of region codes"},
        SettingsCase{"NoHost", R"({"regions":{"eu":{"port":7000}}})",
                     "regions.json: field \"regions.eu.host\" must be a non-empty string"},
        SettingsCase{"PortOutOfRange", R"({"regions":{"eu":{"host":"h","port":70000}}})",
                     "regions.json: field \"regions.eu.port\" must be an integer from 1 to 65535"}),
    [](const auto& info) { return info.param.name; });

TEST(RegionSettings, AMissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(RegionSettings::Load("no/such/regions.json", error));
  EXPECT_EQ(error, "no/such/regions.json: cannot be read (no such file)");
}

TEST(RoomClient, OperationsOutOfStateAreRefusedAndLogged) {
  SimNetwork net(1);
  RoomClient client(net.CreateClient());
  log::Capture capture;
  EXPECT_FALSE(client.JoinRoom("r"));
  EXPECT_FALSE(client.SetRoomProperties({{"G", 1}}));
  EXPECT_EQ(client.Instantiate("Player", {}, kIdentity), 0);
  EXPECT_FALSE(client.Rpc(1001, "X", RpcTarget::All));
  EXPECT_TRUE(capture.Contains("JoinRoom needs the client connected, but it is disconnected"));
  EXPECT_EQ(client.state(), ClientState::Disconnected);
}

TEST(RoomClient, CallbackTargetsMayUnregisterInsideACallback) {
  SimNetwork net(1);
  RoomClient client(net.CreateClient());
  struct Once : RoomCallbacks {
    RoomClient* room = nullptr;
    int calls = 0;
    void OnDisconnected(DisconnectCause) override {
      ++calls;
      room->RemoveCallbackTarget(this);
    }
  } first, second;
  first.room = second.room = &client;
  client.AddCallbackTarget(&first);
  client.AddCallbackTarget(&second);
  client.Connect({"us", "1", "a"});  // no server attached: it never answers
  client.SetTimeoutMs(100);
  for (int i = 0; i < 20; ++i) {
    client.Service();
    net.Advance(10);
  }
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
}

TEST(Voice, SwitchesDecideWhatWouldBeSentAndHeard) {
  SimNetwork net(1);
  RoomClient client(net.CreateClient());
  VoiceSwitches voice(client);
  voice.SetMicrophoneMuted(true);
  voice.SetBroadcastMuted(false);
  voice.SetDeafened(true);
  EXPECT_TRUE(voice.MicrophoneMuted());
  EXPECT_TRUE(voice.Deafened());
  EXPECT_FALSE(voice.Transmitting());
  EXPECT_FALSE(voice.Receiving());  // not in a room
}

TEST(StateStream, ReadsInWriteOrderAndNilPastTheEnd) {
  StateStream out;
  out.SendNext(Value(1.5f));
  out.SendNext(Value(Vec3(1, 2, 3)));
  StateStream in(out.Take());
  EXPECT_FALSE(in.IsWriting());
  EXPECT_EQ(in.ReceiveNext(), Value(1.5f));
  EXPECT_EQ(in.ReceiveNext(), Value(Vec3(1, 2, 3)));
  EXPECT_TRUE(in.ReceiveNext().IsNil());
}

TEST(StreamOrder, EachSenderOfAViewHasItsOwnOrderAndSequencesWrap) {
  StreamOrder order;
  struct Step {
    int32_t view, sender;
    uint32_t sequence;
    bool accepted;
  };
  const Step steps[] = {
      {5, 1, 80, true},
      {5, 1, 80, false},  // repeated
      {5, 1, 79, false},  // late
      {5, 2, 1, true},    // a new controller starts low
      {5, 1, 81, true},
      {6, 1, 1, true},  // another view of the same sender
      {7, 3, 0xFFFFFFFFu, true},
      {7, 3, 0, true},  // past the wrap
      {7, 3, 0xFFFFFFFEu, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.view << "/" << s.sender << "#" << s.sequence);
    EXPECT_EQ(order.Accept(s.view, s.sender, s.sequence), s.accepted);
  }
  order.ForgetSender(1);
  EXPECT_TRUE(order.Accept(5, 1, 2));   // what the leaver streamed is forgotten
  EXPECT_FALSE(order.Accept(5, 2, 1));  // the other sender of the view is kept
  order.ForgetView(5);
  EXPECT_TRUE(order.Accept(5, 2, 1));
}

}  // namespace

namespace engine::net {
namespace {

// A turned-away call is logged once per sender, method and reason, and the memory of them is
// bounded, so a peer that keeps varying its calls stops being logged rather than growing it.
TEST(CallDropsTest, EachDropIsLoggedOnceAndTheMemoryIsBounded) {
  CallDrops drops(3);
  EXPECT_TRUE(drops.First(1, "Move", "not finite"));
  EXPECT_FALSE(drops.First(1, "Move", "not finite"));
  EXPECT_TRUE(drops.First(1, "Move", "wrong arity"));
  EXPECT_TRUE(drops.First(2, "Move", "not finite"));
  EXPECT_FALSE(drops.First(3, "Jump"));  // full: nothing new is kept or logged
  EXPECT_FALSE(drops.First(1, "Move", "wrong arity"));
}

}  // namespace
}  // namespace engine::net
