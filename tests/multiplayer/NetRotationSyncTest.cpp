// Rotation replication between clients on the in-process room service: the owner of a turret
// aims it, the other clients' copies turn towards its pitch and yaw at the serialization rate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "multiplayer/NetRotationSync.h"
#include "tests/engine/net/NetClients.h"

namespace cumbre::test {
namespace {

// Writes one chosen value in the rotation's place of the stream, as a faulty or hostile peer.
struct Liar : Component, StreamObserver {
  Value value = Value(Vec2(0, 0));
  void OnSerialize(StateStream& stream, const Sender*) override {
    if (stream.IsWriting()) stream.SendNext(value);
  }
};

// A turret template whose view streams the rotation component, or on a lying client a Liar in
// its place.
void AddTurret(NetClient& c, bool liar = false) {
  ContextScope scope(c.ctx);
  Registry::Global().Register<NetRotationSync>();
  Registry::Global().Register<Liar>("TestLiar");
  Object* turret = c.ctx.world().CreateTemplate("Turret");
  auto* view = turret->AddComponent<NetworkView>();
  view->observed = {{nullptr, liar ? "TestLiar" : "NetRotationSync"}};
  if (liar) {
    turret->AddComponent<Liar>();
  } else {
    turret->AddComponent<NetRotationSync>()->pv = view;
  }
  AssetRegistry::Of(c.ctx).AddTemplate(turret);
}

Vec3 Euler(NetClient& c, int32_t viewId) {
  ContextScope scope(c.ctx);
  return c.View(viewId)->transform().localEulerAngles();
}

void Aim(NetClient& c, int32_t viewId, Vec3 euler) {
  ContextScope scope(c.ctx);
  c.View(viewId)->transform().SetLocalEulerAngles(euler);
}

NetRotationSync* Sync(NetClient& c, int32_t viewId) {
  return c.View(viewId)->GetComponent<NetRotationSync>();
}

struct Room2 {
  explicit Room2(bool liar = false) : a(net.Seat("a")), b(net.Seat("b")) {
    AddTurret(a, liar);
    AddTurret(b);
    turret = net.Spawn(a, "Turret");
    net.Run(200);
  }
  NetClients net;
  NetClient& a;
  NetClient& b;
  int32_t turret = 0;
};

TEST(NetRotationSync, TheCopyTurnsToTheOwnersPitchAndYawWithNoRoll) {
  Room2 r;
  ASSERT_NE(r.b.View(r.turret), nullptr);
  ASSERT_NE(Sync(r.b, r.turret), nullptr);
  Aim(r.a, r.turret, {20, 130, 0});
  r.net.Run(2000);
  const Vec3 seen = Euler(r.b, r.turret);
  EXPECT_NEAR(seen.x, 20, 0.01f);
  EXPECT_NEAR(seen.y, 130, 0.01f);
  EXPECT_NEAR(seen.z, 0, 1e-3f);
  // The owner's own roll is not sent, and the copy's is held at 0.
  Aim(r.a, r.turret, {20, 130, 45});
  Aim(r.b, r.turret, {20, 130, 30});
  r.net.Run(500);
  EXPECT_NEAR(Euler(r.b, r.turret).z, 0, 1e-3f);
  EXPECT_NEAR(Euler(r.a, r.turret).z, 45, 1e-3f);
}

// The owner turns by one degree every 10 ms frame: the copy hears of it once per serialization.
TEST(NetRotationSync, UpdatesArriveAtTheSerializationRate) {
  for (const int rate : {5, 10, 20}) {
    SCOPED_TRACE(rate);
    Room2 r;
    r.a.room->SetSerializationRate(rate);
    r.net.Run(500);
    std::set<float> heard;
    for (int frame = 0; frame < 200; ++frame) {
      Aim(r.a, r.turret, {0, 10 + frame * 0.5f, 0});
      r.net.Run(NetClients::kFrameMs);
      heard.insert(Sync(r.b, r.turret)->CatchRot.y);
    }
    EXPECT_NEAR(static_cast<int>(heard.size()), 2 * rate, 1);
  }
}

struct ShortWay {
  const char* name;
  Vec3 copy;   // where the copy starts
  Vec3 owner;  // where the owner aims
  int axis;    // 0 pitch, 1 yaw
};

TEST(NetRotationSync, TheCopyTurnsTheShortWayRound) {
  const ShortWay cases[] = {
      {"yaw 10 to 350", {0, 10, 0}, {0, 350, 0}, 1},
      {"yaw 350 to 10", {0, 350, 0}, {0, 10, 0}, 1},
      {"pitch 10 to 350 (up 10)", {10, 0, 0}, {-10, 0, 0}, 0},
  };
  for (const ShortWay& c : cases) {
    SCOPED_TRACE(c.name);
    Room2 r;
    Aim(r.b, r.turret, c.copy);
    Aim(r.a, r.turret, c.owner);
    for (int frame = 0; frame < 200; ++frame) {
      r.net.Run(NetClients::kFrameMs);
      // Never farther than 10 degrees from 0: through 0, not through 180.
      const float angle = Euler(r.b, r.turret)[c.axis];
      EXPECT_LE(std::abs(engine::DeltaAngle(angle, 0)), 10.01f) << "frame " << frame;
    }
    EXPECT_NEAR(engine::DeltaAngle(Euler(r.b, r.turret)[c.axis], c.owner[c.axis]), 0, 0.01f);
  }
}

TEST(NetRotationSync, AFrameLongerThanTheSmoothingLandsOnTheTarget) {
  Room2 r;
  Aim(r.a, r.turret, {15, 200, 0});
  r.net.Run(300);
  Aim(r.b, r.turret, {0, 0, 0});
  {
    ContextScope scope(r.b.ctx);
    r.b.ctx.Step(0.5f);  // 0.5 s x 5 per second: clamped to the whole turn
  }
  EXPECT_NEAR(Euler(r.b, r.turret).x, 15, 0.01f);
  EXPECT_NEAR(Euler(r.b, r.turret).y, 200, 0.01f);
}

TEST(NetRotationSync, TheOwnerAndACopyWithoutItsViewKeepTheirRotation) {
  Room2 r;
  {
    ContextScope scope(r.a.ctx);
    Sync(r.a, r.turret)->CatchRot = {40, 60};
  }
  {
    ContextScope scope(r.b.ctx);
    Sync(r.b, r.turret)->pv = {};
  }
  Aim(r.a, r.turret, {0, 90, 0});
  r.net.Run(1000);
  EXPECT_NEAR(Euler(r.a, r.turret).x, 0, 1e-3f);
  EXPECT_NEAR(Euler(r.a, r.turret).y, 90, 1e-3f);
  // The copy still hears the stream but does not turn.
  EXPECT_NEAR(Sync(r.b, r.turret)->CatchRot.y, 90, 1e-3f);
  EXPECT_NEAR(Euler(r.b, r.turret).y, 0, 1e-3f);
}

TEST(NetRotationSync, OutsideARoomTheComponentRemovesItself) {
  Context ctx("alone");
  ContextScope scope(ctx);
  Object* turret = ctx.world().CreateObject("Turret");
  auto* view = turret->AddComponent<NetworkView>();
  turret->AddComponent<NetRotationSync>()->pv = view;
  ctx.Step(0.01f);
  EXPECT_EQ(turret->GetComponent<NetRotationSync>(), nullptr);
}

// What a peer may put in the rotation's place: the copy keeps its rotation, stays finite, and
// names the sender once however often it comes.
TEST(NetRotationSync, AMalformedUpdateIsDroppedAndNamedOnce) {
  const std::pair<const char*, Value> lies[] = {
      {"a number", Value(3)},
      {"a text", Value(std::string("90,90"))},
      {"three angles", Value(Vec3(1, 2, 3))},
      {"nothing", Value()},
  };
  for (const auto& [name, lie] : lies) {
    SCOPED_TRACE(name);
    Room2 r(true);
    {
      ContextScope scope(r.a.ctx);
      r.a.View(r.turret)->GetComponent<Liar>()->value = lie;
    }
    engine::log::Capture log;
    r.net.Run(1000);
    EXPECT_EQ(log.Count("rotation update from actor 1 is not two finite angles; dropped"), 1u);
    // The copy holds its spawn pose.
    EXPECT_EQ(Sync(r.b, r.turret)->CatchRot, Vec2(0, 0));
    const Vec3 seen = Euler(r.b, r.turret);
    EXPECT_NEAR(engine::DeltaAngle(seen.x, 0), 0, 1e-3f);
    EXPECT_NEAR(engine::DeltaAngle(seen.y, 0), 0, 1e-3f);
  }
}

}  // namespace
}  // namespace cumbre::test
