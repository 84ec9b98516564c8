// The turret alone (single-player): taking and leaving the seat on a moving mount, the gun's
// rate, heat and hits, and the aim from a finger drag, on the real scene with the clock stepped
// by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/cam.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "frame/ManageGame.h"
#include "frame/playerHealth.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "tests/train/TurretScene.h"
#include "train/DamageEnemy.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

class TurretTest : public ::testing::Test {
 public:
  static constexpr float kDt = 1.0f / 60;

  TurretTest() : scope_(ctx) {
    ReadyForArena(ctx, watch);
    engine::Screen::Of(ctx).SetSize(1920, 1080);
    engine::SceneManager::Of(ctx).AddToBuildList("Course", kTurretScene);
  }
  ~TurretTest() override { ctx.journal().SetSink({}); }

  void Load() {
    ASSERT_TRUE(engine::SceneManager::Of(ctx).LoadScene("Course"))
        << engine::SceneManager::Of(ctx).lastError();
    Frames(1);
    p = TurretOf(ctx);
    ASSERT_NE(p.turret, nullptr);
    ASSERT_NE(p.gun, nullptr);
    ASSERT_NE(p.aim, nullptr);
    game = ManageGame::mg.get().get();
    player = game->jugador.get();
    ASSERT_NE(player, nullptr);
    damage.Listen();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.Step(kDt);
  }
  void Run(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }
  void Take() {
    p.turret->Interactuar();
    Frames(1);
    ASSERT_TRUE(p.turret->isUseTurret);
  }
  void Fire(bool on) { ManageEvent::Emit(&ManageEvent::ShootTurret, "ShootTurret", on); }

  engine::Context ctx;
  engine::ContextScope scope_;
  MonsterWatch watch;
  DamageWatch damage;
  TurretParts p;
  ManageGame* game = nullptr;
  engine::Object* player = nullptr;
};

TEST_F(TurretTest, TakingSeatsThePlayerOnTheMovingMountAndLeavingGivesTheBodyBack) {
  Load();
  const float height = player->transform().position().y;
  Take();
  EXPECT_FALSE(p.turret->owner.empty());
  EXPECT_FALSE(p.gun->bloqueado);
  EXPECT_TRUE(game->ph->forceDamage);
  EXPECT_FALSE(p.turret->GetComponent<engine::Collider>()->enabled());
  // The mount drives off sideways and turns; the player stays on the seat at its own height.
  for (int i = 1; i <= 60; ++i) {
    p.mount->SetPosition({i * 0.05f, 0, -5 + i * 0.1f});
    p.mount->SetEulerAngles({0, i * 0.5f, 0});
    Frames(1);
    const Vec3 seat = p.turret->posPlayer->position();
    const Vec3 at = player->transform().position();
    ASSERT_NEAR(at.x, seat.x, 1e-3) << "frame " << i;
    ASSERT_NEAR(at.z, seat.z, 1e-3) << "frame " << i;
  }
  EXPECT_NEAR(player->transform().position().y, height, 0.05);
  EXPECT_NEAR(player->transform().eulerAngles().y, 30, 0.5);
  // The leave button: the sequence gives the body back and frees the turret.
  ManageEvent::Emit(&ManageEvent::LeaveTurret, "LeaveTurret");
  Frames(1);
  EXPECT_FALSE(p.turret->isUseTurret);
  EXPECT_TRUE(p.turret->owner.empty());
  EXPECT_TRUE(p.gun->bloqueado);
  EXPECT_TRUE(p.aim->bloqueado);
  EXPECT_FALSE(game->ph->forceDamage);
  EXPECT_TRUE(p.turret->GetComponent<engine::Collider>()->enabled());
  // The fire button no longer reaches the gun.
  Fire(true);
  EXPECT_FALSE(p.gun->disparando);
}

// Death while seated releases the trigger and leaves through the cancel button, from inside
// the death event whose listeners the leave removes.
TEST_F(TurretTest, DyingWhileSeatedReleasesTheTriggerAndLeavesThroughCancel) {
  Load();
  engine::Object* button = ctx.world().CreateObject("Cancel");
  button->AddComponent<engine::RectTransform>();
  auto* cancel = button->AddComponent<engine::Button>();
  cancel->onClick.AddListener([] { ManageEvent::Emit(&ManageEvent::LeaveTurret, "LeaveTurret"); });
  p.turret->cancel = engine::Ref<engine::Button>(cancel);
  int deaths = 0;
  Take();
  Fire(true);
  Frames(10);
  ASSERT_TRUE(p.gun->disparando);
  game->ph->muerto = true;
  ManageEvent::Hub()->PlayerIsDead.AddListener([&deaths] { ++deaths; });
  ManageEvent::Emit(&ManageEvent::PlayerIsDead, "PlayerIsDead");
  Frames(1);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(p.gun->disparando);
  EXPECT_FALSE(p.turret->isUseTurret);
  EXPECT_TRUE(p.turret->owner.empty());
  EXPECT_FALSE(game->ph->forceDamage);
}

// Rows: heating and cooling rates and the recovery heat; overheat comes after 100 / speedHot s
// of firing, and firing resumes (100 - AmountHot) / speedCold s later.
TEST_F(TurretTest, HeldFireOverheatsThenTheGunCoolsDownToItsRecoveryHeat) {
  struct Case {
    float speedHot, speedCold, amountHot;
  };
  Load();
  Take();
  for (const Case c : {Case{2, 1, 40}, Case{10, 4, 60}}) {
    SCOPED_TRACE(c.speedHot);
    p.gun->speedHot = c.speedHot;
    p.gun->speedCold = c.speedCold;
    p.gun->AmountHot = c.amountHot;
    p.gun->hot = 0;
    p.gun->disparos = 0;
    Fire(true);
    const float overheat = 100 / c.speedHot;
    Run(overheat - 0.2f);
    EXPECT_FALSE(p.gun->ishot);
    const int shots = p.gun->disparos;
    // At most one shot per fireRate, and none missed beyond a frame's rounding.
    const float fired = overheat - 0.2f;
    EXPECT_LE(shots, fired / p.gun->fireRate + 1);
    EXPECT_GE(shots, fired / (p.gun->fireRate + kDt));
    Run(0.4f);
    EXPECT_TRUE(p.gun->ishot);
    const int atOverheat = p.gun->disparos;
    // Held on, the hot gun does not fire and cools.
    const float recovery = (100 - c.amountHot) / c.speedCold;
    Run(recovery - 0.5f);
    EXPECT_TRUE(p.gun->ishot);
    EXPECT_EQ(p.gun->disparos, atOverheat);
    EXPECT_GE(p.gun->hot, 0);
    EXPECT_LE(p.gun->hot, shootTurret::kMaxHeat);
    Run(1.0f);
    EXPECT_FALSE(p.gun->ishot);
    Run(0.5f);
    EXPECT_GT(p.gun->disparos, atOverheat);
    Fire(false);
  }
}

TEST_F(TurretTest, HitsOnTheMonsterRaiseItsDamageScaledByColliderAndBoost) {
  Load();
  auto* plate = p.hide->object().GetComponent<DamageEnemy>();
  ASSERT_NE(plate, nullptr);
  plate->modifierDamage = 2;
  engine::Object* boostObject = ctx.world().CreateObject("Boost");
  boostObject->AddComponent<engine::RectTransform>();
  auto* boost = boostObject->AddComponent<engine::Image>();
  boost->SetFillAmount(0.5f);
  p.gun->increaseDamage = engine::Ref<engine::Image>(boost);
  Take();
  Fire(true);
  for (int i = 0; i < 30; ++i) {
    PointAtMonster(p);
    Frames(1);
  }
  Fire(false);
  ASSERT_GT(damage.hits, 0);
  EXPECT_FLOAT_EQ(damage.total, damage.hits * 3 * p.gun->WeaponDamage);
  EXPECT_LE(damage.hits, p.gun->disparos);
}

TEST_F(TurretTest, AManualGunAndALockedGunNeverFire) {
  Load();
  Take();
  p.gun->typeShoot = TypeShoot::Manual;
  Fire(true);
  Run(1);
  p.gun->CheckFire();
  EXPECT_EQ(p.gun->disparos, 0);
  p.gun->typeShoot = TypeShoot::Automatic;
  p.gun->bloqueado = true;
  Run(1);
  p.gun->CheckFire();
  EXPECT_EQ(p.gun->disparos, 0);
}

// A drag on the right half turns the pivot within its limits; the camera, on the pivot's
// mount, looks where the turret aims.
TEST_F(TurretTest, ADragAimsThePivotWithinItsLimitsAndTheCameraFollows) {
  Load();
  EXPECT_FLOAT_EQ(p.aim->sensibilidad, camTurret::kDefaultSensitivity);
  Take();
  auto& input = engine::Input::Of(ctx).UseScripted();
  input.SetPlatform({.isPhone = true, .isTouchScreen = true});
  input.SetScreenSize(1920, 1080);
  engine::Vec2 at{1500, 500};
  input.TouchBegin(3, at);
  Frames(1);
  // Right and down, far enough for both limits.
  for (int i = 0; i < 120; ++i) {
    at += engine::Vec2(8, -4);
    input.TouchMove(3, at);
    Frames(1);
  }
  EXPECT_NEAR(p.aim->angle.y, p.aim->limitUpDownSide.z, 1e-3);
  EXPECT_NEAR(p.aim->angle.x, p.aim->limitUpDownSide.y, 1e-3);
  const Vec3 forward = p.aim->pivot->forward();
  const Vec3 camera = game->jugador->GetComponent<controlador>()->camara->transform().forward();
  EXPECT_NEAR(glm::dot(forward, camera), 1, 1e-3);
  // Up and left: pitch stops at the upward limit, yaw at the other side.
  for (int i = 0; i < 240; ++i) {
    at += engine::Vec2(-8, 4);
    input.TouchMove(3, at);
    Frames(1);
  }
  EXPECT_NEAR(p.aim->angle.y, -p.aim->limitUpDownSide.z, 1e-3);
  EXPECT_NEAR(p.aim->angle.x, -p.aim->limitUpDownSide.x, 1e-3);
  // Death freezes the aim at once, angles kept.
  const Vec3 kept = p.aim->angle;
  game->ph->muerto = true;
  at += engine::Vec2(-8, -4);
  input.TouchMove(3, at);
  Frames(1);
  EXPECT_EQ(p.aim->smoothX, 0);
  EXPECT_EQ(p.aim->angle, kept);
  input.TouchEnd(3);
}

}  // namespace
}  // namespace cumbre::test
