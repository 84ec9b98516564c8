// The train on one client: the cab lever and the first pull starting the game, the follow step
// of a locomotive copy, the upgrade station (strikes, armour, speed, spends, the in-use notice),
// the passengers, the carrying and throw-away zones and the paint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "frame/ManageEvent.h"
#include "frame/Notice.h"
#include "frame/SaveLoad.h"
#include "tests/train/TrainScene.h"
#include "train/ForceTrainStay.h"
#include "train/HitByTrain.h"
#include "train/LocomotoraMultiplayer.h"
#include "train/PaintTrain.h"

namespace cumbre::test {
namespace {

class TrainTest : public ::testing::Test {
 protected:
  TrainTest() : scene_(ctx_), scope_(ctx_) {
    // These frames run before the listeners below are added, so events raised during start-up are
    // not counted.
    scene_.Run(0.1f);
    Local().SetTag(TrainAttachPassenger::kLocalTag);
    ManageEvent::Hub()->StartGame.AddListener([this] { ++starts_; });
    ManageEvent::Hub()->IsOnTrain.AddListener([this](bool on) { onTrain_.push_back(on); });
  }
  engine::Object& Local() const { return *scene_.game()->jugador; }
  // Dereferences without a check, so the id must be one the station holds: 1, 2 or 4 in this
  // scene.
  TrainLevel& Level(int id) { return *scene_.station->Level(id); }

  // Declared before the scene, so the context is built first and destroyed last.
  engine::Context ctx_{"train"};
  TrainScene scene_;
  engine::ContextScope scope_;
  int starts_ = 0;
  std::vector<bool> onTrain_;
};

// ---- the lever ----

TEST_F(TrainTest, EachPullRunsTheLeverOnceAndOnlyTheFirstStartsTheGame) {
  LocomotoraLever& lever = *scene_.lever;
  lever.object().SendMessage("Interactuar");
  EXPECT_EQ(scene_.pulls, 1);
  EXPECT_EQ(starts_, 1);
  EXPECT_TRUE(scene_.loco->running());
  EXPECT_TRUE(lever.owner.empty());
  EXPECT_FALSE(lever.interactuando);
  EXPECT_EQ(lever.object().layer(), TrainScene::kStationLayer);
  // The test sets the started flag itself. With it, the second pull still toggles the train, now
  // to a stop, but must not raise StartGame again.
  scene_.game()->startGame = 1;
  lever.object().SendMessage("Interactuar");
  EXPECT_EQ(scene_.pulls, 2);
  EXPECT_EQ(starts_, 1);
  EXPECT_FALSE(scene_.loco->running());
}

TEST_F(TrainTest, ALeverInUseRefusesAPullAndIsFreedWhenItsUserLeaves) {
  LocomotoraLever& lever = *scene_.lever;
  // Owner and layer are put by hand into the state of a lever held by someone else, so that
  // PlayerLeft has both to restore.
  lever.owner = "B0100";
  lever.object().SetLayer(0);
  lever.Interactuar();
  // The path for a pull arriving from another player must refuse as well as the local one above.
  lever.InteractuarRpcClone("C0100");
  EXPECT_EQ(scene_.pulls, 0);
  // This player never held the lever, so its leaving must not free it.
  lever.PlayerLeft("C0100");
  EXPECT_EQ(lever.owner, "B0100");
  lever.PlayerLeft("B0100");
  EXPECT_TRUE(lever.owner.empty());
  EXPECT_EQ(lever.object().layer(), TrainScene::kStationLayer);
}

// ---- following the driver ----

TEST(LocomotoraFollowTest, ACopyEasesTowardsTheDriverTheShortWayRound) {
  struct Case {
    float progress, caught, dt, rate, expected;
  };
  // The share of the gap closed is dt times rate, held to 1. From 0.98 to 0.02 the short way is
  // 0.04 across the seam, so progress counts as -0.02 and half the gap brings it to 0. The second
  // row is the mirror: 0.02 counts as 1.02 and goes back to 1. With dt 1 the share would be 5, and
  // the result stops at the target, 0.4.
  for (const Case& c : std::vector<Case>{{0.98f, 0.02f, 0.1f, 5, -0.02f + 0.04f * 0.5f},
                                         {0.02f, 0.98f, 0.1f, 5, 1.02f - 0.04f * 0.5f},
                                         {0.2f, 0.4f, 0.1f, 5, 0.3f},
                                         {0.2f, 0.4f, 1, 5, 0.4f},
                                         {0.2f, 0.4f, 0, 5, 0.2f}}) {
    SCOPED_TRACE(c.progress);
    EXPECT_NEAR(LocomotoraMultiplayer::Follow(c.progress, c.caught, c.dt, c.rate), c.expected,
                1e-5f);
  }
}

TEST_F(TrainTest, InSinglePlayerTheLocomotiveDrivesItself) {
  auto* sync = scene_.loco->object().AddComponent<LocomotoraMultiplayer>();
  sync->splineLocomotive = scene_.loco;
  scene_.Run(0.1f);
  // The component has taken itself off by now, so sync must not be used from here on.
  EXPECT_EQ(scene_.loco->object().GetComponent<LocomotoraMultiplayer>(), nullptr);
  scene_.loco->Depart();
  scene_.Run(1);
  EXPECT_GT(scene_.loco->progress(), 0);
}

// ---- strikes ----

TEST_F(TrainTest, AStrikeDrainsTheHealthLessWhatTheArmourTakes) {
  struct Case {
    float armour, drain;
  };
  // The rows fit 0.2 x (1.2 - armour), held to at most 0.2: armour 0.5 gives 0.14 and armour 1
  // gives 0.04. Armour of 0.2 therefore takes nothing off yet, and full armour still lets a fifth
  // of the strike through.
  for (const Case& c : std::vector<Case>{{0, 0.2f}, {0.2f, 0.2f}, {0.5f, 0.14f}, {1, 0.04f}}) {
    SCOPED_TRACE(c.armour);
    // Each row starts again from half, so drains do not add up across rows.
    Level(1).SetFill(0.5f);
    scene_.station->armadura = c.armour;
    scene_.tren->DamageTrain(20);
    EXPECT_NEAR(Level(1).fill(), 0.5f - c.drain, 1e-5f);
    // The amount is the fill times the 10 scrap needed, cut towards zero: a drain of 0.14 leaves
    // 0.36, which is 3 scrap and not 4.
    EXPECT_EQ(Level(1).actualAmount, static_cast<int>(std::trunc((0.5f - c.drain) * 10)));
    EXPECT_NEAR(scene_.station->TrainHealth->fillAmount(), Level(1).fill(), 1e-6f);
  }
  // The bar never goes below empty.
  scene_.station->armadura = 0;
  // The last row left about 0.46 and five strikes without armour would take 1, so the later ones
  // meet an empty bar.
  for (int i = 0; i < 5; ++i) scene_.tren->DamageTrain(20);
  EXPECT_EQ(Level(1).fill(), 0);
  EXPECT_EQ(Level(1).actualAmount, 0);
  engine::log::Capture capture;
  // NaN is false in every ordered comparison, so a plain check for less than zero would let it
  // through to the bar.
  scene_.tren->DamageTrain(NAN);
  scene_.tren->DamageTrain(-5);
  EXPECT_EQ(capture.Count("is not a strike; it is dropped"), 2u);
}

TEST_F(TrainTest, AStrikeHurtsTheLocalPlayerOnlyWhileRiding) {
  scene_.station->armadura = 0;
  Level(1).SetFill(0.5f);
  scene_.tren->DamageTrain(20);
  EXPECT_EQ(scene_.health->heridas, 0);
  // Riding is learnt from this event, so raising it is enough and no object has to be attached to
  // the train.
  ManageEvent::Hub()->IsOnTrain.Invoke(true);
  scene_.tren->DamageTrain(20);
  // Two strikes have taken 0.2 each from 0.5. The train is drained before the rider is hurt, so
  // the shield comes from 0.1 and not 0.3: 13.33 x 0.9 = 12.
  EXPECT_NEAR(Level(1).fill(), 0.1f, 1e-5f);
  // The rider takes 20 / 1.5, less the shield the train's bar (now 0.1) gives.
  EXPECT_NEAR(scene_.health->heridas, 20 / 1.5f * (1 - 0.1f), 1e-3f);
}

TEST_F(TrainTest, WithoutAHealthLevelAStrikeChangesNothing) {
  // The first entry is id 1, the health level. The player is then put on board, so that unchanged
  // wounds show the rider's share was dropped as well.
  scene_.station->trainLevel.erase(scene_.station->trainLevel.begin());
  ManageEvent::Hub()->IsOnTrain.Invoke(true);
  scene_.tren->DamageTrain(20);
  EXPECT_EQ(scene_.health->heridas, 0);
}

// ---- levels ----

TEST_F(TrainTest, TheSpeedAndArmourLevelsFollowTheirBars) {
  EXPECT_FLOAT_EQ(scene_.station->maxSpeed, 6);
  EXPECT_FLOAT_EQ(scene_.station->armadura, 0);
  // One call adds one scrap. Two of the four needed fill the bar to 0.5, and the speed is 6 x (1 +
  // fill / 1.5), which gives 8; the full bar below gives 10.
  for (int i = 0; i < 2; ++i) scene_.station->CatchInt(2);
  EXPECT_FLOAT_EQ(scene_.loco->MaxSpeed(), 6 + 6 * 0.5f / 1.5f);
  for (int i = 0; i < 2; ++i) scene_.station->CatchInt(2);
  EXPECT_FLOAT_EQ(scene_.loco->MaxSpeed(), 6 * (1 + 1 / 1.5f));
  // Armour is the fill itself: one scrap of the five needed is 0.2.
  scene_.station->CatchInt(4);
  EXPECT_FLOAT_EQ(scene_.station->armadura, 0.2f);
  // A level id the station does not have does nothing.
  scene_.station->CatchInt(7);
  EXPECT_FLOAT_EQ(scene_.station->armadura, 0.2f);
}

TEST_F(TrainTest, ABarFillsByRealDivisionAndRefreshSnapsHealthToTheScrapGrid) {
  float status = 0;
  // Two of five is 0.4, where a whole-number division would give 0. The result comes back through
  // status as well as on the bar.
  Level(4).PlusAmount(2, status);
  EXPECT_FLOAT_EQ(status, 0.4f);
  EXPECT_FLOAT_EQ(Level(4).bar->fillAmount(), 0.4f);
  // 0.35 of 10 is 3.5 scrap. The refresh cuts it to 3 and sets the bar to 0.3, where rounding
  // would give 0.4.
  Level(1).SetFill(0.35f);
  scene_.station->UpdateData();
  EXPECT_FLOAT_EQ(Level(1).fill(), 0.3f);
  // A level that was never set up reports a full bar, overwriting the 0.4 that status still holds.
  TrainLevel none;
  none.PlusAmount(0, status);
  EXPECT_EQ(status, 1);
}

TEST_F(TrainTest, SpendingScrapFillsALevelUntilItIsFullOrTheScrapIsGone) {
  scene_.GiveScrap(3);
  scene_.station->Interactuar();
  EXPECT_EQ(scene_.station->owner, ManageGame::kOfflineName);
  EXPECT_TRUE(scene_.station->UIPanel->object().activeSelf());
  for (int i = 0; i < 2; ++i) scene_.station->SetUpdate(4);
  EXPECT_EQ(Level(4).actualAmount, 2);
  EXPECT_EQ(scene_.Scrap(), 1);
  EXPECT_EQ(scene_.station->scrapCount->text, "1");
  EXPECT_EQ(Level(4).button->colors.pressedColor, Level(4).pressSucces);
  // The third press uses the last scrap. The level still takes it, as the 3 checked below shows,
  // but the button gets its fail colour because nothing is left for another press.
  scene_.station->SetUpdate(4);
  EXPECT_EQ(Level(4).button->colors.pressedColor, Level(4).pressFail);
  // No scrap left: ignored.
  scene_.station->SetUpdate(4);
  EXPECT_EQ(Level(4).actualAmount, 3);
  // A full level takes none.
  scene_.GiveScrap(2);
  // Writing the amount directly changes neither the bar nor the button, which is why UpdateData is
  // called below before the complete colour is checked.
  Level(2).actualAmount = 4;
  scene_.station->SetUpdate(2);
  EXPECT_EQ(scene_.Scrap(), 2);
  EXPECT_EQ(Level(2).actualAmount, 4);
  scene_.station->UpdateData();
  EXPECT_EQ(Level(2).button->colors.pressedColor, Level(2).complete);
  // Closing undoes the whole of Interactuar: panel, owner and layer, so the station can be used
  // again.
  scene_.station->Close();
  EXPECT_FALSE(scene_.station->UIPanel->object().activeSelf());
  EXPECT_TRUE(scene_.station->owner.empty());
  EXPECT_EQ(scene_.station->object().layer(), TrainScene::kStationLayer);
}

TEST_F(TrainTest, ScrapRepairsTheTrainAfterAStrike) {
  scene_.station->armadura = 0;
  Level(1).actualAmount = 10;
  // A strike works on the bar's fill, so the bar must first be brought up to the amount just
  // written. From a full bar, 20 leaves 0.8, or 8 scrap.
  scene_.station->UpdateData();
  scene_.tren->DamageTrain(20);
  EXPECT_EQ(Level(1).actualAmount, 8);
  scene_.GiveScrap(3);
  scene_.station->Interactuar();
  for (int i = 0; i < 3; ++i) scene_.station->SetUpdate(LocomotoraUpgrade::kHealthLevel);
  // The third finds the level full and keeps its scrap.
  EXPECT_EQ(Level(1).actualAmount, 10);
  EXPECT_EQ(scene_.Scrap(), 1);
  EXPECT_FLOAT_EQ(Level(1).fill(), 1);
  EXPECT_FLOAT_EQ(scene_.station->TrainHealth->fillAmount(), 1);
}

TEST_F(TrainTest, AnInventoryThatGivesNoScrapSpendsNothing) {
  scene_.GiveScrap(2);
  // Empties the slots but leaves the item's own amount at 2, so the station still sees scrap to
  // spend and it is the inventory that fails to deliver.
  scene_.iv->diccionario.clear();
  engine::log::Capture capture;
  scene_.station->SetUpdate(4);
  // The level may rise only after the inventory has paid, or scrap would be made from nothing.
  EXPECT_EQ(Level(4).actualAmount, 0);
  EXPECT_TRUE(capture.Contains("'Station': the inventory gave no scrap for level 4"));
}

TEST_F(TrainTest, ASpendFromAPlayerWhoDoesNotHoldTheStationIsDropped) {
  scene_.station->owner = "B0100";
  engine::log::Capture capture;
  scene_.station->IntValue(1, "C0100");
  // Sent twice because the drop is logged once for this sender, not once per message.
  scene_.station->IntValue(1, "C0100");
  EXPECT_EQ(Level(1).actualAmount, 5);
  EXPECT_EQ(capture.Count("\"IntValueRpc\" from 'C0100' from a player who does not hold"), 1u);
  scene_.station->IntValue(1, "B0100");
  EXPECT_EQ(Level(1).actualAmount, 6);
  scene_.station->owner.clear();
  // With no holder at all, the sender accepted a moment ago is dropped too: an empty owner does
  // not mean anyone may spend.
  scene_.station->IntValue(1, "B0100");
  EXPECT_EQ(Level(1).actualAmount, 6);
}

TEST_F(TrainTest, AStationInUseSaysWhoUsesItWithTheNameShownSafely) {
  // The name carries markup tags and digits, so the notice has something to strip.
  scene_.station->owner = "<b>Eve</b>123";
  scene_.station->Interactuar();
  const std::vector<std::string> shown = scene_.Journaled("message");
  ASSERT_EQ(shown.size(), 1u);
  // The expected text is built with Notice itself, which ties the station to that function and to
  // the first text in msm. The search for the tag then checks the outcome without relying on it.
  EXPECT_EQ(shown[0], Notice("<b>Eve</b>123", "is using the station"));
  EXPECT_EQ(shown[0].find("<b>"), std::string::npos);
  EXPECT_FALSE(scene_.station->UIPanel->object().activeSelf());
}

// ---- passengers ----

TEST_F(TrainTest, BoardingAndLeavingAreToldOnceAndTheTrainEmptiesASecondLater) {
  TrainAttachPassenger& p = *scene_.passenger;
  int empties = 0;
  p.NoPlayerInTrain.AddListener([&] { ++empties; });
  engine::Transform& zone = scene_.loco->transform();
  // Attaching twice is what two overlapping zones do. The player is announced and listed once, and
  // it takes as many removals as attachments to get off.
  p.SetPassengerParent(Local(), zone);
  p.SetPassengerParent(Local(), zone);
  EXPECT_EQ(onTrain_, std::vector<bool>{true});
  EXPECT_EQ(p.Players, std::vector<std::string>{"unknow"});
  EXPECT_EQ(scene_.tren->Riders(), 1);
  p.RemovePassengerParent(Local());
  EXPECT_EQ(onTrain_, std::vector<bool>{true});
  p.RemovePassengerParent(Local());
  // One removal more than there were attachments; it must not announce a second departure.
  p.RemovePassengerParent(Local());
  EXPECT_EQ(onTrain_, (std::vector<bool>{true, false}));
  EXPECT_TRUE(p.Players.empty());
  // Boarding again half a second after leaving cancels the first countdown. At the next check 1.3
  // s have passed since the first leave but 0.8 s since the second, so nothing is raised until 1.1
  // s after the second.
  scene_.Run(0.5f);
  p.SetPassengerParent(Local(), zone);
  p.RemovePassengerParent(Local());
  scene_.Run(0.8f);
  EXPECT_EQ(empties, 0);
  scene_.Run(0.3f);
  EXPECT_EQ(empties, 1);
}

TEST_F(TrainTest, WhileTheLocalPlayerRidesItsPlaceRelativeToTheTrainIsMeasured) {
  TrainAttachPassenger& p = *scene_.passenger;
  scene_.loco->SetProgress(0.25f);  // at (20, 0, 0), facing +z
  Local().transform().SetPosition({21, 0.5f, 3});
  scene_.Run(0.05f);
  // The player stands beside the train but has not boarded, so nothing is measured yet.
  EXPECT_EQ(scene_.game()->localPosForClone, engine::Vec3(0, 0, 0));
  p.SetPassengerParent(Local(), scene_.loco->transform());
  Local().transform().SetPosition({21, 0.5f, 3});
  scene_.Run(0.05f);
  // Taken back to world space through the locomotive's transform, so the check does not depend on
  // which way the train faces.
  const engine::Vec3 local = scene_.game()->localPosForClone;
  EXPECT_NEAR(
      glm::length(scene_.loco->transform().TransformPoint(local) - engine::Vec3(21, 0.5f, 3)), 0,
      1e-3f);
  EXPECT_NEAR(glm::length(p.clonePlayerLocal->position() - engine::Vec3(21, 0.5f, 3)), 0, 1e-3f);
}

TEST_F(TrainTest, PassengerBodiesAreKinematicWhileTheTrainMoves) {
  TrainAttachPassenger& p = *scene_.passenger;
  p.kinematicWhileMoving = true;
  p.passengerTags = {"Crate"};
  engine::Object* crate = ctx_.world().CreateObject("Crate");
  crate->SetTag("Crate");
  auto* body = crate->AddComponent<engine::Rigidbody>();
  p.SetPassengerParent(*crate, scene_.loco->transform());
  // The crate is attached while the train stands still, so the change to kinematic has to come
  // from the departure and not from boarding.
  scene_.loco->Depart();
  EXPECT_TRUE(body->isKinematic);
  scene_.loco->Halt();
  EXPECT_FALSE(body->isKinematic);
  p.RemovePassengerParent(*crate);
  // A listener left here would let the train go on switching a body that has got off; the
  // departure below checks the same from outside.
  EXPECT_EQ(scene_.loco->Stopped.listenerCount(), 0u);
  scene_.loco->Depart();
  EXPECT_FALSE(body->isKinematic);
}

TEST_F(TrainTest, ABadRiderCountOrAnUnknownLeaverChangesNothing) {
  TrainAttachPassenger& p = *scene_.passenger;
  engine::log::Capture capture;
  p.IntValue(5, "B0100");
  EXPECT_TRUE(capture.Contains("\"IntValueRpc\" from 'B0100' with 5 riders instead of -1, 0 or 1"));
  p.PlayerLeft("nobody");
  // Unlike 5, 0 is an accepted value, but it must not put its sender on the list of players.
  p.IntValue(0, "B0100");
  EXPECT_TRUE(p.Players.empty());
}

// ---- zones ----

TEST_F(TrainTest, OverlappingCarryingZonesKeepAnObjectUntilItHasLeftThemAll) {
  auto* zone = ctx_.world().CreateObject("Carry")->AddComponent<HitByTrain>();
  zone->tag = {"Player"};
  zone->parent = &scene_.loco->transform();
  engine::Transform& body = Local().transform();
  engine::Transform& other = ctx_.world().CreateObject("Rock")->transform();
  // The rock has no listed tag, so it is not carried.
  zone->AddPlayer(other);
  EXPECT_EQ(other.parent(), nullptr);
  zone->AddPlayer(body);
  zone->AddPlayer(body);
  EXPECT_EQ(body.parent(), &scene_.loco->transform());
  // Two entries need two exits: the first leaves the body parented, since it is still inside one
  // zone.
  zone->RemovePlayer(body);
  EXPECT_EQ(body.parent(), &scene_.loco->transform());
  zone->RemovePlayer(body);
  EXPECT_EQ(body.parent(), nullptr);
  // The count stops at kMaxParent, however many entries arrive without an exit.
  for (int i = 0; i < 30; ++i) zone->AddPlayer(body);
  EXPECT_EQ(zone->AmountParent, HitByTrain::kMaxParent);
}

TEST(ForceTrainStayTest, ThePushIsHorizontalTowardsTheZonesPoint) {
  struct Case {
    engine::Vec3 from, to, expected;
  };
  // The direction is scaled to length 1 before its height is dropped, so a slope weakens the push:
  // (3, 3, 0) gives 0.707 along x and not 1.
  const float s = 1 / std::sqrt(2.0f);
  // A point straight below gives no push. One about a millionth away counts as the same place,
  // instead of being scaled up to a full push in a chance direction.
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, {4, 0, 0}, {1, 0, 0}},
                                         {{0, 0, 0}, {3, 3, 0}, {s, 0, 0}},
                                         {{1, 2, 3}, {1, -5, 3}, {0, 0, 0}},
                                         {{1, 2, 3}, {1, 2, 3.000001f}, {0, 0, 0}}}) {
    const engine::Vec3 d = ForceTrainStay::PushDirection(c.from, c.to);
    EXPECT_NEAR(glm::length(d - c.expected), 0, 1e-5f);
  }
}

// ---- paint ----

TEST_F(TrainTest, PaintGoesToThisModelAloneAndUnknownKeysPaintTheFirstColour) {
  auto material = std::make_shared<engine::Material>();
  auto* a = ctx_.world().CreateObject("TrainA")->AddComponent<engine::Renderer>();
  auto* b = ctx_.world().CreateObject("TrainB")->AddComponent<engine::Renderer>();
  a->sharedMaterial = engine::AssetRef<engine::Material>("paint", material);
  // Both renderers start from one material, so painting it in place would recolour the second
  // train too.
  b->sharedMaterial = a->sharedMaterial;
  auto* paint = a->object().AddComponent<PaintTrain>();
  paint->mesh = a;
  const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  paint->colores = {{"red", 3, red}, {"blue", 5, blue}};
  struct Case {
    std::string name;
    int number;
    engine::Color expected;
  };
  // A negative number marks a row that paints by name; the others paint by id. Neither "green" nor
  // 9 is in the palette, so both fall back to the first entry, red.
  for (const Case& c :
       std::vector<Case>{{"blue", -1, blue}, {"green", -1, red}, {"", 5, blue}, {"", 9, red}}) {
    if (c.number < 0) {
      paint->SetColor(c.name);
    } else {
      paint->SetColorByIdNumber(c.number);
    }
    EXPECT_EQ(a->material().GetColor(PaintTrain::kColorProperty), c.expected) << c.name << c.number;
  }
  EXPECT_FALSE(b->hasOwnMaterial());
  // Without an argument the colour comes from the game's ColorTrain, read as an id. The last row
  // left the train red, so blue shows that it was painted again.
  scene_.game()->ColorTrain = 5;
  paint->SetColor();
  EXPECT_EQ(a->material().GetColor(PaintTrain::kColorProperty), blue);
}

TEST(PaintTrainTest, WithoutAGameManagerOrAPaletteNothingIsPainted) {
  // A bare context without the map scene, so there is no game manager to ask for a colour.
  engine::Context ctx("paint");
  engine::ContextScope scope(ctx);
  auto* r = ctx.world().CreateObject("Train")->AddComponent<engine::Renderer>();
  auto* paint = r->object().AddComponent<PaintTrain>();
  paint->mesh = r;
  // The palette is still empty, so there is no first colour to fall back on.
  paint->SetColorByIdNumber(1);
  EXPECT_FALSE(r->hasOwnMaterial());
  paint->colores = {{"red", 3, {1, 0, 0, 1}}};
  // Now the palette has an entry, so the absent manager alone has to stop the painting.
  paint->SetColor();
  EXPECT_FALSE(r->hasOwnMaterial());
}

}  // namespace
}  // namespace cumbre::test
