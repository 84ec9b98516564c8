// The train in the course online, several clients through the in-process service: the first
// pull starts the game and the master client drives while the others follow its stream across
// the loop's wrap; the driving passes to the new master client when the master leaves mid-run;
// scrap spent at the station moves every client's levels and a spend from a player who does
// not hold the station is dropped; the monster's strikes drain the train's health everywhere and
// hurt a rider; riders boarding and leaving are seen the same on every client; the track's
// hazard throws a character off the track.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/BotRoute.h"
#include "creatures/VorraxController.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/SplineLocomotive.h"
#include "frame/DataBaseInventory.h"
#include "frame/playerHealth.h"
#include "multiplayer/SmoothSyncMovement.h"
#include "tests/support/OnlineCourseRoom.h"
#include "train/LocomotoraLever.h"
#include "train/LocomotoraUpgrade.h"
#include "train/TrainAttachPassenger.h"
#include "world/Inventario.h"
#include "world/ManageObjects.h"

namespace cumbre::test {
namespace {

constexpr int kPool = 30;
constexpr int kLever = 1;
constexpr int kStation = 2;
constexpr int kPassengers = 3;

struct TrainClient : OnlineClient {
  ~TrainClient() { ctx.reset(); }

  int starts = 0;

  template <class T>
  T* Get(int idView) const {
    ManageGame* g = game();
    return g && g->mobj ? dynamic_cast<T*>(g->mobj->GetObject(kPool, idView)) : nullptr;
  }
  engine::SplineLocomotive* loco() const {
    engine::ContextScope scope(*ctx);
    auto all = ctx->world().FindComponents<engine::SplineLocomotive>();
    return all.empty() ? nullptr : all.front();
  }
  float progress() const { return loco()->progress(); }
  engine::Vec3 trainAt() const { return loco()->Root().position(); }
  engine::Object* own() const {
    ManageGame* g = game();
    return g ? g->jugador.get() : nullptr;
  }
  std::vector<std::string> riders() const {
    engine::ContextScope scope(*ctx);
    return Get<TrainAttachPassenger>(kPassengers)->Players;
  }
  TrainLevel& level(int id) const {
    engine::ContextScope scope(*ctx);
    return *Get<LocomotoraUpgrade>(kStation)->Level(id);
  }
  // The local player holds `n` scrap in one inventory slot.
  void GiveScrap(int n) const {
    engine::ContextScope scope(*ctx);
    ManageGame* g = game();
    Item* scrap = g->dataBaseIv->GetObjFromList(LocomotoraUpgrade::kScrapId);
    scrap->amount = n;
    std::vector<int> views;
    for (int i = 1; i <= n; ++i) views.push_back(100 + i);
    g->iv->diccionario.clear();
    g->iv->diccionario.emplace_back(2, scrap->id, views, nullptr, scrap, nullptr);
  }
};

// The share of the loop from `from` forwards to `to`, within -0.5..0.5.
float Gap(float from, float to) {
  float d = to - from;
  d -= std::round(d);
  return d;
}

class TrainOnlineTest : public OnlineCourseRoom<TrainClient> {
 protected:
  TrainOnlineTest() : OnlineCourseRoom(31, "scenes/course.json") {}

  TrainClient& Connect(const std::string& nickname) {
    return Join(nickname, [](TrainClient&) { app::RegisterBotTypes(); });
  }
  void Ready(std::vector<TrainClient*> clients) {
    LoadCourse(*clients.front());
    for (TrainClient* c : clients) {
      engine::ContextScope scope(*c->ctx);
      c->hub()->StartGame.AddListener([c] { ++c->starts; });
    }
  }
  static void Pull(TrainClient& who) {
    engine::ContextScope scope(*who.ctx);
    who.Get<LocomotoraLever>(kLever)->Interactuar();
  }
  static void Place(TrainClient& who, engine::Vec3 at) {
    engine::ContextScope scope(*who.ctx);
    who.own()->transform().SetPosition(at);
  }
  // Puts `who` on the train's floor.
  static void Board(TrainClient& who, const TrainClient& driver) {
    Place(who, driver.trainAt() + engine::Vec3(0, 0.35f, 0));
  }
  static void Speed(TrainClient& driver, float metresPerSecond) {
    engine::ContextScope scope(*driver.ctx);
    driver.loco()->SetMaxSpeed(metresPerSecond);
    driver.loco()->acceleration = metresPerSecond;
  }
};

TEST_F(TrainOnlineTest, TheFirstPullStartsTheGameAndTheOthersFollowTheDriverAcrossTheWrap) {
  TrainClient& a = Connect("A0100");
  TrainClient& b = Connect("B0100");
  TrainClient& c = Connect("C0100");
  Ready({&a, &b, &c});
  EXPECT_FALSE(a.loco()->RecibirTransmision);
  EXPECT_TRUE(b.loco()->RecibirTransmision);
  EXPECT_TRUE(c.loco()->RecibirTransmision);
  Speed(a, 15);
  Pull(b);
  Run(300);
  for (TrainClient* x : {&a, &b, &c}) {
    SCOPED_TRACE(x->nickname());
    EXPECT_EQ(x->starts, 1);
    EXPECT_TRUE(x->loco()->running());
    engine::ContextScope scope(*x->ctx);
    EXPECT_TRUE(x->Get<LocomotoraLever>(kLever)->owner.empty());
  }
  // Round the loop, across its wrap point and back to the platform: the copies move forwards
  // all the way, close behind the driver, and stop with it.
  float last = b.progress();
  bool wrapped = false;
  float worst = 0;
  for (int frame = 0; frame < 1200 && !(wrapped && !a.loco()->running()); ++frame) {
    Frame();
    const float now = b.progress();
    ASSERT_GE(Gap(last, now), -1e-4f) << "frame " << frame << ": " << last << " -> " << now;
    wrapped = wrapped || now < last - 0.5f;
    last = now;
    worst = std::max(worst, glm::length(b.trainAt() - a.trainAt()));
  }
  EXPECT_TRUE(wrapped);
  EXPECT_FALSE(a.loco()->running());
  EXPECT_EQ(a.loco()->station(), 0);
  // About the distance the driver covers in the copies' smoothing time (15 m/s over 1/5 s).
  EXPECT_LT(worst, 4.5f);
  Run(1500);
  for (TrainClient* x : {&b, &c}) {
    EXPECT_NEAR(std::abs(Gap(x->progress(), a.progress())), 0, 1e-3f) << x->nickname();
  }
  // Later pulls run the lever again but start nothing.
  {
    engine::ContextScope scope(*b.ctx);
    b.game()->startGame = 1;
  }
  Pull(b);
  Run(300);
  EXPECT_TRUE(a.loco()->running());
  EXPECT_EQ(b.starts, 1);
}

TEST_F(TrainOnlineTest, TheDrivingPassesToTheNewMasterWhenTheMasterLeavesMidRun) {
  TrainClient& a = Connect("A0100");
  TrainClient& b = Connect("B0100");
  TrainClient& c = Connect("C0100");
  Ready({&a, &b, &c});
  Speed(a, 6);
  Pull(a);
  Run(3000);
  ASSERT_TRUE(a.loco()->running());
  a.room->LeaveRoom();
  float last = b.progress();
  engine::Vec3 lastAt = b.trainAt();
  int still = 0, longestStill = 0;
  float longestStep = 0;
  for (int frame = 0; frame < 300; ++frame) {
    Frame();
    const float now = b.progress();
    still = Gap(last, now) <= 1e-6f ? still + 1 : 0;
    longestStill = std::max(longestStill, still);
    longestStep = std::max(longestStep, glm::length(b.trainAt() - lastAt));
    last = now;
    lastAt = b.trainAt();
  }
  EXPECT_TRUE(b.room->IsMasterClient());
  EXPECT_FALSE(b.loco()->RecibirTransmision);
  EXPECT_TRUE(c.loco()->RecibirTransmision);
  EXPECT_TRUE(b.loco()->running());
  EXPECT_LE(longestStill, 3);
  // At most 6 m/s over one 10 ms frame, with room for the catch-up of the handover.
  EXPECT_LT(longestStep, 0.15f);
  EXPECT_LT(glm::length(c.trainAt() - b.trainAt()), 2.0f);
}

TEST_F(TrainOnlineTest, ScrapSpentAtTheStationMovesEveryClientsLevelsAndOnlyItsUsersSpendsCount) {
  TrainClient& a = Connect("A0100");
  TrainClient& b = Connect("B0100");
  TrainClient& c = Connect("C0100");
  Ready({&a, &b, &c});
  const float base = a.loco()->MaxSpeed();
  b.GiveScrap(3);
  {
    engine::ContextScope scope(*b.ctx);
    b.Get<LocomotoraUpgrade>(kStation)->Interactuar();
  }
  Run(300);
  for (TrainClient* x : {&a, &b, &c}) {
    engine::ContextScope scope(*x->ctx);
    EXPECT_EQ(x->Get<LocomotoraUpgrade>(kStation)->owner, b.nickname()) << x->nickname();
  }
  {
    engine::ContextScope scope(*b.ctx);
    auto* station = b.Get<LocomotoraUpgrade>(kStation);
    EXPECT_TRUE(station->UIPanel->object().activeSelf());
    station->SetUpdate(2);
    station->SetUpdate(2);
  }
  // A player who does not hold the station tells a spend of its own: dropped everywhere.
  {
    engine::ContextScope scope(*c.ctx);
    c.game()->dataMultiplayerMine->SetIntValue(kPool, kStation, 4,
                                               engine::net::RpcTarget::AllViaServer);
  }
  Run(300);
  for (TrainClient* x : {&a, &b, &c}) {
    SCOPED_TRACE(x->nickname());
    EXPECT_EQ(x->level(2).actualAmount, 2);
    EXPECT_EQ(x->level(4).actualAmount, 0);
    EXPECT_FLOAT_EQ(x->loco()->MaxSpeed(), base + base * (2.0f / 6) / 1.5f);
  }
  {
    engine::ContextScope scope(*b.ctx);
    EXPECT_EQ(b.game()->dataBaseIv->GetObjFromList(LocomotoraUpgrade::kScrapId)->amount, 1);
    b.Get<LocomotoraUpgrade>(kStation)->Close();
  }
  Run(300);
  for (TrainClient* x : {&a, &b, &c}) {
    engine::ContextScope scope(*x->ctx);
    EXPECT_TRUE(x->Get<LocomotoraUpgrade>(kStation)->owner.empty()) << x->nickname();
  }
}

TEST_F(TrainOnlineTest, RidersAreSeenTheSameEverywhereAndTheMonstersStrikesHurtOnlyThem) {
  TrainClient& a = Connect("A0100");
  TrainClient& b = Connect("B0100");
  TrainClient& c = Connect("C0100");
  Ready({&a, &b, &c});
  Board(b, a);
  Run(600);
  engine::Object* copyOnA = &a.copyOf(b)->object();
  for (TrainClient* x : {&a, &b, &c}) {
    EXPECT_EQ(x->riders(), std::vector<std::string>{b.nickname()}) << x->nickname();
  }
  EXPECT_EQ(copyOnA->transform().parent(), &a.loco()->Root());
  EXPECT_EQ(c.copyOf(b)->object().transform().parent(), &c.loco()->Root());
  {
    engine::ContextScope scope(*b.ctx);
    EXPECT_TRUE(b.game()->ph->isOnTrain);
    EXPECT_TRUE(b.own()->GetComponent<SmoothSyncMovement>()->localPos);
  }
  // The train runs with its rider: the copies ride along.
  Speed(a, 4);
  Pull(b);
  Run(3000);
  // Each client shows its own train; on each, the rider stands at the same place on it.
  const engine::Vec3 onB = b.loco()->Root().InverseTransformPoint(b.own()->transform().position());
  EXPECT_LT(glm::length(copyOnA->transform().localPosition() - onB), 0.3f);
  EXPECT_EQ(a.riders(), std::vector<std::string>{b.nickname()});
  // The monster strikes the train: every client's health drops by a fifth (no armour), and only
  // the rider is hurt.
  {
    engine::ContextScope scope(*a.ctx);
    auto* monster = a.ctx->world().FindComponents<VorraxController>().front();
    monster->pv->Rpc(VorraxController::kAttackTrainRpc, engine::net::RpcTarget::AllViaServer);
  }
  Run(300);
  for (TrainClient* x : {&a, &b, &c}) {
    SCOPED_TRACE(x->nickname());
    EXPECT_NEAR(x->level(1).fill(), 0.8f, 1e-4f);
    engine::ContextScope scope(*x->ctx);
    EXPECT_EQ(x->game()->ph->heridas > 0, x == &b);
  }
  // Off the train: let go everywhere.
  Pull(a);
  Run(2000);
  Place(b, {14, 0.1f, 100});
  Run(1500);
  for (TrainClient* x : {&a, &b, &c}) {
    EXPECT_TRUE(x->riders().empty()) << x->nickname();
  }
  EXPECT_EQ(copyOnA->transform().parent(), nullptr);
  engine::ContextScope scope(*b.ctx);
  EXPECT_FALSE(b.game()->ph->isOnTrain);
}

TEST_F(TrainOnlineTest, TheTracksHazardThrowsACharacterOffTheTrack) {
  TrainClient& a = Connect("A0100");
  Ready({&a});
  Place(a, {20.6f, 0.1f, 109});
  Run(200);
  Run(1000);
  engine::ContextScope scope(*a.ctx);
  EXPECT_GT(a.own()->transform().position().x, 21.6f);
}

}  // namespace
}  // namespace cumbre::test
