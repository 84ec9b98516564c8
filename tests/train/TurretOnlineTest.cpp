// The turret online: three clients of the in-process room service on the turret's stand. One
// player takes the turret through its character's replication; the others see its hands on the
// handles and its gun firing, and only the user's own gun tells the monster of a hit, so the
// monster takes each hit once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/net/NetworkView.h"
#include "tests/train/TurretScene.h"

namespace cumbre::test {
namespace {

struct TurretClient : OnlineClient {
  ~TurretClient() { ctx.reset(); }

  MonsterWatch watch;
  DamageWatch damage;

  TurretParts parts() const { return TurretOf(*ctx); }
  VorraxController* monster() const { return MonsterOf(*ctx); }
  template <class F>
  void In(F fn) {
    engine::ContextScope scope(*ctx);
    fn();
  }
};

class TurretOnlineTest : public OnlineCourseRoom<TurretClient> {
 protected:
  TurretOnlineTest() : OnlineCourseRoom(31, kTurretScene) {}

  void Start() {
    for (const char* name : {"P0100", "P0200", "P0300"}) {
      clients.push_back(&Join(name, [](TurretClient& c) { ReadyForArena(*c.ctx, c.watch); }));
    }
    LoadCourse(*clients[0]);
    for (TurretClient* c : clients) c->In([c] { c->damage.Listen(); });
  }
  TurretClient& A() { return *clients[0]; }
  TurretClient& B() { return *clients[1]; }
  TurretClient& C() { return *clients[2]; }

  template <class F>
  bool Everyone(F check) {
    for (TurretClient* c : clients) {
      engine::ContextScope scope(*c->ctx);
      if (!check(*c)) return false;
    }
    return true;
  }
  // Frames with every client's muzzle turned onto its own copy of the monster.
  void Aimed(int64_t ms) {
    for (int64_t t = 0; t < ms; t += kFrameMs) {
      for (TurretClient* c : clients) c->In([c] { PointAtMonster(c->parts()); });
      Frame();
    }
  }
  // The hand weight of `user`'s character as `viewer` sees it.
  static float HandWeight(TurretClient& viewer, const TurretClient& user) {
    float weight = -1;
    viewer.In([&] {
      controlador* copy = viewer.copyOf(user);
      auto* anim = copy ? copy->GetComponent<engine::Animator>() : nullptr;
      if (anim) weight = anim->ik().leftHand.positionWeight * anim->ik().weight;
    });
    return weight;
  }

  std::vector<TurretClient*> clients;
};

TEST_F(TurretOnlineTest, TheUsersHitsReachTheMonsterOnceAndTheOthersSeeHandsAndFire) {
  Start();
  B().In([&] { B().parts().turret->Interactuar(); });
  const std::string user = B().nickname();
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([&](TurretClient& c) { return c.parts().turret->owner == user; }); }));
  Run(100);
  B().In([&] { EXPECT_TRUE(B().parts().turret->isUseTurret); });
  // The others hold the user's hands on the handles; the user's own body is hidden instead.
  EXPECT_EQ(HandWeight(A(), B()), 1);
  EXPECT_EQ(HandWeight(C(), B()), 1);
  A().In([&] { EXPECT_TRUE(A().parts().gun->isClone); });
  B().In([&] { EXPECT_FALSE(B().parts().gun->isClone); });

  // A second player asking gets the in-use notice and no turret.
  C().In([&] {
    C().parts().turret->Interactuar();
    EXPECT_FALSE(C().parts().turret->isUseTurret);
  });

  B().In([] { ManageEvent::Emit(&ManageEvent::ShootTurret, "ShootTurret", true); });
  Aimed(1500);
  B().In([] { ManageEvent::Emit(&ManageEvent::ShootTurret, "ShootTurret", false); });
  Aimed(500);
  // Every copy fired; only the user's raised damage.
  for (TurretClient* c : clients) {
    c->In([c] { EXPECT_GT(c->parts().gun->disparos, 5) << c->nickname(); });
  }
  EXPECT_GT(B().damage.hits, 5);
  EXPECT_EQ(A().damage.hits, 0);
  EXPECT_EQ(C().damage.hits, 0);
  // Every copy of the monster took the same damage, no more than the user's gun dealt.
  float lost = -1;
  EXPECT_TRUE(Everyone([&](TurretClient& c) {
    const float here = c.monster()->fullLife - c.monster()->actualLife;
    if (lost < 0) lost = here;
    return here == lost;
  }));
  EXPECT_GT(lost, 0);
  EXPECT_LE(lost, B().damage.total);
  EXPECT_GT(lost, B().damage.total - B().monster()->limitDamageToSend);

  // The leave button: every client frees the turret and the hands let go.
  B().In([] { ManageEvent::Emit(&ManageEvent::LeaveTurret, "LeaveTurret"); });
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([](TurretClient& c) { return c.parts().turret->owner.empty(); }); }));
  EXPECT_EQ(HandWeight(A(), B()), 0);
  EXPECT_EQ(HandWeight(C(), B()), 0);
}

TEST_F(TurretOnlineTest, OnlyTheUserHoldsTheTriggerOfTheOthersGuns) {
  Start();
  B().In([&] { B().parts().turret->Interactuar(); });
  const std::string user = B().nickname();
  ASSERT_TRUE(RunUntil(
      [&] { return Everyone([&](TurretClient& c) { return c.parts().turret->owner == user; }); }));
  // C is not at the turret: its trigger, and a malformed one, change nothing elsewhere.
  C().In([&] {
    engine::net::NetworkView* pv = C().parts().gun->pv.get();
    pv->Rpc(shootTurret::kShootRpc, engine::net::RpcTarget::Others, true);
    pv->Rpc(shootTurret::kShootRpc, engine::net::RpcTarget::Others, 1.5f);
    pv->Rpc(shootTurret::kShootRpc, engine::net::RpcTarget::Others);
  });
  Run(200);
  EXPECT_TRUE(Everyone([](TurretClient& c) { return !c.parts().gun->disparando; }));
  // The user's trigger reaches every copy.
  B().In([] { ManageEvent::Emit(&ManageEvent::ShootTurret, "ShootTurret", true); });
  Run(200);
  EXPECT_TRUE(Everyone([](TurretClient& c) { return c.parts().gun->disparando; }));
}

}  // namespace
}  // namespace cumbre::test
