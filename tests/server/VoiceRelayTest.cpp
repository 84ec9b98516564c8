// What the server does with voice: it relays a frame to the other players of the sender's room
// only, stamped with the sender's actor, and drops frames from a peer in no room or over its
// sender's rate, without disconnecting anyone.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/Limits.h"
#include "tests/server/Harness.h"

namespace cumbre::test {
namespace {

// The voice frames one client receives, by sender.
struct VoiceEars {
  explicit VoiceEars(TestClient& c) {
    c.room.SetVoiceHook([this](int32_t sender, uint32_t, const Bytes& frame) {
      ++frames[sender];
      bytes[sender] += frame.size();
    });
  }
  std::map<int32_t, int> frames;
  std::map<int32_t, size_t> bytes;
};

// Sends one frame of `size` bytes every 20 ms for `ms`, stepping the service.
void Speak(Harness& h, TestClient& speaker, size_t size, int64_t ms, uint32_t& sequence) {
  for (int64_t t = 0; t < ms; t += 20) {
    speaker.room.SendVoice(++sequence, Bytes(size, 0x42));
    h.Run(20);
  }
}

TEST(VoiceRelay, AFrameReachesTheOtherPlayersOfTheSendersRoomStampedWithItsSender) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  TestClient& elsewhere = h.Add("e");
  h.RunUntil([&] { return elsewhere.room.IsConnected(); });
  elsewhere.room.CreateRoom("s", {});
  h.RunUntil([&] { return elsewhere.room.InRoom(); });
  VoiceEars atA(a), atB(b), atElsewhere(elsewhere);
  uint32_t sequence = 0;
  Speak(h, a, 40, 400, sequence);
  h.Run(100);
  EXPECT_EQ(atB.frames[a.room.LocalActor()], 20);
  EXPECT_TRUE(atA.frames.empty()) << "the sender is not sent its own voice";
  EXPECT_TRUE(atElsewhere.frames.empty()) << "another room hears nothing";
}

// A peer that said hello and is in no room, on the raw in-process network.
struct Outsider {
  explicit Outsider(Harness& h) : transport(h.service.CreateClient()) {
    transport->Connect("us");
    h.Run(50);
    transport->Send(Channel::Reliable, EncodeMessage(msg::Hello{kProtocolVersion, "1", "o", "us"}));
    h.Run(50);
  }
  void SendVoice(uint32_t sequence) {
    transport->Send(Channel::Voice, EncodeMessage(msg::VoiceFrame{sequence, Bytes(40, 1)}));
  }
  bool Disconnected() {
    std::vector<TransportEvent> events;
    transport->Poll(events);
    for (const TransportEvent& e : events) {
      if (e.kind == TransportEvent::Kind::Disconnected) return true;
    }
    return false;
  }
  std::unique_ptr<ClientTransport> transport;
};

TEST(VoiceRelay, VoiceFromAPeerInNoRoomIsDroppedWithOneLogLineAndNoReply) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  VoiceEars atA(a);
  log::Capture capture;
  Outsider outsider(h);
  for (uint32_t i = 1; i <= 10; ++i) {
    outsider.SendVoice(i);
    h.Run(20);
  }
  EXPECT_TRUE(atA.frames.empty());
  EXPECT_EQ(capture.Count("sent voice outside a room"), 1u);
  EXPECT_EQ(h.service.server().rooms().droppedVoiceFrames(), 10u);
  EXPECT_EQ(h.service.server().rooms().refusedOperations(), 0u);
  EXPECT_FALSE(outsider.Disconnected());
}

TEST(VoiceRelay, FramesOverTheSendersRateAreDroppedAndTheRestGoesThrough) {
  const server::Limits limits;
  struct Case {
    const char* name;
    size_t frameBytes;
    bool overTheRate;
  };
  // 50 frames a second; each counts its bytes and kVoiceFrameCost against the rate.
  const Case cases[] = {
      {"the client's own voice, 40 bytes a frame", 40, false},
      {"the largest frame, 160 bytes", engine::net::kMaxVoiceFrameBytes, true},
      {"just over the rate", limits.voiceBytesPerSecond / 50 - server::kVoiceFrameCost + 10, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Harness h;
    TestClient& a = h.Seat("a", "r");
    TestClient& b = h.Seat("b", "r");
    VoiceEars atB(b);
    log::Capture capture;
    uint32_t sequence = 0;
    constexpr int64_t kMs = 4000;
    Speak(h, a, k.frameBytes, kMs, sequence);
    h.Run(100);
    const int sent = static_cast<int>(kMs / 20);
    const int relayed = atB.frames[a.room.LocalActor()];
    if (!k.overTheRate) {
      EXPECT_EQ(relayed, sent);
      EXPECT_EQ(capture.Count("sends voice above"), 0u);
      continue;
    }
    // What the rate allows over the run, with the burst, and not a frame more.
    const size_t cost = k.frameBytes + server::kVoiceFrameCost;
    const size_t allowed =
        (limits.voiceBurstBytes + limits.voiceBytesPerSecond * kMs / 1000) / cost;
    EXPECT_LT(relayed, sent);
    EXPECT_LE(static_cast<size_t>(relayed), allowed + 1);
    EXPECT_GE(static_cast<size_t>(relayed), allowed * 95 / 100);
    EXPECT_EQ(capture.Count("sends voice above"), 1u);
    EXPECT_TRUE(a.room.InRoom()) << "the sender plays on";
  }
}

TEST(VoiceRelay, AFrameTheServerWouldRejectIsNotSent) {
  Harness h;
  TestClient& a = h.Seat("a", "r");
  TestClient& b = h.Seat("b", "r");
  VoiceEars atB(b);
  log::Capture capture;
  EXPECT_FALSE(a.room.SendVoice(1, Bytes(engine::net::kMaxVoiceFrameBytes + 1, 0)));
  EXPECT_FALSE(a.room.SendVoice(2, {}));
  EXPECT_TRUE(a.room.SendVoice(3, Bytes(10, 0)));
  h.Run(100);
  EXPECT_EQ(atB.frames[a.room.LocalActor()], 1);
  EXPECT_EQ(capture.Count("VoiceFrame not sent"), 2u);
  EXPECT_EQ(h.service.server().stats().malformed, 0u);
}

}  // namespace
}  // namespace cumbre::test
