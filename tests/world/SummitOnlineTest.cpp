// The end of the course online, three clients through the in-process service: a player who uses
// the summit flies off on its jetpack on every other client along the same path, and the first
// player to hold out at the endurance point ends the race on every client at once, once.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/BotRoute.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "frame/ManageEvent.h"
#include "player/JetPack.h"
#include "player/bed.h"
#include "player/controlador.h"
#include "tests/support/OnlineCourseRoom.h"
#include "world/ManageObjects.h"
#include "world/Resistir.h"
#include "world/Summit.h"

namespace cumbre::test {
namespace {

constexpr int kSummitPool = 40;
constexpr int kSummitPost = 1;
constexpr int kEndurance = 2;
// Inside the endurance point's zone, on the top terrace.
constexpr engine::Vec3 kInTheEndZone{0, 6.1f, 170};

struct SummitClient : OnlineClient {
  ~SummitClient() { ctx.reset(); }

  int finishes = 0;

  template <class T>
  T* Get(int idView) const {
    ManageGame* g = game();
    return g && g->mobj ? dynamic_cast<T*>(g->mobj->GetObject(kSummitPool, idView)) : nullptr;
  }
  engine::Object* own() const {
    ManageGame* g = game();
    return g ? g->jugador.get() : nullptr;
  }
};

class SummitOnlineTest : public OnlineCourseRoom<SummitClient> {
 protected:
  SummitOnlineTest() : OnlineCourseRoom(41, "scenes/course.json") {}

  SummitClient& Connect(const std::string& nickname) {
    return Join(nickname, [](SummitClient&) { app::RegisterBotTypes(); });
  }
  // Three players on the course, each counting the finishes its hub raises.
  std::vector<SummitClient*> ThreeOnTheCourse() {
    std::vector<SummitClient*> all{&Connect("Ana123"), &Connect("Bruno456"), &Connect("Cora789")};
    LoadCourse(*all[0]);
    for (SummitClient* c : all) {
      c->hub()->FinishGame.AddListener([c] { ++c->finishes; });
    }
    return all;
  }
  // The player's character stepped into the end zone, where its client starts holding out.
  static void IntoTheEndZone(SummitClient& who) {
    engine::ContextScope scope(*who.ctx);
    who.own()->GetComponent<engine::Rigidbody>()->SetPosition(kInTheEndZone);
  }
  static Resistir* Endurance(const SummitClient& c) { return c.Get<Resistir>(kEndurance); }
};

struct FlightCase {
  const char* name;
  float tiempo;
};

class SummitFlightTest : public SummitOnlineTest,
                         public ::testing::WithParamInterface<FlightCase> {};

// The user's own character stays; on each other client its copy stops following the stream
// (position and rotation) and flies 70 units up, frame for frame the same on both, and stays there.
TEST_P(SummitFlightTest, TheUserFliesOffOnEveryOtherClientAlongTheSamePath) {
  const std::vector<SummitClient*> all = ThreeOnTheCourse();
  SummitClient& a = *all[0];
  const std::vector<SummitClient*> others{all[1], all[2]};
  std::map<SummitClient*, engine::Vec3> from;
  for (SummitClient* c : others) {
    controlador* copy = c->copyOf(a);
    ASSERT_NE(copy, nullptr);
    copy->GetComponent<JetPack>()->tiempo = GetParam().tiempo;
    from[c] = copy->transform().position();
  }
  const engine::Vec3 ownStart = a.own()->transform().position();
  {
    engine::ContextScope scope(*a.ctx);
    a.Get<Summit>(kSummitPost)->Interactuar();
  }
  std::map<SummitClient*, std::vector<float>> path;
  for (int frame = 0; frame < 500; ++frame) {
    Frame();
    for (SummitClient* c : others) path[c].push_back(c->copyOf(a)->transform().position().y);
  }
  ASSERT_EQ(path[others[0]].size(), path[others[1]].size());
  for (size_t i = 0; i < path[others[0]].size(); ++i) {
    EXPECT_NEAR(path[others[0]][i] - from[others[0]].y, path[others[1]][i] - from[others[1]].y,
                1e-3f)
        << "frame " << i;
  }
  for (SummitClient* c : others) {
    SCOPED_TRACE(c->nickname());
    const controlador* copy = c->copyOf(a);
    EXPECT_FALSE(copy->transmitirRot);
    EXPECT_FALSE(copy->transmitirPos);
    EXPECT_NEAR(copy->transform().position().y, from[c].y + JetPack::kRise, 1e-3f);
    EXPECT_TRUE(copy->transform().Find("JetPack")->object().activeSelf());
  }
  // An instant flight goes from the start to the top between two frames.
  if (GetParam().tiempo <= 0) {
    for (SummitClient* c : others) {
      for (const float y : path[c]) {
        const float risen = y - from[c].y;
        EXPECT_TRUE(std::abs(risen) < 0.05f || std::abs(risen - JetPack::kRise) < 1e-3f) << risen;
      }
    }
  }
  // Nobody flies on the user's own client.
  EXPECT_NEAR(a.own()->transform().position().y, ownStart.y, 0.05f);
  EXPECT_NEAR(all[1]->copyOf(*all[2])->transform().position().y, ownStart.y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Summit, SummitFlightTest,
                         ::testing::Values(FlightCase{"OverFourSeconds", 4},
                                           FlightCase{"Instant", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each player bounces on its own client: the copies carry no bed.
TEST_F(SummitOnlineTest, OnlyTheOwnersCharacterKeepsItsBed) {
  const std::vector<SummitClient*> all = ThreeOnTheCourse();
  for (SummitClient* c : all) {
    EXPECT_NE(c->own()->GetComponent<bed>(), nullptr) << c->nickname();
    for (SummitClient* owner : all) {
      if (owner == c) continue;
      EXPECT_EQ(c->copyOf(*owner)->GetComponent<bed>(), nullptr);
    }
  }
}

struct EnduranceCase {
  const char* name;
  std::vector<int> holders;  // who steps into the end zone, in the same frame
};

class EnduranceTest : public SummitOnlineTest,
                      public ::testing::WithParamInterface<EnduranceCase> {};

// Holding out fills the holder's bar; the first claim to reach the room ends the race on every
// client at once, once, for the same player everywhere; nothing more follows.
TEST_P(EnduranceTest, TheFirstToHoldOutEndsTheRaceOnceOnEveryClient) {
  const std::vector<SummitClient*> all = ThreeOnTheCourse();
  for (int i : GetParam().holders) IntoTheEndZone(*all[i]);
  SummitClient& first = *all[GetParam().holders[0]];
  Run(2500);
  {
    engine::ContextScope scope(*first.ctx);
    const float fill = Endurance(first)->bar->fillAmount();
    EXPECT_GT(fill, 0.3f);
    EXPECT_LT(fill, 0.7f);
  }
  for (SummitClient* c : all) EXPECT_EQ(c->finishes, 0);
  ASSERT_TRUE(RunUntil([&] { return first.finishes > 0; }, 4000));
  Run(500);
  const std::string winner = Endurance(*all[0])->owner;
  EXPECT_FALSE(winner.empty());
  for (SummitClient* c : all) {
    SCOPED_TRACE(c->nickname());
    EXPECT_EQ(c->finishes, 1);
    EXPECT_TRUE(Endurance(*c)->finished());
    EXPECT_EQ(Endurance(*c)->owner, winner);
  }
  {
    engine::ContextScope scope(*first.ctx);
    EXPECT_FLOAT_EQ(Endurance(first)->bar->fillAmount(), 1);
  }
  // Holding out again fills the bar again and ends nothing more.
  for (SummitClient* c : all) {
    engine::ContextScope scope(*c->ctx);
    Endurance(*c)->Resistiendo();
  }
  Run(7000);
  for (SummitClient* c : all) EXPECT_EQ(c->finishes, 1);
}

INSTANTIATE_TEST_SUITE_P(Summit, EnduranceTest,
                         ::testing::Values(EnduranceCase{"OnePlayer", {1}},
                                           EnduranceCase{"TwoPlayersAtOnce", {2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

class EnduranceAloneTest : public SummitOnlineTest, public ::testing::WithParamInterface<int> {};

// With another player in the room the claim goes round the room; alone in it, the point is
// taken on the spot, without a call.
TEST_P(EnduranceAloneTest, AloneInTheRoomTheEndurancePointFinishesAtOnce) {
  const int players = GetParam();
  SummitClient& a = Connect("Ana123");
  if (players == 2) Connect("Bruno456");
  LoadCourse(a);
  a.hub()->FinishGame.AddListener([&a] { ++a.finishes; });
  {
    engine::ContextScope scope(*a.ctx);
    Resistir* point = Endurance(a);
    point->timeToResist = 0;
    point->Resistiendo();
    EXPECT_EQ(point->finished(), players == 1);
  }
  Run(200);
  EXPECT_EQ(a.finishes, 1);
  EXPECT_TRUE(Endurance(a)->finished());
}

INSTANTIATE_TEST_SUITE_P(Summit, EnduranceAloneTest, ::testing::Values(1, 2),
                         [](const auto& info) { return std::to_string(info.param) + "Players"; });

}  // namespace
}  // namespace cumbre::test
