// The course's turret online: two clients of a room on the in-process service. Ana's bot pulls
// the train's lever, takes the turret, aims it at the monster inside the loop and fires until its
// shots hit; Bruno's copy of the gun fires with it, but only Ana's own gun tells the monster of a
// hit, so both copies of the monster lose the same life, each hit counted once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/BotDriver.h"
#include "app/BotRoute.h"
#include "app/Runner.h"
#include "creatures/VorraxController.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "frame/ManageEvent.h"
#include "tests/support/OnlineCourseRoom.h"
#include "train/shootTurret.h"

namespace cumbre::test {
namespace {

struct GunnerClient : OnlineClient {
  int hits = 0;
  float damage = 0;

  engine::ScriptedInput& script() const {
    return *dynamic_cast<engine::ScriptedInput*>(engine::Input::Of(*ctx).source());
  }
  // The named object's component of type T, read in this client's world.
  template <class T>
  const T& Of(const std::string& name) const {
    engine::ContextScope scope(*ctx);
    return *ctx->world().Find(name)->GetComponent<T>();
  }
  const VorraxController& monster() const { return Of<VorraxController>("TurretMonster"); }
  // The monster's life spent on this client, with what waits to be sent.
  float Spent() const { return monster().fullLife - monster().actualLife; }
};

class CourseTurretOnlineTest : public OnlineCourseRoom<GunnerClient> {
 protected:
  CourseTurretOnlineTest() : OnlineCourseRoom(41, "scenes/course.json") {}

  // A player on a phone of the headless run's screen, whose hub's monster hits are counted.
  GunnerClient& Player(const std::string& nickname) {
    GunnerClient& c = Join(nickname, [](GunnerClient&) { app::RegisterBotTypes(); });
    engine::ContextScope scope(*c.ctx);
    c.script().SetScreenSize(app::kScreenWidth, app::kScreenHeight);
    engine::Screen::Of(*c.ctx).SetSize(app::kScreenWidth, app::kScreenHeight);
    engine::EventSystem::Of(*c.ctx);
    return c;
  }
  static void CountHits(GunnerClient& c) {
    engine::ContextScope scope(*c.ctx);
    ManageEvent::Hub()->SetDamageEnemy.AddListener([&c](float d) {
      ++c.hits;
      c.damage += d;
    });
  }

  // `c`'s bot plays the route's train stretch from the boarding point to the turret, from where
  // the stretch before it ends.
  void PlayTurretStretch(GunnerClient& c, float seconds) {
    engine::ContextScope scope(*c.ctx);
    app::BotRoute* route = app::FindRoute(*c.ctx);
    ASSERT_NE(route, nullptr);
    std::vector<app::BotWaypoint> all = route->waypoints;
    size_t first = 0;
    while (first < all.size() && all[first].point->object().name() != "LocomotiveBoard") ++first;
    size_t last = first;
    while (last < all.size() && all[last].action != app::BotAction::Turret) ++last;
    ASSERT_LT(last, all.size());
    c.game()->jugador->transform().SetPosition(all[first - 1].point->position());
    route->waypoints.assign(all.begin() + first, all.begin() + last + 1);
    bot = std::make_unique<app::BotDriver>(*c.ctx, c.script(), *route);
    for (float t = 0; t < seconds && !bot->finished(); t += kFrameMs / 1000.0f) Step(c);
    Run(1000);
  }
  void Step(GunnerClient& c) {
    {
      engine::ContextScope scope(*c.ctx);
      bot->BeforeFrame();
    }
    Frame();
    engine::ContextScope scope(*c.ctx);
    bot->AfterFrame();
  }

  std::unique_ptr<app::BotDriver> bot;
};

TEST_F(CourseTurretOnlineTest, TheGunnersHitsReachTheMonsterOnceOnEveryClient) {
  GunnerClient& ana = Player("Ana123");
  GunnerClient& bruno = Player("Bruno456");
  LoadCourse(ana);
  CountHits(ana);
  CountHits(bruno);
  ASSERT_NO_FATAL_FAILURE(PlayTurretStretch(ana, 20));
  EXPECT_TRUE(bot->finished());
  // Bruno's copy of the gun fired with Ana's...
  EXPECT_GT(bruno.Of<shootTurret>("Gun").disparos, 0);
  // ...but only Ana's told the monster, whose copies lost the same life, once per hit.
  EXPECT_GE(ana.hits, app::BotDriver::kTurretHits);
  EXPECT_EQ(bruno.hits, 0);
  EXPECT_GT(ana.Spent(), 0);
  EXPECT_FLOAT_EQ(ana.Spent() + ana.monster().actualDamage, ana.damage);
  EXPECT_FLOAT_EQ(bruno.Spent(), ana.Spent());
}

}  // namespace
}  // namespace cumbre::test
