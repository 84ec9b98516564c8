// The course's gate online: levers pulled by different players complete the mission's steps in
// order on every client, the mission opens the gate everywhere, a player who joins later finds
// the levers on and the gate open, a direction a peer makes up is dropped, and the elevator
// carries a rider whose copy rides along on the other clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BotRoute.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkView.h"
#include "multiplayer/DataMultiplayer.h"
#include "multiplayer/SmoothSyncMovement.h"
#include "tests/support/OnlineCourseRoom.h"
#include "world/Door.h"
#include "world/ManageObjects.h"
#include "world/elevator.h"
#include "world/palanca.h"

namespace cumbre::test {
namespace {

constexpr int kPool = 20;
constexpr int kLeverA = 1;
constexpr int kLeverB = 2;
constexpr int kGate = 3;
constexpr int kElevator = 4;

struct MissionClient : OnlineClient {
  ~MissionClient() { ctx.reset(); }

  std::vector<nlohmann::json> records;

  template <class T>
  T* Get(int idView) const {
    ManageGame* g = game();
    return g && g->mobj ? dynamic_cast<T*>(g->mobj->GetObject(kPool, idView)) : nullptr;
  }
  engine::Object* own() const {
    ManageGame* g = game();
    return g ? g->jugador.get() : nullptr;
  }
  // "what step" of each mission record, in order.
  std::vector<std::string> MissionSteps() const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : records) {
      if (r.value("kind", "") == "mission") {
        out.push_back(r.value("what", "") + " " + r.value("step", ""));
      }
    }
    return out;
  }
};

class MissionsOnlineTest : public OnlineCourseRoom<MissionClient> {
 protected:
  MissionsOnlineTest() : OnlineCourseRoom(23, "scenes/course.json") {}

  MissionClient& Connect(const std::string& nickname) {
    return Join(nickname, [](MissionClient& c) {
      app::RegisterBotTypes();
      c.ctx->journal().SetSink([&c](const nlohmann::json& r) { c.records.push_back(r); });
    });
  }
  void Pull(MissionClient& who, int lever) {
    engine::ContextScope scope(*who.ctx);
    who.Get<palanca>(lever)->Interactuar();
  }
  // The gate's leaf yaw on `c`, read back in [0, 360).
  static float GateYaw(const MissionClient& c) {
    engine::ContextScope scope(*c.ctx);
    return c.Get<Door>(kGate)->door->localEulerAngles().y;
  }
  // Both levers pulled: the first by `a` and `b` in the same frame (the first to reach the room
  // takes it), then the second by `b`.
  void OpenTheGate(MissionClient& a, MissionClient& b) {
    Pull(a, kLeverA);
    Pull(b, kLeverA);
    Run(300);
    Pull(b, kLeverB);
    Run(2000);
  }
  void ExpectGateDone(const MissionClient& c, const std::string& userA, const std::string& userB) {
    SCOPED_TRACE(c.nickname());
    engine::ContextScope scope(*c.ctx);
    EXPECT_EQ(c.MissionSteps(),
              (std::vector<std::string>{"step complete leverA", "step complete leverB",
                                        "mission complete leverB"}));
    EXPECT_TRUE(c.Get<palanca>(kLeverA)->isOn());
    EXPECT_EQ(c.Get<palanca>(kLeverA)->owner, userA);
    EXPECT_EQ(c.Get<palanca>(kLeverB)->owner, userB);
    EXPECT_TRUE(c.Get<Door>(kGate)->isOpen);
    EXPECT_NEAR(GateYaw(c), 270, 0.01f);
  }
};

TEST_F(MissionsOnlineTest, LeversCompleteTheStepsInOrderEverywhereAndTheGateOpensForLateJoiners) {
  MissionClient& a = Connect("A0100");
  MissionClient& b = Connect("B0100");
  LoadCourse(a);
  EXPECT_NEAR(GateYaw(b), 0, 0.01f);
  OpenTheGate(a, b);
  for (MissionClient* c : {&a, &b}) ExpectGateDone(*c, a.nickname(), b.nickname());

  // A second pull of a lever that is on changes nothing anywhere.
  Pull(b, kLeverA);
  Run(300);
  for (MissionClient* c : {&a, &b}) EXPECT_EQ(c->MissionSteps().size(), 3u);

  MissionClient& late = Connect("L0100");
  ASSERT_TRUE(RunUntil([&] { return EveryoneSeesEveryone(); }));
  Run(2000);
  ExpectGateDone(late, a.nickname(), b.nickname());
  // The others' gate stays as it was when the late joiner's own mission opens its copy.
  for (MissionClient* c : {&a, &b}) EXPECT_NEAR(GateYaw(*c), 270, 0.01f);
}

// A peer's direction is taken only as exactly one int of -1, 0 or 1.
TEST_F(MissionsOnlineTest, AMadeUpDirectionIsDroppedOnEveryClient) {
  MissionClient& a = Connect("A0100");
  MissionClient& b = Connect("B0100");
  LoadCourse(a);
  const std::vector<engine::ValueList> bad{{},
                                           {engine::Value(2)},
                                           {engine::Value(-7)},
                                           {engine::Value(1.0f)},
                                           {engine::Value(std::string("1"))},
                                           {engine::Value(1), engine::Value(1)},
                                           {engine::Value(true)}};
  engine::log::Capture log;
  for (const engine::ValueList& datos : bad) {
    engine::ContextScope scope(*b.ctx);
    b.own()->GetComponent<DataMultiplayer>()->PickUpWithData(
        kPool, kGate, engine::net::RpcTarget::AllViaServer, datos);
  }
  Run(1000);
  for (MissionClient* c : {&a, &b}) {
    engine::ContextScope scope(*c->ctx);
    EXPECT_FALSE(c->Get<Door>(kGate)->isOpen);
    EXPECT_NEAR(GateYaw(*c), 0, 0.01f);
  }
  EXPECT_TRUE(
      log.Contains("'Gate': \"PickUpDataRpc\" from 'B0100' without a direction of -1, 0 "
                   "or 1; dropped"));
  // Good ones still swing the gate everywhere: open to +90, then closed.
  for (int direction : {1, 0}) {
    {
      engine::ContextScope scope(*b.ctx);
      b.own()->GetComponent<DataMultiplayer>()->PickUpWithData(
          kPool, kGate, engine::net::RpcTarget::AllViaServer, {engine::Value(direction)});
    }
    Run(2000);
    for (MissionClient* c : {&a, &b}) {
      EXPECT_NEAR(GateYaw(*c), direction ? 90 : 0, 0.01f);
      EXPECT_EQ(c->Get<Door>(kGate)->isOpen, direction != 0);
    }
  }
}

// A rider's board and leave reports parent its copy to the car on the other clients, which then
// follows the positions the rider sends relative to the car.
TEST_F(MissionsOnlineTest, TheElevatorCarriesARiderWhoseCopyRidesAlongEverywhere) {
  MissionClient& a = Connect("A0100");
  MissionClient& b = Connect("B0100");
  LoadCourse(a);
  {
    engine::ContextScope scope(*a.ctx);
    a.own()->transform().SetPosition({0, 0.1f, 95});
  }
  engine::Object* copy = &b.copyOf(a)->object();
  // The copy stops following the stream for 0.4 s from the moment it is attached.
  ASSERT_TRUE(RunUntil([&] { return copy->transform().parent() != nullptr; }));
  EXPECT_FALSE(b.copyOf(a)->transmitirLocalPos);
  Run(300);
  EXPECT_FALSE(b.copyOf(a)->transmitirLocalPos);
  Run(150);
  EXPECT_TRUE(b.copyOf(a)->transmitirLocalPos);
  {
    engine::ContextScope scope(*b.ctx);
    elevator* car = b.Get<elevator>(kElevator);
    EXPECT_EQ(car->Players, std::vector<std::string>{a.nickname()});
    EXPECT_EQ(copy->transform().parent(), &car->transform());
    EXPECT_TRUE(copy->GetComponent<SmoothSyncMovement>()->localPos);
  }
  {
    engine::ContextScope scope(*a.ctx);
    EXPECT_EQ(a.Get<elevator>(kElevator)->Players, std::vector<std::string>{a.nickname()});
    EXPECT_TRUE(a.own()->GetComponent<SmoothSyncMovement>()->localPos);
  }
  Run(9000);  // the car starts 1.5 s after boarding and takes 2.5 s to the top
  float top = 0;
  {
    engine::ContextScope scope(*a.ctx);
    top = a.own()->transform().position().y;
    EXPECT_NEAR(top, 2.5f, 0.1f);
  }
  {
    engine::ContextScope scope(*b.ctx);
    EXPECT_NEAR(b.Get<elevator>(kElevator)->actualTime(), 1, 1e-4f);
    EXPECT_NEAR(copy->transform().position().y, top, 0.15f);
    EXPECT_NEAR(copy->transform().position().z, 95, 0.3f);
    EXPECT_TRUE(b.copyOf(a)->transmitirLocalPos);
  }
  // Off the car onto the platform: the copy is let go and streams world positions again.
  {
    engine::ContextScope scope(*a.ctx);
    a.own()->transform().SetPosition({0, 2.6f, 100});
  }
  Run(600);
  {
    engine::ContextScope scope(*a.ctx);
    EXPECT_FALSE(a.own()->GetComponent<SmoothSyncMovement>()->localPos);
  }
  engine::ContextScope scope(*b.ctx);
  EXPECT_TRUE(b.Get<elevator>(kElevator)->Players.empty());
  EXPECT_EQ(copy->transform().parent(), nullptr);
  EXPECT_FALSE(copy->GetComponent<SmoothSyncMovement>()->localPos);
}

}  // namespace
}  // namespace cumbre::test
