// The pickup protocol online: uses of the course's objects travel through each user's character
// view, and every client runs them in the server's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/multiplayer/OnlineCourse.h"

namespace cumbre::test {
namespace {

class PickupProtocolTest : public OnlineCourse {
 protected:
  // Joins `count` players and loads the course.
  std::vector<CourseClient*> Players(int count) {
    std::vector<CourseClient*> players;
    for (int i = 0; i < count; ++i) players.push_back(&Connect("P" + std::to_string(i) + "100"));
    LoadCourse(*players.front());
    return players;
  }
  // Every client presses the object in the same frame, in client order.
  void PressTogether(const std::vector<CourseClient*>& players, int idView) {
    for (CourseClient* p : players) {
      engine::ContextScope scope(*p->ctx);
      p->usable(idView)->Interactuar();
    }
    Run(300);
  }
};

class SimultaneousClaimTest : public PickupProtocolTest,
                              public ::testing::WithParamInterface<int> {};

TEST_P(SimultaneousClaimTest, ClaimsInTheSameFrameGiveOneOwnerEverywhereInServerOrder) {
  const int count = GetParam();
  const std::vector<CourseClient*> players = Players(count);
  PressTogether(players, 1);
  for (CourseClient* p : players) {
    engine::ContextScope scope(*p->ctx);
    ObjetoUsable* flag = p->usable(1);
    // The first claim the server relayed wins on every client, its sender's included.
    EXPECT_EQ(flag->owner, players.front()->nickname());
    EXPECT_TRUE(flag->wasUsed);
    EXPECT_EQ(flag->usos, 1);
    EXPECT_EQ(p->Journaled("world", "object used", "user"),
              std::vector<std::string>{players.front()->nickname()});
    std::vector<std::string> refused;
    for (int i = 1; i < count; ++i) refused.push_back(players[i]->nickname());
    EXPECT_EQ(p->Journaled("world", "object taken", "user"), refused);
  }
}

INSTANTIATE_TEST_SUITE_P(Clients, SimultaneousClaimTest, ::testing::Values(2, 3));

TEST_F(PickupProtocolTest, AReusableObjectTakesEveryUseInTheSameOrderEverywhere) {
  const std::vector<CourseClient*> players = Players(3);
  PressTogether(players, 2);
  PressTogether(players, 2);
  for (CourseClient* p : players) {
    engine::ContextScope scope(*p->ctx);
    ObjetoUsable* bell = p->usable(2);
    EXPECT_EQ(bell->usos, 6);
    EXPECT_TRUE(bell->owner.empty());
    const std::vector<std::string> users = p->Journaled("world", "", "user");
    const std::vector<std::string> order{"P0100", "P1100", "P2100", "P0100", "P1100", "P2100"};
    EXPECT_EQ(users, order);
  }
}

TEST_F(PickupProtocolTest, ACallOnAnothersCharacterIsRefusedAndTheObjectStaysFree) {
  const std::vector<CourseClient*> players = Players(3);
  CourseClient& a = *players[0];
  CourseClient& b = *players[1];
  engine::log::Capture log;
  {
    engine::ContextScope scope(*b.ctx);
    auto* view = b.copyOf(a)->GetComponent<engine::net::NetworkView>();
    view->Rpc(DataMultiplayer::kPickupRpc, engine::net::RpcTarget::AllViaServer,
              engine::ValueList{1, 1});
  }
  Run(300);
  EXPECT_TRUE(log.Contains("remote call \"PickupRpc\" from actor 2 ('P1100') refused"));
  for (CourseClient* p : players) {
    engine::ContextScope scope(*p->ctx);
    EXPECT_TRUE(p->usable(1)->owner.empty());
    EXPECT_FALSE(p->usable(1)->wasUsed);
  }
}

// The receivers name the user from the connection: a call on one's own character claims in
// one's own name whatever the payload.
TEST_F(PickupProtocolTest, TheOwnerIsTheRealSender) {
  const std::vector<CourseClient*> players = Players(2);
  CourseClient& b = *players[1];
  {
    engine::ContextScope scope(*b.ctx);
    b.mine()->PickUp(1, 1, engine::net::RpcTarget::Others);
  }
  Run(300);
  engine::ContextScope scope(*players[0]->ctx);
  EXPECT_EQ(players[0]->usable(1)->owner, "P1100");
  // Sent to the others, the sender's own client did not run it.
  engine::ContextScope own(*b.ctx);
  EXPECT_TRUE(b.usable(1)->owner.empty());
}

TEST_F(PickupProtocolTest, PoolsResolveTheSameObjectOnEveryClientActiveOrNot) {
  const std::vector<CourseClient*> players = Players(3);
  for (CourseClient* p : players) {
    engine::ContextScope scope(*p->ctx);
    ManageObjects* pools = p->game()->mobj.get();
    ASSERT_NE(pools, nullptr);
    EXPECT_EQ(pools->GetObject(1, 1)->object().name(), "Flag");
    EXPECT_EQ(pools->GetObject(1, 2)->object().name(), "Bell");
    // In the second pool with the same id, and out of the world (its zone's quota is 0).
    PickupObj* horn = pools->GetObject(1, 3);
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->object().name(), "Horn");
    EXPECT_FALSE(horn->object().activeSelf());
    EXPECT_TRUE(pools->GetObject(1, 1)->object().activeSelf());
    EXPECT_EQ(pools->GetObject(2, 1), nullptr);
  }
}

// A player who joins after the others hold objects sees them in their hands.
TEST_F(PickupProtocolTest, ALateJoinerSeesWhatTheOthersHold) {
  const std::vector<CourseClient*> players = Players(2);
  CourseClient& a = *players[0];
  {
    engine::ContextScope scope(*a.ctx);
    a.mine()->ObjOnHand(3);
  }
  Run(300);
  {
    CourseClient& b = *players[1];
    engine::ContextScope scope(*b.ctx);
    EXPECT_EQ(b.copyOf(a)->GetComponent<DataMultiplayer>()->actualWeapon, 3);
  }
  CourseClient& late = Connect("Late999");
  ASSERT_TRUE(RunUntil([&] { return EveryoneSeesEveryone(); }));
  Run(1500);  // the game manager re-raises every player's "Weapon" a second after the start
  engine::ContextScope scope(*late.ctx);
  engine::Object* copy = late.copyOf(a);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<DataMultiplayer>()->actualWeapon, 3);
  // The owner's own character never changes its hands through this path.
  engine::ContextScope own(*a.ctx);
  EXPECT_EQ(a.mine()->actualWeapon, 0);
}

TEST_F(PickupProtocolTest, APlayerLeavingFreesWhatItHeldInImportantPools) {
  const std::vector<CourseClient*> players = Players(2);
  CourseClient& a = *players[0];
  CourseClient& b = *players[1];
  {
    engine::ContextScope scope(*b.ctx);
    ObjetoUsable* bell = b.usable(2);
    bell->owner = "P0100";  // in use by a when a leaves
  }
  a.room->LeaveRoom();
  Run(500);
  engine::ContextScope scope(*b.ctx);
  EXPECT_TRUE(b.usable(2)->owner.empty());
}

}  // namespace
}  // namespace cumbre::test
