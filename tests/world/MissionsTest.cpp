// Missions, clues, counting goals, levers, doors and elevators in single-player: steps complete
// in order and the last one completes the mission with its message in the player's language;
// clues aim the pointer at the right target; levers need energy and switch once; doors swing to
// their angles the short way round; elevators count the local player apart from the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "frame/ManageEvent.h"
#include "frame/SaveLoad.h"
#include "tests/frame/MapScene.h"
#include "world/Door.h"
#include "world/ManageMision.h"
#include "world/Mision.h"
#include "world/Pistas.h"
#include "world/elevator.h"
#include "world/palanca.h"

namespace cumbre::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// Remembers where it was aimed and whether it shows.
class ProbePointer : public TargetPointer {
 public:
  void PointerTarget(engine::Object* t) override { target = t; }
  void StartTargetPointer() override { shown = true; }
  void StopTargetPointer() override { shown = false; }
  engine::Object* target = nullptr;
  bool shown = false;
};

class MissionsTest : public ::testing::Test {
 protected:
  MissionsTest() : scope_(ctx_) {
    ctx_.journal().SetSink([this](const nlohmann::json& r) { records_.push_back(r); });
    scene_ = std::make_unique<MapScene>(ctx_);
    engine::Object* m = ctx_.world().CreateObject("Missions");
    missions_ = m->AddComponent<ManageMision>();
    pointer_ = m->AddComponent<ProbePointer>();
    missions_->pointer = engine::Ref<TargetPointer>(pointer_);
    TypeMision gate;
    gate.MisionID = "gate";
    for (const char* id : {"a", "b"}) {
      engine::Object* place = ctx_.world().CreateObject(std::string("Place_") + id);
      gate.subMisiones.push_back(
          SubMision{false, engine::Ref<engine::Transform>(&place->transform()), id});
    }
    key_ = ctx_.world().CreateObject("Key");
    gate.objForMision.emplace_back(key_);
    gate.msm = {"Open", "Abierta", "Открыто", "Aberta"};
    gate.Complete.AddListener([this] { ++completions_; });
    missions_->typeMision.push_back(std::move(gate));
    ctx_.Step(kFrame);
  }
  ~MissionsTest() override { SaveLoad::idioma.get() = 0; }

  void Step(const std::string& mision, const std::string& step) {
    ManageEvent::Emit(&ManageEvent::MisionComplete, "MisionComplete", mision, step);
  }
  std::vector<std::string> Values(const std::string& kind, const std::string& field) const {
    std::vector<std::string> out;
    for (const auto& r : records_) {
      if (r.value("kind", "") == kind) out.push_back(r.value(field, ""));
    }
    return out;
  }
  palanca* Lever(const std::string& step) {
    auto* lever = ctx_.world().CreateObject("Lever_" + step)->AddComponent<palanca>();
    lever->MisionId = "gate";
    lever->SubMisionId = step;
    lever->msmNoEnergy = {"No power", "Sin energía"};
    ctx_.Step(kFrame);
    return lever;
  }

  // Before the client, which records into it until it is gone.
  std::vector<nlohmann::json> records_;
  engine::Context ctx_{"missions", 1};
  engine::ContextScope scope_;
  std::unique_ptr<MapScene> scene_;
  ManageMision* missions_ = nullptr;
  ProbePointer* pointer_ = nullptr;
  engine::Object* key_ = nullptr;
  int completions_ = 0;
};

TEST_F(MissionsTest, StepsCompleteInOrderAndTheLastShowsTheMessageInTheLanguage) {
  struct Case {
    int idioma;
    const char* shown;  // "" for nothing
  };
  const Case cases[] = {{0, "Open"},   {1, "Abierta"}, {2, "Открыто"},
                        {3, "Aberta"}, {7, ""},        {-1, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.idioma);
    records_.clear();
    completions_ = 0;
    for (SubMision& s : missions_->typeMision[0].subMisiones) s.IsComplete = false;
    SaveLoad::idioma.get() = k.idioma;
    Step("other", "a");  // no such mission: nothing
    Step("gate", "b");
    EXPECT_EQ(completions_, 0);
    EXPECT_FALSE(missions_->ThisMisionIsComplete("gate"));
    Step("gate", "a");
    EXPECT_EQ(completions_, 1);
    EXPECT_TRUE(missions_->ThisMisionIsComplete("gate"));
    EXPECT_EQ(Values("mission", "what"),
              (std::vector<std::string>{"step complete", "step complete", "mission complete"}));
    EXPECT_EQ(Values("mission", "step"), (std::vector<std::string>{"b", "a", "a"}));
    const std::vector<std::string> shown = Values("message shown", "text");
    EXPECT_EQ(shown, *k.shown ? std::vector<std::string>{k.shown} : std::vector<std::string>{});
    ctx_.Advance(5, kFrame);  // the message goes
  }
  // A step of a finished mission completes it again.
  Step("gate", "a");
  EXPECT_EQ(completions_, 2);
  EXPECT_FALSE(missions_->ThisMisionIsComplete("nothing"));
}

TEST_F(MissionsTest, CluesPointAtTheNeededObjectOrTheNextStep) {
  auto* clue = ctx_.world().CreateObject("Clue")->AddComponent<Pistas>();
  clue->mision = engine::Ref<ManageMision>(missions_);
  clue->SetMision("gate");
  struct Case {
    const char* name;
    bool isMision;
    bool keyActive;
    const char* stepsDone;  // ids of the steps done first
    const char* target;     // "" for none
    bool shown;
  };
  const Case cases[] = {
      {"the needed object", false, true, "", "Key", true},
      {"the first step", true, true, "", "Place_a", true},
      {"the next step", true, true, "a", "Place_b", true},
      {"no object left: the next step", false, false, "a", "Place_b", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (SubMision& s : missions_->typeMision[0].subMisiones) {
      s.IsComplete = std::string(k.stepsDone).find(s.idSubMision) != std::string::npos;
    }
    key_->SetActive(k.keyActive);
    pointer_->target = nullptr;
    pointer_->shown = false;
    clue->SetStatusMision(k.isMision);
    ctx_.clock().SetTimeScale(0);
    clue->MostrarPista();
    EXPECT_EQ(ctx_.clock().timeScale(), 1);
    ASSERT_NE(pointer_->target, nullptr);
    EXPECT_EQ(pointer_->target->name(), k.target);
    EXPECT_EQ(pointer_->shown, k.shown);
  }
  // An unknown mission hides the pointer; a finished one leaves it as it was.
  clue->SetMision("nothing");
  pointer_->shown = true;
  clue->MostrarPista();
  EXPECT_FALSE(pointer_->shown);
  for (SubMision& s : missions_->typeMision[0].subMisiones) s.IsComplete = true;
  clue->SetMision("gate");
  pointer_->shown = true;
  clue->MostrarPista();
  EXPECT_TRUE(pointer_->shown);
}

TEST(MisionTest, ACountingGoalFiresOnceAtItsTarget) {
  struct Case {
    int max;
    std::vector<int> amounts;
    int fired;
    int count;
  };
  const Case cases[] = {{0, {0}, 1, 0}, {3, {1, 1}, 0, 2}, {3, {1, 5, 1}, 1, 6}, {2, {2, 2}, 1, 2}};
  for (const Case& k : cases) {
    Mision goal;
    goal.MaxAmount = k.max;
    int fired = 0;
    goal.CompleteMision.AddListener([&] { ++fired; });
    for (int a : k.amounts) goal.SetAmount(a);
    EXPECT_EQ(fired, k.fired);
    EXPECT_EQ(goal.actualAmount, k.count);
  }
}

TEST_F(MissionsTest, ALeverNeedsEnergyThenSwitchesOnceUntilReset) {
  palanca* lever = Lever("a");
  lever->NoEnergy = true;
  SaveLoad::idioma.get() = 1;
  lever->Interactuar();
  EXPECT_FALSE(lever->isOn());
  EXPECT_EQ(Values("message shown", "text"), std::vector<std::string>{"Sin energía"});
  SaveLoad::idioma.get() = 2;  // no text for this language: nothing shows
  ctx_.Advance(4, kFrame);
  lever->Interactuar();
  EXPECT_EQ(Values("message shown", "text").size(), 1u);
  EXPECT_TRUE(Values("mission", "what").empty());

  lever->SetEnergy();
  lever->Interactuar();
  lever->Interactuar();
  EXPECT_TRUE(lever->isOn());
  EXPECT_EQ(lever->owner, ManageGame::kOfflineName);
  EXPECT_EQ(Values("mission", "step"), std::vector<std::string>{"a"});
  lever->ResetPalanca();
  EXPECT_FALSE(lever->isOn());
  EXPECT_TRUE(lever->owner.empty());
  lever->Interactuar();
  EXPECT_EQ(Values("mission", "step"), (std::vector<std::string>{"a", "a"}));
}

class DoorTest : public MissionsTest {
 protected:
  Door* MakeDoor(TypeDoor type, float openAngle, float closeAngle) {
    engine::Object* o = ctx_.world().CreateObject("Door");
    engine::Object* leaf = ctx_.world().CreateObject("Leaf");
    leaf->transform().SetParent(&o->transform());
    auto* d = o->AddComponent<Door>();
    d->door = engine::Ref<engine::Transform>(&leaf->transform());
    d->typeDoor = type;
    d->openAngle = openAngle;
    d->closeAngle = closeAngle;
    leaf->transform().SetLocalEulerAngles({0, closeAngle, 0});
    ctx_.Step(kFrame);
    return d;
  }
  float Yaw(const Door& d) const { return d.door->localEulerAngles().y; }
};

TEST_F(DoorTest, TheUserSideGivesTheDirectionAndTheLeafSwingsToItsAngle) {
  struct Case {
    const char* name;
    TypeDoor type;
    float openAngle;
    engine::Vec3 player;  // the local character, seen from the leaf at the origin facing +z
    float openYaw;        // read back in [0, 360)
  };
  const Case cases[] = {
      {"one side, positive", TypeDoor::OneSide, 90, {-3, 0, 0}, 90},
      {"one side, negative", TypeDoor::OneSide, -90, {3, 0, 0}, 270},
      {"two sides, user at the right", TypeDoor::TwoSide, 90, {3, 0, 0}, 90},
      {"two sides, user ahead", TypeDoor::TwoSide, 90, {0, 0, 3}, 90},
      {"two sides, user at the left", TypeDoor::TwoSide, 90, {-3, 0, 0}, 270},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Door* d = MakeDoor(k.type, k.openAngle, 0);
    scene_->game->jugador->transform().SetPosition(k.player);
    int opened = 0;
    d->Open.AddListener([&] { ++opened; });
    d->Interactuar();
    d->Interactuar();  // the door is open now: this closes it again, starting mid-swing
    d->Interactuar();  // and this opens it again
    ctx_.Advance(1.5f, kFrame);
    EXPECT_TRUE(d->isOpen);
    EXPECT_EQ(opened, 2);
    EXPECT_NEAR(Yaw(*d), k.openYaw, 1e-3f);
    d->object().SetActive(false);
  }
}

// The swing takes the short way round, and a close goes to yaw 0 whatever closeAngle is.
TEST_F(DoorTest, ASwingTakesTheShortWayAndClosesToZero) {
  Door* d = MakeDoor(TypeDoor::OneSide, 20, 350);
  EXPECT_NEAR(Yaw(*d), 350, 1e-3f);
  d->AccionDoor(1);  // to 370, that is 10
  float lowest = 360;
  for (int i = 0; i < 90; ++i) {
    ctx_.Step(kFrame);
    const float yaw = Yaw(*d);
    if (yaw > 180) lowest = std::min(lowest, yaw);
  }
  EXPECT_GE(lowest, 349.9f);  // never swung down through 180
  EXPECT_NEAR(Yaw(*d), 10, 1e-3f);
  d->AccionDoor(1);  // already open: nothing
  EXPECT_EQ(Values("door", "what").size(), 1u);
  d->AccionDoor(0);
  ctx_.Advance(1.5f, kFrame);
  EXPECT_FALSE(d->isOpen);
  EXPECT_NEAR(Yaw(*d), 0, 1e-3f);
}

class ElevatorTest : public MissionsTest {
 protected:
  ElevatorTest() {
    engine::Object* o = ctx_.world().CreateObject("Car");
    car = o->AddComponent<elevator>();
    car->PassengerTags = {"Player", "PlayerClone", "Cargo"};
    car->EnterOwner.AddListener([this] { ++entered; });
    car->ExitOwner.AddListener([this] { ++exited; });
    car->NoPlayersInElevator.AddListener([this] { ++empty; });
    origin = &ctx_.world().CreateObject("Origin")->transform();
    target = &ctx_.world().CreateObject("Target")->transform();
    target->SetPosition({0, 4, 0});
    car->origin = engine::Ref<engine::Transform>(origin);
    car->target = engine::Ref<engine::Transform>(target);
    ctx_.Step(kFrame);
  }
  engine::Object* Passenger(const char* tag) {
    engine::Object* o = ctx_.world().CreateObject(tag);
    o->SetTag(tag);
    return o;
  }
  elevator* car = nullptr;
  engine::Transform* origin = nullptr;
  engine::Transform* target = nullptr;
  int entered = 0, exited = 0, empty = 0;
};

// The local player is reported on and off by its own colliders, whoever else rides.
TEST_F(ElevatorTest, TheLocalPlayerIsCountedApartFromOtherPassengers) {
  engine::Object* other = Passenger("PlayerClone");
  engine::Object* me = Passenger("Player");
  engine::Object* ignored = Passenger("Untagged");
  const std::string name(ManageGame::kOfflineName);
  car->SetPassenger(*ignored);
  EXPECT_EQ(car->amountParent, 0);
  car->SetPassenger(*other);
  car->SetPassenger(*me);  // boards an occupied car: still reported
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(car->Players, std::vector<std::string>{name});
  car->RemovePassenger(*me);  // leaves while the other stays: reported too
  EXPECT_TRUE(car->Players.empty());
  EXPECT_EQ(exited, 0);
  car->SetPassenger(*me);
  car->RemovePassenger(*other);  // the other leaving says nothing about the local player
  EXPECT_EQ(car->Players, std::vector<std::string>{name});
  car->RemovePassenger(*me);
  car->RemovePassenger(*me);  // never below zero
  EXPECT_EQ(car->amountParent, 0);
  EXPECT_EQ(exited, 1);
  EXPECT_EQ(Values("elevator", "what"),
            (std::vector<std::string>{"rider on", "rider off", "rider on", "rider off"}));
  // Empty 0.9 s after the last rider left, unless somebody boards in between.
  ctx_.Advance(0.5f, kFrame);
  car->SetPassenger(*me);
  car->RemovePassenger(*me);
  ctx_.Advance(0.6f, kFrame);
  EXPECT_EQ(empty, 0);
  ctx_.Advance(0.5f, kFrame);
  EXPECT_EQ(empty, 1);
}

TEST_F(ElevatorTest, TripsRunToEachEndAndStop) {
  car->TimeMoveTarget = 0.5f;
  car->TimeReset = 1;
  car->StartElevator();
  EXPECT_TRUE(car->isMoving());
  ctx_.Advance(1, kFrame);
  EXPECT_NEAR(car->actualTime(), 0.5f, 0.03f);
  ctx_.Advance(1.5f, kFrame);
  EXPECT_FALSE(car->isMoving());
  EXPECT_EQ(car->actualTime(), 1);
  EXPECT_NEAR(car->transform().position().y, 4, 0.1f);
  car->ResetElevator();
  ctx_.Advance(1.5f, kFrame);
  EXPECT_EQ(car->actualTime(), 0);
  EXPECT_NEAR(car->transform().position().y, 0, 0.1f);
  EXPECT_EQ(Values("elevator", "what"),
            (std::vector<std::string>{"elevator to target", "elevator at target",
                                      "elevator to origin", "elevator at origin"}));
  // A report of a made-up number of riders is dropped.
  car->IntValue(5, "Someone");
  EXPECT_TRUE(car->Players.empty());
}

}  // namespace
}  // namespace cumbre::test
