// The player's health with three clients of one room on the in-process service: a strike hurts
// only the client whose hub raises it (the monster's deciding client raises it for its own
// player), so every player's wounds are exactly what that player took; a death and a revival
// reach the other clients through the character's replication and hurt nobody else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "frame/ControlRising.h"
#include "frame/ManageEvent.h"
#include "frame/playerHealth.h"
#include "tests/multiplayer/OnlineCourse.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

class HealthOnlineTest : public OnlineCourse {
 protected:
  void SetUp() override {
    clients_ = {&Connect("Ana123"), &Connect("Bruno456"), &Connect("Carla789")};
    LoadCourse(*clients_[0]);
    for (CourseClient* c : clients_) health_.push_back(AddHealth(*c));
    Run(100);
  }

  static playerHealth* AddHealth(CourseClient& c) {
    engine::ContextScope scope(*c.ctx);
    playerHealth* health = nullptr;
    {
      engine::World::Construction construction(c.ctx->world());
      health = c.ctx->world().CreateObject("Health")->AddComponent<playerHealth>();
      health->PackPointId = "rising";
    }
    c.game()->ph = health;
    return health;
  }
  // Strikes on client `i`'s own player, as the monster there raises them.
  void Strike(size_t i, const std::vector<float>& damages) {
    engine::ContextScope scope(*clients_[i]->ctx);
    for (float damage : damages) {
      ManageEvent::Emit(&ManageEvent::AttackPlayer, "AttackPlayer", damage, Vec3(0, 0, 1));
    }
  }
  float Wounds(size_t i) const { return health_[i]->heridas; }
  float Dureza(size_t i) const { return health_[i]->dureza; }
  int DeadSeen(size_t i) const {
    return static_cast<int>(clients_[i]->Journaled("player", "dead seen", "object").size());
  }

  std::vector<CourseClient*> clients_;
  std::vector<playerHealth*> health_;
};

TEST_F(HealthOnlineTest, EveryPlayersWoundsAreExactlyWhatThatPlayerTook) {
  Strike(0, {10, 15});
  Strike(1, {30, 12.5f});
  Run(500);
  EXPECT_FLOAT_EQ(Wounds(0), Dureza(0) * 25);
  EXPECT_FLOAT_EQ(Wounds(1), Dureza(1) * 42.5f);
  EXPECT_EQ(Wounds(2), 0);
  for (size_t i = 0; i < clients_.size(); ++i) EXPECT_EQ(DeadSeen(i), 0);
}

TEST_F(HealthOnlineTest, ADeathAndARevivalReachTheOthersAndHurtNobodyElse) {
  Strike(0, {20});
  Strike(1, {100});
  ASSERT_TRUE(health_[1]->muerto);
  Run(300);
  EXPECT_EQ(DeadSeen(0), 1);
  EXPECT_EQ(DeadSeen(2), 1);
  EXPECT_EQ(DeadSeen(1), 0);
  EXPECT_FALSE(health_[0]->muerto);
  EXPECT_FALSE(health_[2]->muerto);
  EXPECT_FLOAT_EQ(Wounds(0), Dureza(0) * 20);
  EXPECT_EQ(Wounds(2), 0);

  Vec3 point;
  {
    engine::ContextScope scope(*clients_[1]->ctx);
    ManageGame* game = clients_[1]->game();
    const RisingPoint* place = game->cr->GetPointByID("rising", game->ourPointId);
    ASSERT_NE(place, nullptr);
    point = place->point ? place->point->position() : place->transform().position();
    health_[1]->CheckRevive();
  }
  Run(5000);
  EXPECT_FALSE(health_[1]->muerto);
  EXPECT_EQ(Wounds(1), 0);
  // The getting-up animation carries the body forward from the point, along +Z.
  Vec3 at;
  {
    engine::ContextScope scope(*clients_[1]->ctx);
    at = clients_[1]->own()->transform().position();
    EXPECT_NEAR(at.x, point.x, 0.1f);
  }
  for (size_t i : {0u, 2u}) {
    SCOPED_TRACE(clients_[i]->nickname());
    engine::ContextScope scope(*clients_[i]->ctx);
    engine::Object* copy = clients_[i]->copyOf(*clients_[1]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<engine::Animator>()->GetInt("accion"), 0);
    EXPECT_NEAR(glm::length(copy->transform().position() - at), 0, 0.2f);
  }
}

}  // namespace
}  // namespace cumbre::test
