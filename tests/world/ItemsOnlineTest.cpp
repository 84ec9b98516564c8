// Items online: three clients of one room on the in-process service in the items fixture. Every
// client places a pickup at the same place (the room's "R", negative too), the first claim to
// reach the room wins on every client, the others are told who took it (the name shown as
// typed), the release of an item is taken only from its holder, and an important item held by a
// player who leaves goes to the master client unless it was used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "frame/Notice.h"
#include "frame/PlayerReplication.h"
#include "frame/PropertyKeys.h"
#include "tests/support/OnlineCourseRoom.h"
#include "tests/world/ItemsScene.h"

namespace cumbre::test {
namespace {

struct ItemsClient : OnlineClient {
  // The context records while it goes: it goes before the records.
  ~ItemsClient() { ctx.reset(); }
  std::vector<nlohmann::json> records;
  ItemsView view() { return ItemsView{ctx.get(), &records}; }
  ItemPickup* pickup(int idPool, int idView) { return view().pickup(idPool, idView); }
  // Runs `f` as this client.
  template <class F>
  void As(F f) {
    engine::ContextScope scope(*ctx);
    f();
  }
  void Press(int idPool, int idView) {
    As([&] { pickup(idPool, idView)->object().SendMessage("Interactuar"); });
  }
};

class ItemsOnlineTest : public OnlineCourseRoom<ItemsClient> {
 protected:
  ItemsOnlineTest() : OnlineCourseRoom(23, kItemsScene) {}

  void SetUp() override {
    a_ = &Enter("Ana001");
    b_ = &Enter("<b>Bo</b>002");
    c_ = &Enter("Cy003");
    a_->room->SetRoomProperties({{std::string(keys::kRandomVariant), engine::Value(-3)}});
    Run(100);
    LoadCourse(*a_);
  }
  ItemsClient& Enter(const std::string& nickname) {
    return Join(nickname, [](ItemsClient& c) {
      ReadyForItems(*c.ctx);
      c.ctx->journal().SetSink([&c](const nlohmann::json& r) { c.records.push_back(r); });
    });
  }
  std::vector<ItemsClient*> All() const { return {a_, b_, c_}; }
  // B leaves the room; runs until the others have seen it go.
  void BLeaves() {
    b_->room->LeaveRoom();
    ASSERT_TRUE(RunUntil(
        [&] { return a_->room->Players().size() == 2 && c_->room->Players().size() == 2; }));
    Run(300);
  }

  engine::log::Capture log_;
  ItemsClient* a_ = nullptr;
  ItemsClient* b_ = nullptr;
  ItemsClient* c_ = nullptr;
};

TEST_F(ItemsOnlineTest, EveryClientPlacesAPickupAtTheSamePlace) {
  for (ItemsClient* c : All()) {
    SCOPED_TRACE(c->nickname());
    EXPECT_EQ(c->game()->randomIndex, -3);
    // -3 modulo 2 places is 1.
    EXPECT_EQ(c->pickup(kScrapPool, 1)->transform().position(), engine::Vec3(-3, 0.3f, 10));
    EXPECT_EQ(c->pickup(kScrapPool, 2)->transform().position(), engine::Vec3(0, 0.3f, 22));
  }
}

TEST_F(ItemsOnlineTest, TheFirstClaimWinsEverywhereAndTheOthersAreToldWhoTookIt) {
  a_->Press(kScrapPool, 1);
  b_->Press(kScrapPool, 1);
  // In flight: out of the interaction check's reach.
  EXPECT_EQ(b_->pickup(kScrapPool, 1)->object().layer(), 0);
  EXPECT_TRUE(b_->pickup(kScrapPool, 1)->recogiendo);
  Run(500);
  const std::string winner = a_->pickup(kScrapPool, 1)->owner;
  ASSERT_FALSE(winner.empty());
  ItemsClient* won = winner == a_->nickname() ? a_ : b_;
  ItemsClient* lost = won == a_ ? b_ : a_;
  for (ItemsClient* c : All()) {
    SCOPED_TRACE(c->nickname());
    EXPECT_EQ(c->pickup(kScrapPool, 1)->owner, winner);
    EXPECT_FALSE(c->pickup(kScrapPool, 1)->object().activeSelf());
    EXPECT_EQ(c->view().amount(kScrap), c == won ? 1 : 0);
  }
  EXPECT_FALSE(lost->pickup(kScrapPool, 1)->recogiendo);
  EXPECT_EQ(lost->view().slot(kScrap), std::vector<int>{});
  EXPECT_EQ(won->view().slot(kScrap), std::vector<int>{1});
  EXPECT_EQ(c_->view().Messages(), std::vector<std::string>{Notice(winner, "picked up scrap")});
}

TEST_F(ItemsOnlineTest, ANameInANoticeIsShownAsTyped) {
  b_->Press(kScrapPool, 3);
  Run(500);
  const std::string expected = Notice(b_->nickname(), "picked up scrap");
  for (ItemsClient* c : {a_, c_}) {
    SCOPED_TRACE(c->nickname());
    ASSERT_EQ(c->view().Messages(), std::vector<std::string>{expected});
    EXPECT_EQ(expected.find("<b>"), std::string::npos) << expected;
    EXPECT_NE(expected.find(DisplayName(b_->nickname())), std::string::npos);
  }
  EXPECT_EQ(b_->view().amount(kScrap), 1);
}

TEST_F(ItemsOnlineTest, OnlyTheHolderMayReleaseAnItem) {
  b_->Press(kKeyPool, 1);
  Run(500);
  ASSERT_EQ(b_->view().amount(kKey), 1);
  // A, who does not hold it, says it was used.
  a_->As([&] {
    a_->game()->dataMultiplayerMine->LeaveObj(kKeyPool, 1, true, engine::net::RpcTarget::Others);
  });
  Run(500);
  for (ItemsClient* c : {b_, c_}) EXPECT_FALSE(c->pickup(kKeyPool, 1)->wasUsed) << c->nickname();
  EXPECT_TRUE(log_.Contains("for an object the sender does not hold"));
  // Unused, it goes to the master client when B leaves.
  BLeaves();
  EXPECT_EQ(a_->view().amount(kKey), 1);
  for (ItemsClient* c : {a_, c_}) {
    SCOPED_TRACE(c->nickname());
    EXPECT_EQ(c->pickup(kKeyPool, 1)->owner, a_->nickname());
    EXPECT_FALSE(c->pickup(kKeyPool, 1)->object().activeSelf());
  }
}

TEST_F(ItemsOnlineTest, AnImportantItemOnceUsedNeverComesBack) {
  b_->Press(kKeyPool, 1);
  Run(500);
  b_->As([&] { b_->view().inventory()->UsedItem(kKey); });
  Run(500);
  EXPECT_EQ(b_->view().amount(kKey), 0);
  for (ItemsClient* c : All()) EXPECT_TRUE(c->pickup(kKeyPool, 1)->wasUsed) << c->nickname();
  BLeaves();
  for (ItemsClient* c : {a_, c_}) {
    SCOPED_TRACE(c->nickname());
    EXPECT_FALSE(c->pickup(kKeyPool, 1)->object().activeSelf());
    EXPECT_EQ(c->view().amount(kKey), 0);
  }
}

TEST_F(ItemsOnlineTest, AMasterWhoCannotHoldMoreLeavesTheItemInTheWorld) {
  b_->Press(kKeyPool, 1);
  Run(500);
  a_->view().kind(kKey)->max = 0;
  BLeaves();
  for (ItemsClient* c : {a_, c_}) {
    SCOPED_TRACE(c->nickname());
    ItemPickup* key = c->pickup(kKeyPool, 1);
    EXPECT_TRUE(key->object().activeSelf());
    EXPECT_TRUE(key->owner.empty());
    EXPECT_EQ(key->object().layer(), kLayerPickUp);
  }
  EXPECT_EQ(a_->view().amount(kKey), 0);
}

}  // namespace
}  // namespace cumbre::test
