// The demo course as `cumbre` plays it: the scene file loads whole, and the bot, feeding touches
// through the client's input, walks its route, vaults both obstacles, lands, and claims the flag
// and the bell with the pick-up button. Each case plays one stretch of the route from where that
// stretch begins, so a few seconds of game time do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/BotDriver.h"
#include "app/BotRoute.h"
#include "app/Runner.h"
#include "audio/SetVolume.h"
#include "camera/OrbitRig.h"
#include "creatures/VorraxController.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/SplineLocomotive.h"
#include "engine/ui/Image.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/playerHealth.h"
#include "player/myJoystick.h"
#include "train/LocomotoraUpgrade.h"
#include "train/ManageTurret.h"
#include "train/TrainAttachPassenger.h"
#include "world/Inventario.h"
#include "world/obstaculo.h"

namespace cumbre::app {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr const char* kCourse = "scenes/course.json";

class CourseTest : public ::testing::Test {
 protected:
  // `seed` seeds the client's random source, which picks where the room's items lie.
  explicit CourseTest(uint64_t seed = 1) : ctx("client", seed), scope_(ctx) {
    RegisterTypes();
    ctx.journal().SetSink([this](const nlohmann::json& record) { records.push_back(record); });
  }

  void Load() {
    input = PrepareClient(ctx, CUMBRE_SOURCE_DIR);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(LoadSceneFile(ctx, std::string(CUMBRE_SOURCE_DIR) + "/" + kCourse));
    route = FindRoute(ctx);
    ASSERT_NE(route, nullptr);
    ManageGame* game = ManageGame::mg.get().get();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->jugador);
    character = game->jugador.get();
  }

  // Keeps the route's waypoints [first, last] and puts the character where the last one before
  // `first` stands that is not an object to claim (which stands above the ground); the start
  // point for the first.
  // The place in the route of the waypoint whose point is named so (past the end when none is).
  size_t IndexOf(const std::string& name) const {
    size_t i = 0;
    while (i < route->waypoints.size() && route->waypoints[i].point->object().name() != name) ++i;
    return i;
  }

  void PlayStretch(size_t first, size_t last) {
    std::vector<BotWaypoint> all = route->waypoints;
    ASSERT_LT(last, all.size());
    size_t from = first;
    while (from > 0 && all[from - 1].action == BotAction::PickUp) --from;
    if (from > 0) character->transform().SetPosition(all[from - 1].point->position());
    route->waypoints.assign(all.begin() + first, all.begin() + last + 1);
    bot = std::make_unique<BotDriver>(ctx, *input, *route);
  }

  // Steps until the bot finishes its stretch or the time is up, then one more second, for what
  // its last moves set going to end.
  void Play(float seconds) {
    for (float t = 0; t < seconds && !bot->finished(); t += kDt) Frame();
    for (int i = 0; i < 60; ++i) Frame();
  }
  void Frame() {
    bot->BeforeFrame();
    ctx.Step(kDt);
    bot->AfterFrame();
  }

  std::vector<nlohmann::json> Records(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    for (const auto& r : records) {
      if (r.value("kind", "") == kind) found.push_back(r);
    }
    return found;
  }
  void ExpectNoWarnings() const {
    for (const auto& entry : log.entries()) {
      EXPECT_LT(entry.level, engine::log::Level::Warn) << entry.text;
    }
  }
  bool EnteredState(const std::string& state) const {
    for (const auto& r : Records("animator state")) {
      if (r.value("state", "") == state) return true;
    }
    return false;
  }

  // Declared before the client, which records into them until it is gone.
  engine::log::Capture log;
  std::vector<nlohmann::json> records;
  engine::Context ctx;
  engine::ContextScope scope_;
  engine::ScriptedInput* input = nullptr;
  BotRoute* route = nullptr;
  engine::Object* character = nullptr;
  std::unique_ptr<BotDriver> bot;
};

TEST_F(CourseTest, SceneLoadsWithTheCharacterTheRouteAndTwoObstacles) {
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_TRUE(route->drive);
  for (const BotWaypoint& waypoint : route->waypoints) EXPECT_TRUE(waypoint.point);
  EXPECT_EQ(ctx.world().FindComponents<obstaculo>().size(), 2u);
  EXPECT_EQ(character->transform().position(), engine::Vec3(0, 0, 0));
  ctx.Step(kDt);
  ExpectNoWarnings();
}

struct Stretch {
  const char* name;
  size_t first;
  size_t last;
  float seconds;
  const char* vaulted;  // the obstacle the stretch vaults, or ""
  const char* state;    // an animator state the stretch enters, or ""
  bool lands;           // a jump comes down
  const char* claimed;  // the object the stretch claims with the pick-up button, or ""
};

class CourseStretchTest : public CourseTest, public ::testing::WithParamInterface<Stretch> {};

TEST_P(CourseStretchTest, BotReachesEveryWaypoint) {
  const Stretch& stretch = GetParam();
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(stretch.first, stretch.last));
  Play(stretch.seconds);

  EXPECT_TRUE(bot->finished());
  EXPECT_EQ(bot->reached(), static_cast<int>(stretch.last - stretch.first + 1));
  // On the ground of the last waypoint: up the steps, down the ramp, back from a jump (an object
  // to claim stands above the ground).
  if (!*stretch.claimed) {
    EXPECT_NEAR(character->transform().position().y, route->waypoints.back().point->position().y,
                0.1f);
  }
  if (*stretch.vaulted) {
    const auto vaults = Records("vault");
    ASSERT_FALSE(vaults.empty());
    EXPECT_EQ(vaults.front().value("obstacle", ""), stretch.vaulted);
    EXPECT_TRUE(EnteredState("SaltarObstaculo"));
  }
  EXPECT_EQ(!Records("landing").empty(), stretch.lands);
  if (*stretch.state) {
    EXPECT_TRUE(EnteredState(stretch.state)) << stretch.state;
  }
  // A press of the button the interaction check showed, taken by the object once.
  const auto claims = Records("world");
  ASSERT_EQ(claims.size(), *stretch.claimed ? 1u : 0u);
  if (*stretch.claimed) {
    EXPECT_EQ(claims[0].value("what", ""), "object used");
    EXPECT_EQ(claims[0].value("object", ""), stretch.claimed);
  }
  ExpectNoWarnings();
}

INSTANTIATE_TEST_SUITE_P(
    Course, CourseStretchTest,
    ::testing::Values(Stretch{"FirstVault", 0, 2, 6, "obstacle1", "", false, ""},
                      Stretch{"ClaimTheFlag", 3, 3, 4, "", "", false, "Flag"},
                      Stretch{"CrouchThenSteps", 4, 5, 6, "", "CaminarAgachado", false, ""},
                      Stretch{"RunDownTheRamp", 6, 7, 4, "", "Correr", false, ""},
                      Stretch{"VaultAfterRunThenJump", 8, 10, 6, "obstacle2", "Saltar", true, ""},
                      Stretch{"RingTheBell", 11, 11, 4, "", "", false, "Bell"},
                      Stretch{"LetGoThenClimbTheLedgeWall", 12, 16, 16, "", "SubirCornisa", true,
                              ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A seed of the client's random source, and the placement of the scraps it draws.
struct ScrapPlacement {
  const char* name;
  uint64_t seed;
  int randomIndex;
};

class CourseScrapTest : public CourseTest, public ::testing::WithParamInterface<ScrapPlacement> {
 protected:
  CourseScrapTest() : CourseTest(GetParam().seed) {}
};

// The stretch after the elevator's, from where the bot lands, with the scraps at either of their
// places: three scrap pickups taken with the pick-up button into one inventory slot, a platform
// that drops under the character and comes back, and a boulder that rolls down its own lane
// beside the bot.
TEST_P(CourseScrapTest, ScrapIntoTheInventoryPastTheFallingPlatformAndTheBoulder) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(ManageGame::mg.get()->randomIndex, GetParam().randomIndex);
  ASSERT_NO_FATAL_FAILURE(PlayStretch(IndexOf("ItemsWP0"), IndexOf("ItemsWP4")));
  float nearest = 1e9f;
  for (float t = 0; t < 20 && !bot->finished(); t += kDt) {
    Frame();
    const auto* boulder = ctx.world().Find("Boulder");
    nearest = std::min(
        nearest, glm::distance(boulder->transform().position(), character->transform().position()));
  }
  Play(2);
  EXPECT_TRUE(bot->finished());
  EXPECT_EQ(bot->reached(), static_cast<int>(route->waypoints.size()));
  std::vector<int> amounts;
  for (const auto& r : Records("item")) amounts.push_back(r.value("amount", -1));
  EXPECT_EQ(amounts, (std::vector<int>{1, 2, 3}));
  ManageGame* game = ManageGame::mg.get().get();
  ASSERT_EQ(game->iv->diccionario.size(), 1u);
  EXPECT_EQ(game->iv->diccionario[0].lista, (std::vector<int>{1, 2, 3}));
  std::vector<std::string> hazards;
  for (const auto& r : Records("hazard")) hazards.push_back(r.value("what", ""));
  EXPECT_EQ(hazards, (std::vector<std::string>{"platform drop", "rolling start", "rolling end",
                                               "platform back"}));
  EXPECT_GT(nearest, 2.0f);
  ExpectNoWarnings();
}

INSTANTIATE_TEST_SUITE_P(Course, CourseScrapTest,
                         ::testing::Values(ScrapPlacement{"FirstPlaces", 1, 0},
                                           ScrapPlacement{"SecondPlaces", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The train's stretch, after the scrap's: over the wall by the ramps, onto the train at its
// platform, the cab lever pulled with the pick-up button (which starts the game), a lap of the
// loop ridden back to the platform, and the three scrap spent on the speed level at the upgrade
// station's panel.
TEST_F(CourseTest, TheBotPullsTheTrainsLeverRidesALapAndSpendsItsScrapOnSpeed) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(IndexOf("Scrap1"), IndexOf("SummitWP0") - 1));
  int starts = 0;
  ManageEvent::Hub()->StartGame.AddListener([&] { ++starts; });
  Play(80);
  EXPECT_TRUE(bot->finished());
  EXPECT_EQ(bot->reached(), static_cast<int>(route->waypoints.size()));
  EXPECT_EQ(starts, 1);
  // The chasing enemy's strikes on the train come in between, and the train holds.
  std::vector<std::string> train;
  for (const auto& r : Records("train")) {
    const std::string what = r.value("what", "");
    if (what == "train struck") {
      EXPECT_GT(r.value("health", 0.0f), 0.5f);
    } else {
      train.push_back(what);
    }
  }
  EXPECT_EQ(train, (std::vector<std::string>{"rider on", "lever pulled", "station open",
                                             "scrap spent", "level up", "scrap spent", "level up",
                                             "scrap spent", "level up"}));
  bool rode = false;
  for (const auto& r : Records("bot")) rode = rode || r.value("what", "") == "ride over";
  EXPECT_TRUE(rode);
  ManageGame* game = ManageGame::mg.get().get();
  EXPECT_EQ(game->iv->diccionario.size(), 0u);
  EXPECT_FLOAT_EQ(game->locomotora->baseLocomotive->MaxSpeed(), 6 + 6 * 0.5f / 1.5f);
  EXPECT_FALSE(game->locomotora->UIPanel->object().activeSelf());
  EXPECT_TRUE(game->locomotora->owner.empty());
  ExpectNoWarnings();
}

// The end of the course, from the train's platform: back over the wall by the ramps, two beds
// that bounce the bot up the terraces, the summit used with the pick-up button (its panel shows
// the minutes as the bot reaches the top), and the endurance point held, dancing, until its bar
// is full, which ends the race once.
TEST_F(CourseTest, TheBotBouncesUpTheBedsTakesTheSummitAndHoldsOutToTheFinish) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(IndexOf("SummitWP1"), route->waypoints.size() - 1));
  int finishes = 0;
  ManageEvent::Hub()->FinishGame.AddListener([&] { ++finishes; });
  Play(60);
  EXPECT_TRUE(bot->finished());
  EXPECT_EQ(bot->reached(), static_cast<int>(route->waypoints.size()));
  std::vector<std::string> beds;
  for (const auto& r : Records("bed")) beds.push_back(r.value("surface", ""));
  EXPECT_EQ(beds, (std::vector<std::string>{"Bed1", "Bed2"}));
  bool pressed = false;
  for (const auto& r : Records("bot")) {
    pressed = pressed || (r.value("what", "") == "pickup" && r.value("object", "") == "SummitPost");
  }
  EXPECT_TRUE(pressed);
  const auto finished = Records("endurance");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].value("user", ""), ManageGame::mg.get()->playerName);
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(ctx.world().Find("Statistics")->activeSelf());
  EXPECT_FLOAT_EQ(ctx.world().Find("Fill")->GetComponent<engine::Image>()->fillAmount(), 1);
  EXPECT_TRUE(EnteredState("Bailar"));
  // Nobody flies off in single-player; the bot stands on the top terrace at the end zone.
  EXPECT_NEAR(character->transform().position().y, route->waypoints.back().point->position().y - 1,
              0.1f);
  EXPECT_GT(character->transform().position().z, 167);
}

// The train's turret stop: the bot pulls the cab lever, takes the turret with the pick-up button
// while the train runs its lap, aims it at the monster inside the loop with drags on the camera's
// half, holds the fire button until its shots hit, and leaves it; the monster's life drops by the
// hits, the turret is free again and the bot still rides the moving train.
TEST_F(CourseTest, TheBotFiresTheTurretOnTheMovingTrainAndHurtsTheMonster) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(IndexOf("LocomotiveBoard"), IndexOf("Turret")));
  const auto* monster = ctx.world().Find("TurretMonster")->GetComponent<VorraxController>();
  const auto* corridorMonster = ctx.world().Find("Monster")->GetComponent<VorraxController>();
  const auto* turret = ctx.world().Find("Turret")->GetComponent<ManageTurret>();
  int hits = 0;
  float damage = 0;
  ManageEvent::Hub()->SetDamageEnemy.AddListener([&](float d) {
    ++hits;
    damage += d;
  });
  Play(20);
  EXPECT_TRUE(bot->finished());
  EXPECT_EQ(bot->reached(), static_cast<int>(route->waypoints.size()));
  std::vector<std::string> steps;
  for (const auto& r : Records("bot")) steps.push_back(r.value("what", ""));
  EXPECT_THAT(steps, ::testing::IsSupersetOf({"turret seated", "turret hits", "turret left"}));
  EXPECT_GE(hits, BotDriver::kTurretHits);
  EXPECT_LT(monster->actualLife, monster->fullLife);
  EXPECT_FLOAT_EQ(monster->fullLife - monster->actualLife + monster->actualDamage, damage);
  // The hits were on the loop's monster alone: the corridor's is untouched.
  EXPECT_EQ(corridorMonster->actualLife, corridorMonster->fullLife);
  EXPECT_EQ(corridorMonster->actualDamage, 0);
  EXPECT_TRUE(turret->owner.empty());
  EXPECT_FALSE(turret->isUseTurret);
  // Seated and back on the moving train.
  EXPECT_EQ(ctx.world().FindComponent<TrainAttachPassenger>()->Riders(), 1);
  EXPECT_GT(ManageGame::mg.get()->locomotora->baseLocomotive->speed(), 0);
  ExpectNoWarnings();
}

// A stick that is locked while the bot walks (a use in flight holds the player still) turns its
// finger away; the bot lifts the finger and presses again a frame later, as a finger can, and
// walks on once the stick is free.
TEST_F(CourseTest, ABotWhoseStickIsLockedPressesItAgainOnceItIsFree) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(0, 2));
  for (int i = 0; i < 30; ++i) Frame();
  myJoystick* stick = ManageGame::mg.get()->joystick.get();
  stick->Lock();
  for (int i = 0; i < 30; ++i) Frame();
  stick->Unlock();
  Play(6);
  EXPECT_TRUE(bot->finished());
  EXPECT_EQ(bot->reached(), 3);
  ExpectNoWarnings();
}

// The ledge wall's waypoints: the events show the grab, the letting go, the second grab and the
// climb onto the top, in that order.
TEST_F(CourseTest, TheLedgeWallsGrabsDropAndClimbAreRecorded) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(12, 14));
  Play(10);
  EXPECT_TRUE(bot->finished());
  std::vector<std::string> steps;
  for (const auto& r : Records("player")) {
    const std::string what = r.value("what", "");
    if (what == "grab" || what == "drop" || what == "climb up") steps.push_back(what);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"grab", "drop", "grab", "climb up"}));
  ExpectNoWarnings();
}

// The gate's stretch: both levers pulled with the pick-up button complete the mission step by
// step, the mission opens the gate, and the elevator carries the bot up to the platform, from
// which it walks on and drops to the ground beyond.
TEST_F(CourseTest, TheLeversOpenTheGateAndTheElevatorCarriesTheBotOn) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(IndexOf("MissionsWP0"), IndexOf("MissionsWP4")));
  Play(40);
  EXPECT_TRUE(bot->finished());
  EXPECT_EQ(bot->reached(), static_cast<int>(IndexOf("MissionsWP4") - IndexOf("MissionsWP0") + 1));
  std::vector<std::string> steps;
  for (const auto& r : Records("mission"))
    steps.push_back(r.value("what", "") + " " + r.value("step", ""));
  EXPECT_EQ(steps, (std::vector<std::string>{"step complete leverA", "step complete leverB",
                                             "mission complete leverB"}));
  const auto doors = Records("door");
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_EQ(doors[0].value("what", ""), "door opens");
  const auto rides = Records("elevator");
  ASSERT_GE(rides.size(), 2u);
  EXPECT_EQ(rides[0].value("what", ""), "rider on");
  EXPECT_NEAR(character->transform().position().z, 105, 0.7f);
  EXPECT_NEAR(character->transform().position().y, 0, 0.1f);
  ExpectNoWarnings();
}

// The surfaces stretch: the lantern in the hands, walking on wood, running on metal,
// crouching on gravel, a checkpoint saved on the gravel and restored from its end.
TEST_F(CourseTest, StepsSoundBySurfaceWithTheLanternHeldAndTheCheckpointReturns) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(IndexOf("StepsHold"), IndexOf("StepsLoad")));
  Play(40);
  EXPECT_TRUE(bot->finished());
  EXPECT_EQ(bot->reached(), static_cast<int>(route->waypoints.size()));
  const auto held = Records("held");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].value("shown", ""), "Lantern");
  // The surfaces in the order the bot crosses them, and how it went over each.
  std::vector<std::string> surfaces;
  std::set<std::string> paces;
  for (const auto& s : Records("step")) {
    const std::string surface = s.value("surface", "");
    if (surfaces.empty() || surfaces.back() != surface) surfaces.push_back(surface);
    paces.insert(surface + " " + s.value("pace", ""));
  }
  EXPECT_EQ(surfaces, (std::vector<std::string>{"wood", "metal", "gravel"}));
  for (const char* pace : {"wood walk", "metal run", "gravel walk"}) {
    EXPECT_TRUE(paces.contains(pace)) << pace;
  }
  std::vector<std::string> checkpoint;
  for (const auto& c : Records("checkpoint")) checkpoint.push_back(c.value("what", ""));
  EXPECT_EQ(checkpoint, (std::vector<std::string>{"saved", "restored"}));
  const float saved = Records("checkpoint")[0]["position"][2].get<float>();
  EXPECT_NEAR(character->transform().position().z, saved, 0.3f);
  EXPECT_TRUE(EnteredState("CaminarAgachado"));
  ExpectNoWarnings();
}

// What a player on the first stretch would have heard, as the run's journal has it.
TEST_F(CourseTest, TheSoundsOfARunAreJournalledWithTheGainTheCameraHearsThemWith) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(0, IndexOf("WP9")));
  Play(60);
  std::map<std::string, std::vector<nlohmann::json>> byObject;
  for (const auto& s : Records("sound")) {
    const float gain = s["gain"].get<float>();
    EXPECT_TRUE(gain >= 0 && gain <= 1) << s.dump();
    byObject[s.value("object", "")].push_back(s);
  }
  // The creaks begin with a sound, far beyond their range from the start.
  ASSERT_FALSE(byObject["local"].empty());
  const auto& creak = byObject["local"][0];
  EXPECT_THAT(creak["clip"].get<std::string>(), testing::StartsWith("beam creak"));
  EXPECT_EQ(creak["position"], nlohmann::json::array({4.5, 3, 70}));
  EXPECT_LE(creak["time"].get<float>(), 2 * kDt);
  EXPECT_EQ(creak["gain"], 0);
  // The wind blows at its place, heard through the local template's curve.
  int gusts = 0;
  for (const auto& s : byObject["local"]) {
    if (s["clip"].get<std::string>().starts_with("wind gust")) {
      ++gusts;
      EXPECT_EQ(s["position"], nlohmann::json::array({-4.5, 3, 20}));
      EXPECT_EQ(s["maxDistance"], 15);
    }
  }
  EXPECT_GE(gusts, 1);
  // The character's jumps, pains and vault are its own: heard at their whole volume.
  ASSERT_FALSE(byObject["global"].empty());
  for (const auto& s : byObject["global"]) {
    EXPECT_FLOAT_EQ(s["gain"].get<float>(), s["volume"].get<float>()) << s.dump();
  }
  ASSERT_FALSE(byObject["jugador"].empty());
  EXPECT_NEAR(byObject["jugador"][0]["gain"].get<float>(), 0.3f, 1e-5f);
  // The music starts once and reaches its volume; the monster's chase starts its own.
  ASSERT_EQ(byObject["Music"].size(), 1u);
  EXPECT_EQ(byObject["Music"][0]["clip"], "course music");
  ASSERT_EQ(byObject["ChaseMusic"].size(), 1u);
  for (SetVolume* volume : ctx.world().FindComponents<SetVolume>()) {
    if (volume->object().name() == "Music") {
      EXPECT_EQ(volume->sourceVolume, 0.5f);
    }
  }
  ExpectNoWarnings();
}

TEST_F(CourseTest, AKilledBotTapsTheReviveButtonAndGetsUpAtItsStartPoint) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const engine::Vec3 start = character->transform().position();
  ASSERT_NO_FATAL_FAILURE(PlayStretch(0, 2));
  for (int i = 0; i < 60; ++i) Frame();
  ManageEvent::Emit(&ManageEvent::AttackPlayer, "AttackPlayer", 100.0f, engine::Vec3(0, 0, 1));
  playerHealth* health = ManageGame::mg.get()->ph.get();
  ASSERT_TRUE(health && health->muerto);
  for (int i = 0; i < 60 * 7; ++i) Frame();
  EXPECT_FALSE(health->muerto);
  std::vector<std::string> said;
  for (const auto& r : Records("bot")) said.push_back(r.value("what", ""));
  const auto first = [&](const std::string& what) {
    return std::find(said.begin(), said.end(), what) - said.begin();
  };
  ASSERT_LT(first("revived"), static_cast<long>(said.size()));
  EXPECT_LT(first("dead"), first("revive tap"));
  EXPECT_LT(first("revive tap"), first("revived"));
  EXPECT_NEAR(character->transform().position().x, start.x, 0.5f);
  Play(30);
  EXPECT_TRUE(bot->finished());
  ExpectNoWarnings();
}

TEST_F(CourseTest, DragOnTheRightHalfTurnsTheCamera) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(0, 0));  // the first waypoint drags the camera on arrival
  auto* rig = ctx.world().FindComponent<OrbitRig>();
  ASSERT_NE(rig, nullptr);
  const float before = rig->horizontalAxis;
  Play(3);
  EXPECT_TRUE(bot->finished());
  EXPECT_GT(rig->horizontalAxis - before, 1.0f);
}

}  // namespace
}  // namespace cumbre::app

namespace cumbre::app {
namespace {

// The course's screen effects: the black screen fades in at the start, the vault shakes the
// camera's pivot and lets it back to rest, the sky follows the elevator's climb and the storm
// flashes with its thunder.
TEST_F(CourseTest, TheStartFadesInTheVaultShakesTheCameraAndTheStormThunders) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(0, 2));
  const engine::Transform* pivot = character->transform().Find("PivotCam");
  ASSERT_NE(pivot, nullptr);
  // The shakes move the pivot sideways only, around where it rests.
  float widest = 0;
  for (int i = 0; i < 60 * 20 && !bot->finished(); ++i) {
    Frame();
    const engine::Vec3 at = pivot->localPosition();
    widest = std::max(widest, std::abs(at.x));
    ASSERT_EQ(engine::Vec3(0, at.y, at.z), engine::Vec3(0, 1.6f, 0));
  }
  EXPECT_TRUE(bot->finished());
  EXPECT_GT(widest, 0.02f);
  EXPECT_LE(widest, 0.12f);
  // The vault's shake comes as the vault ends.
  std::set<int> shakes;
  for (const auto& r : Records("hub event")) {
    if (r.value("event", "") == "shake") shakes.insert(r.value("frame", -1));
  }
  int vaults = 0;
  for (const auto& r : Records("player")) {
    if (r.value("what", "") != "vault end") continue;
    ++vaults;
    EXPECT_TRUE(shakes.contains(r.value("frame", -1)));
  }
  EXPECT_GE(vaults, 1);
  const auto* black = ctx.world().Find("BlackScreen")->GetComponent<engine::Image>();
  EXPECT_FLOAT_EQ(black->color.a, 0);
  EXPECT_FALSE(black->enabled()) << "a faded-out screen takes no touches";
  for (int i = 0; i < 60 * 12; ++i) Frame();
  int thunder = 0;
  for (const auto& r : Records("sound")) thunder += r.value("clip", "").starts_with("thunder");
  EXPECT_GE(thunder, 1);
  ExpectNoWarnings();
}

TEST_F(CourseTest, TheSkyFollowsTheElevatorsClimb) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(PlayStretch(IndexOf("MissionsWP0"), IndexOf("MissionsWP4")));
  Play(40);
  const auto skies = Records("sky");
  ASSERT_FALSE(skies.empty());
  float highest = 0;
  for (const auto& r : skies) highest = std::max(highest, r["blend"].get<float>());
  EXPECT_NEAR(skies.front()["blend"].get<float>(), 100.0f / 240, 0.01f) << "on the ground";
  EXPECT_GT(highest, skies.front()["blend"].get<float>() + 0.009f) << "up on the elevator";
  ExpectNoWarnings();
}

}  // namespace
}  // namespace cumbre::app
