// Footsteps, the objects held in the hands and the position checkpoint on the male character
// template, spawned by the game manager on a floor with the real touch controls: tagged slabs
// on the floor give the surfaces, and every sound the sound player plays is a record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"
#include "player/ManageLocation.h"
#include "player/Posicionar.h"
#include "player/controlador.h"
#include "player/handleIk.h"
#include "player/myObject.h"
#include "player/step.h"
#include "tests/fixtures/audio/SoundPlayer.h"
#include "tests/fixtures/player/Course.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"
#include "tests/support/VecExpect.h"

namespace cumbre::test {
namespace {

using engine::IkGoal;
using engine::Vec3;
using nlohmann::json;

// Plays the male template on a floor with tagged slabs and judges footsteps, held objects and the
// checkpoint by the journal and the components' state. Start builds the scene, fetches the
// components, lets the character land and then empties the journal, so records belong to the test
// that follows. Steps come from the animation during a drag, from Footfall or from ForceStep; each
// one that sounds leaves a "step" record and a "sound" record. The stick, the step delay and the
// journal carry over between the parts of a test, so tests release or clear them before the next
// part.
constexpr Vec2 kWalkStick{0, 80};
// Inside the walking steps' dead zone: 0.2 of the stick's travel.
constexpr Vec2 kStickNudge{0, 20};
// The slabs meet at these distances along z, the direction of the walk: wood up to 4, metal up to
// 8, the bare one up to 12.
constexpr float kWoodEnd = 4;
constexpr float kMetalEnd = 8;
constexpr float kBareEnd = 12;

class StepTest : public TouchFixture {
 protected:
  StepTest() {
    // Set before the scene is built, so that records are captured from the beginning; the lambda
    // keeps a pointer to this fixture.
    ctx.journal().SetSink([this](const json& record) { journal.push_back(record); });
  }
  // The scene's teardown journals too, after the clock it reads is gone.
  ~StepTest() override { ctx.journal().SetSink({}); }

  void Start() {
    SceneOptions options = CharacterOnAFloor(ctx, buttons, [this](MapScene& s, engine::World& w) {
      // The camera stands well to the side of the walk, so a sound placed at the camera can't be
      // mistaken for one placed at the foot.
      camera = MainCamera(w, {10, 1.6f, -2});
      s.game->MainCamara = &camera->transform();
      s.game->sm = SoundPlayer(w);
      location = w.CreateObject("Location")->AddComponent<ManageLocation>();
      align = w.CreateObject("Align")->AddComponent<Posicionar>();
      s.game->posicionar = align;
      // The slabs are centred on the start's x, so a walk straight ahead crosses all three.
      const float x = s.StartOf(1).x;
      // Thin slabs on the floor, from behind the start on: wood, metal, then a bare one whose
      // tag no clip set lists.
      Box(w, "Wood", {x, 0.01f, (kWoodEnd - 2) / 2}, {4, 0.02f, kWoodEnd + 2}, 0, "wood");
      // A slab is given by centre and size: (4 + 8) / 2 = 6 with a length of 4 covers 4 to 8 and
      // meets its neighbours without a gap. Half the thickness of 0.02 as the centre's height
      // rests it on the floor.
      Box(w, "Metal", {x, 0.01f, (kWoodEnd + kMetalEnd) / 2}, {4, 0.02f, kMetalEnd - kWoodEnd}, 0,
          "metal");
      Box(w, "Bare", {x, 0.01f, (kMetalEnd + kBareEnd) / 2}, {4, 0.02f, kBareEnd - kMetalEnd}, 0,
          "carpet");
    });
    Build({.phone = true}, std::move(options));
    character = scene->game->jugador.get();
    ASSERT_NE(character, nullptr);
    control = character->GetComponent<controlador>();
    anim = control->anim.get();
    pasos = character->GetComponent<step>();
    hands = character->GetComponent<myObject>();
    grip = character->GetComponent<handleIk>();
    mover = character->GetComponent<engine::CharacterMover>();
    ASSERT_NE(pasos, nullptr);
    ASSERT_NE(hands, nullptr);
    ASSERT_NE(grip, nullptr);
    // The character has to be standing before its position is taken as spawn, since later
    // positions are offsets from it.
    Frames(20);
    ASSERT_TRUE(mover->isGrounded());
    spawn = character->transform().position();
    // Comes last, so the records of building and landing don't enter a test's counts.
    journal.clear();
  }

  std::vector<json> Records(std::string_view kind) const {
    std::vector<json> found;
    for (const auto& r : journal) {
      if (r["kind"] == kind) found.push_back(r);
    }
    return found;
  }
  // An animation footfall as the walk or run animation fires it, with the locomotion at `mode`.
  void Footfall(float mode, int value = 0) {
    // The parameter is written first because PlayStep judges the footfall by the locomotion value
    // it finds.
    anim->SetFloat(control->parametro, mode);
    pasos->PlayStep(value);
  }
  engine::Transform* Child(std::string_view name) const {
    return character->transform().Find(name);
  }
  engine::Rigidbody* Body() const { return character->GetComponent<engine::Rigidbody>(); }

  std::vector<json> journal;
  inputMobile* buttons = nullptr;
  engine::Camera* camera = nullptr;
  ManageLocation* location = nullptr;
  Posicionar* align = nullptr;
  engine::Object* character = nullptr;
  controlador* control = nullptr;
  engine::Animator* anim = nullptr;
  step* pasos = nullptr;
  myObject* hands = nullptr;
  handleIk* grip = nullptr;
  engine::CharacterMover* mover = nullptr;
  Vec3 spawn{0};
};

// ---- footsteps ----

TEST_F(StepTest, WalkingOverTheSlabsStepsWithEachSurfacesClipsAndKeepsThemOnAnUnlistedOne) {
  Start();
  EXPECT_EQ(pasos->surface(), "wood");
  Drag(0, {0, 0}, kWalkStick);
  int frames = 0;
  // Walks until z passes 11, well onto the bare slab, and gives up at 900 frames so that a stuck
  // character fails the test instead of hanging it.
  for (; character->transform().position().z < kBareEnd - 1 && frames < 900; ++frames) Frames(1);
  ASSERT_LT(frames, 900);
  const auto steps = Records("step");
  ASSERT_GE(steps.size(), 8u);
  std::vector<std::string> seen;
  for (const json& s : steps) {
    const float z = s["position"][2].get<float>();
    EXPECT_EQ(s["pace"], "walk");
    EXPECT_EQ(s["copy"], false);
    EXPECT_FLOAT_EQ(s["volume"].get<float>(), step::kLocalVolume);
    const std::string surface = s["surface"];
    EXPECT_THAT(s["clip"].get<std::string>(), testing::StartsWith("step " + surface + " "))
        << "at z " << z;
    // Steps within 0.1 of the seam are left unjudged, as a foot there may count for either slab. A
    // step at z = 3.95 may be wood or metal; one at 3.8 must be wood.
    if (z < kWoodEnd - 0.1f) {
      EXPECT_EQ(surface, "wood") << "at z " << z;
    }
    // There is no upper bound: beyond 8 the tag is one no clip set lists, and the metal clips have
    // to stay in use.
    if (z > kWoodEnd + 0.1f) {
      EXPECT_EQ(surface, "metal") << "at z " << z;
    }
    // Adds a surface when it differs from the last one, so wood, wood, metal becomes wood, metal.
    // A return to wood or a step named after the carpet would add a third entry.
    if (seen.empty() || seen.back() != surface) seen.push_back(surface);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"wood", "metal"}));
  // Makes sure a step did fall on the bare slab; without one the metal checks would say nothing
  // about an unlisted tag.
  EXPECT_GT(steps.back()["position"][2].get<float>(), kMetalEnd);
  // Each step went to the sound player as the character's step sound.
  const auto sounds = Records("sound");
  ASSERT_EQ(sounds.size(), steps.size());
  EXPECT_EQ(sounds[0]["object"], step::kSoundTemplate);
  const std::string first = sounds[0]["clip"];
  EXPECT_TRUE(first == "step wood 1" || first == "step wood 2") << first;
  // A distance of 0 asks for the template's own.
  EXPECT_EQ(sounds[0]["minDistance"], engine::AudioSource{}.minDistance);
  EXPECT_EQ(sounds[0]["spatialBlend"], 1);
  // The one-shot flag is part of the sound's record; the step is played as an ordinary sound.
  EXPECT_EQ(sounds[0]["oneShot"], false);
  // A step of one's own walk is heard from the camera.
  const Vec3 eye = camera->transform().position();
  // One camera position is compared with sounds from the entire walk, so the camera must have
  // stood still meanwhile.
  for (const json& sound : sounds) {
    EXPECT_EQ(sound["position"], json::array({eye.x, eye.y, eye.z}));
  }
}

TEST_F(StepTest, AFootfallSoundsOnlyInTheWalkBandWithTheStickPushedOrAboveTheRunThreshold) {
  struct Case {
    float mode;
    Vec2 stick;
    int value;
    const char* expected;  // the step's kind, or nullptr for silence
  };
  // The rows sit on both sides of each limit: 1.0 sounds while 0.9 and 1.1 are silent, and 1.8 is
  // silent where 2.0 sounds even with the stick at rest. The last row differs from the first in
  // its value alone and turns the pace from walk to run.
  const Case cases[] = {
      {1.0f, kWalkStick, 0, "walk"},  {1.0f, kStickNudge, 0, nullptr},
      {0.9f, kWalkStick, 0, nullptr}, {1.1f, kWalkStick, 0, nullptr},
      {1.5f, kWalkStick, 0, nullptr}, {1.8f, kWalkStick, 1, nullptr},
      {2.0f, {0, 0}, 1, "run"},       {1.0f, kWalkStick, 1, "run"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", stick " << c.stick.y);
    // A row with a resting stick starts no touch, and the matching release below is skipped for it
    // as well.
    if (c.stick.y != 0) Drag(0, {0, 0}, c.stick);
    Frames(30);
    // Thirty frames with the stick pushed may have made steps of their own; they are dropped so
    // that the count covers the one footfall below.
    journal.clear();
    // The walk animation's own footfalls have run the step timer; this case is about the band.
    pasos->duracion = 0;
    Footfall(c.mode, c.value);
    const auto steps = Records("step");
    if (c.expected) {
      ASSERT_EQ(steps.size(), 1u);
      EXPECT_EQ(steps[0]["pace"], c.expected);
    } else {
      EXPECT_TRUE(steps.empty());
    }
    if (c.stick.y != 0) script.TouchEnd(0);
    // Lets the release take effect, so the next row doesn't start with the old push.
    Frames(2);
  }
}

TEST_F(StepTest, FootfallsCloserThanTheDelayMakeOneSoundAndTheDelayFollowsTheStepsKind) {
  Start();
  Drag(0, {0, 0}, kWalkStick);
  Footfall(1);
  // duracion holds a point in time, not a length: the moment from which the next footfall may
  // sound.
  EXPECT_FLOAT_EQ(pasos->duracion, ctx.clock().time() + pasos->delayWalk);
  Frames(1);
  Footfall(1);
  // The second footfall comes one frame later, inside the delay, and is swallowed: the count stays
  // at 1.
  EXPECT_EQ(Records("step").size(), 1u);
  // The cast cuts off a fraction of a frame, and the extra frame makes sure the delay has passed.
  Frames(static_cast<int>(pasos->delayWalk / kDt) + 1);
  Footfall(2.0f, 1);
  EXPECT_EQ(Records("step").size(), 2u);
  EXPECT_FLOAT_EQ(pasos->duracion, ctx.clock().time() + pasos->delayRun);
}

TEST_F(StepTest, NoFootfallSoundsInTheAir) {
  Start();
  // Lifts the body 3 above the start; two frames later it is still falling, and the assertion
  // below makes sure of it.
  Body()->SetPosition(spawn + Vec3(0, 3, 0));
  Frames(2);
  ASSERT_FALSE(mover->isGrounded());
  // The same mode and value sound on the ground, so the silence here comes from being in the air.
  Footfall(2.0f, 1);
  pasos->ForceStep(0.7f);
  EXPECT_TRUE(Records("step").empty());
  // A scripted move lets its forced steps sound off the ground.
  pasos->forzarPasos = true;
  pasos->ForceStep(0.7f);
  ASSERT_EQ(Records("step").size(), 1u);
  // Reset on the controller also takes back the permission, so later forced steps need the ground
  // again.
  control->Reset();
  EXPECT_FALSE(pasos->forzarPasos);
}

TEST_F(StepTest, AForcedStepIgnoresTheDelayAndSetsAShorterOne) {
  Start();
  Drag(0, {0, 0}, kWalkStick);
  Footfall(1);
  // Falls in the same frame as the footfall before it, when the delay has only just begun, and
  // sounds all the same.
  pasos->ForceStep(0.7f);
  const auto steps = Records("step");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1]["pace"], "forced");
  EXPECT_FLOAT_EQ(steps[1]["volume"].get<float>(), step::kForcedVolume);
  // A forced step doesn't wait for the delay but still sets one, a fraction of the running delay,
  // which holds back the animation's footfalls after it.
  EXPECT_FLOAT_EQ(pasos->duracion,
                  ctx.clock().time() + pasos->delayRun / step::kForcedDelayDivisor);
  const auto sounds = Records("sound");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_FLOAT_EQ(sounds[1]["volume"].get<float>(), step::kForcedVolume);
  EXPECT_EQ(sounds[1]["object"], step::kSoundTemplate);
}

TEST_F(StepTest, WithoutClipsAStepPlaysNothingAndLeavesTheDelay) {
  Start();
  // Both lists are emptied, so neither can supply a clip.
  pasos->sonido.clear();
  pasos->StepSounds.clear();
  Drag(0, {0, 0}, kWalkStick);
  const float before = pasos->duracion;
  Footfall(1);
  pasos->ForceStep(0.7f);
  EXPECT_TRUE(Records("step").empty());
  EXPECT_TRUE(Records("sound").empty());
  // Exactly equal: a step that found no clip must not start the delay, or it would hold back the
  // next one that could sound.
  EXPECT_EQ(pasos->duracion, before);
}

TEST_F(StepTest, TheAlignmentWalkStepsEveryFewTenthsWhileStillFarFromTheSpot) {
  Start();
  engine::Transform* spot = &ctx.world().CreateObject("Spot")->transform();
  spot->SetPosition(spawn + Vec3(0, 0, 3));
  // A low pace stretches the approach, so that several steps fit in before the walk comes close to
  // the spot.
  align->Parametros(spot, 0.05f, {0, 0}, 0);
  align->AjustarPosicion(false);
  int frames = 0;
  for (; !align->listo && frames < 400; ++frames) Frames(1);
  ASSERT_TRUE(align->listo);
  const auto steps = Records("step");
  // The walk closes in fast, then slowly: it is within 0.2 of the spot after about 1.25 s, so
  // steps sound at 0, 0.6 and 1.2 s, and none in the slow end.
  ASSERT_EQ(steps.size(), 3u);
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i]["pace"], "forced");
    if (i > 0) {
      const float gap = steps[i]["time"].get<float>() - steps[i - 1]["time"].get<float>();
      // Steps can start on frame boundaries alone, so a gap may miss 0.6 by up to one frame; the
      // rest allows for rounding.
      EXPECT_NEAR(gap, 0.6f, kDt + 1e-4f);
    }
  }
}

// ---- held objects and the hand grip ----

TEST_F(StepTest, SelectingAnObjectShowsItAloneWithTheHandsOnItsGrips) {
  Start();
  engine::Transform* lantern = Child("Lantern");
  engine::Transform* rope = Child("Rope");
  ASSERT_NE(lantern, nullptr);
  ASSERT_NE(rope, nullptr);
  EXPECT_FALSE(lantern->object().activeSelf());
  // The rope comes first, so the hands end on it although the lantern after it is switched off.
  ASSERT_EQ(hands->objetos.size(), 2u);
  std::swap(hands->objetos[0], hands->objetos[1]);
  // Confirms that the swap put the rope, id 5, in front. With the template's order the test
  // wouldn't cover a later entry being switched off.
  ASSERT_EQ(hands->objetos[0].idDataIv, 5);
  EXPECT_EQ(hands->ObjInHand(true, 5), rope);
  EXPECT_TRUE(rope->object().activeSelf());
  EXPECT_FALSE(lantern->object().activeSelf());
  // A reference to the animator's live state, so the checks after the second selection see the new
  // grips without fetching it again.
  const engine::IkState& ik = anim->ik();
  EXPECT_EQ(ik.weight, 1);
  EXPECT_EQ(ik.leftHand.target.get(), rope->Find("GripL"));
  EXPECT_EQ(ik.leftHand.positionWeight, 1);
  EXPECT_EQ(ik.leftHand.rotationWeight, 1);
  EXPECT_EQ(ik.rightHand.positionWeight, 1);
  // The rope has no grip for the right hand. Its weight is 1 all the same and the target stays
  // null, so users of the goal have to expect a weight without a target.
  EXPECT_EQ(ik.rightHand.target.get(), nullptr);
  ASSERT_NE(hands->actualPackHand(), nullptr);
  EXPECT_EQ(hands->actualPackHand()->name, "Rope");
  EXPECT_TRUE(hands->IsCarryObject());

  // The other way round: the lantern is now last, and its grips replace the rope's.
  EXPECT_EQ(hands->ObjInHand(true, 3), lantern);
  EXPECT_TRUE(lantern->object().activeSelf());
  EXPECT_FALSE(rope->object().activeSelf());
  EXPECT_EQ(ik.leftHand.target.get(), lantern->Find("GripL"));
  EXPECT_EQ(ik.rightHand.target.get(), lantern->Find("GripR"));
  EXPECT_EQ(ik.weight, 1);
  // The animator's IK pass resolves the goals on the grips.
  Frames(1);
  // A frame above 0 shows that the IK pass has run, so the pose read next is a resolved one and
  // not the initial state.
  EXPECT_GT(anim->ikPose().frame, 0u);
  EXPECT_EQ(anim->ikPose().state.rightHand.target.get(), lantern->Find("GripR"));
}

TEST_F(StepTest, AnUnknownIdHidesEverythingAndASwitchedOffEntryIsRemembered) {
  Start();
  hands->ObjInHand(true, 3);
  // No entry has id 99. The call still goes through the list: it hides the lantern, forgets the
  // entry in hand, lowers the hands and returns null.
  EXPECT_EQ(hands->ObjInHand(true, 99), nullptr);
  EXPECT_FALSE(hands->IsCarryObject());
  EXPECT_EQ(hands->actualPackHand(), nullptr);
  EXPECT_EQ(anim->ik().weight, 0);
  EXPECT_EQ(anim->ik().leftHand.positionWeight, 0);
  EXPECT_FALSE(Child("Lantern")->object().activeSelf());

  // Switching an entry off still returns it and keeps it as the actual one. actualPackHand can
  // thus be set while IsCarryObject is false, and one can't stand in for the other.
  EXPECT_EQ(hands->ObjInHand(false, 3), Child("Lantern"));
  EXPECT_FALSE(hands->IsCarryObject());
  ASSERT_NE(hands->actualPackHand(), nullptr);
  EXPECT_EQ(hands->actualPackHand()->name, "Lantern");

  hands->ObjInHand(true, 3);
  // Unlike switching off, this forgets the entry too.
  hands->ResetAll();
  EXPECT_FALSE(hands->IsCarryObject());
  EXPECT_EQ(hands->actualPackHand(), nullptr);
}

TEST_F(StepTest, OfEntriesSharingAnIdOnlyTheLastIsShown) {
  Start();
  // A copy by value, so adding to the list below can't invalidate it. The ids are then 3, 5, 3,
  // and the lantern and the twin both match 3.
  ObjInPlayerHand twin = hands->objetos[1];  // the rope's grip, under the lantern's id
  twin.name = "Twin";
  twin.idDataIv = 3;
  hands->objetos.push_back(twin);
  EXPECT_EQ(hands->ObjInHand(true, 3), Child("Rope"));
  EXPECT_EQ(hands->actualPackHand()->name, "Twin");
  // The lantern matched first but is hidden again when the later match takes over, so one object
  // is left showing.
  EXPECT_FALSE(Child("Lantern")->object().activeSelf());
  EXPECT_TRUE(Child("Rope")->object().activeSelf());
}

TEST_F(StepTest, HoldShowsAnObjectForTheScenesAndMinusOneEmptiesTheHands) {
  Start();
  // Sent by name, the way a scene reaches the component, with the item's id as the argument.
  character->SendMessage("Hold", engine::Value(3));
  EXPECT_TRUE(Child("Lantern")->object().activeSelf());
  character->SendMessage("Hold", engine::Value(myObject::kNothing));
  EXPECT_FALSE(hands->IsCarryObject());
  const auto held = Records("held");
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0]["item"], 3);
  EXPECT_EQ(held[0]["shown"], "Lantern");
  EXPECT_EQ(held[1]["shown"], "");
}

TEST_F(StepTest, AGripRaisesTheHandsAndAimsTheLookOnlyAtAGivenTarget) {
  Start();
  engine::Transform* handle = Child("Lantern");
  // Starts from lowered hands, so the weights checked next come from SetIk and not from the
  // template.
  grip->LeaveIk();
  EffectorsIk none;
  // Effectors without a single target still raise both hands to full weight; the look alone
  // depends on having a target.
  grip->SetIk(none);
  const engine::IkState& ik = anim->ik();
  EXPECT_EQ(ik.weight, 1);
  EXPECT_EQ(ik.leftHand.positionWeight, 1);
  EXPECT_EQ(ik.rightHand.positionWeight, 1);
  EXPECT_EQ(ik.lookAtWeight, 0);
  EXPECT_EQ(ik.lookAtTarget.get(), nullptr);
  EffectorsIk aimed;
  aimed.lookAt = handle;
  grip->SetIk(aimed);
  EXPECT_EQ(ik.lookAtWeight, 1);
  EXPECT_EQ(ik.lookAtTarget.get(), handle);
  // Has to lower the look as well, which the aimed grip had raised to 1.
  grip->LeaveIk();
  EXPECT_EQ(ik.weight, 0);
  EXPECT_EQ(ik.leftHand.positionWeight, 0);
  EXPECT_EQ(ik.rightHand.positionWeight, 0);
  EXPECT_EQ(ik.lookAtWeight, 0);
}

// ---- the position checkpoint ----

TEST_F(StepTest, ACheckpointReturnsALittleAboveTheLastSavedSpotWithItsTurn) {
  Start();
  // Before any save the checkpoint is where the character was spawned.
  const Vec3 start = location->LastPlayerPosition;
  testsupport::ExpectNear(start, scene->StartOf(1));
  location->LoadLocation();
  // Read with no frame in between: loading moves the body at once, and gravity hasn't yet taken
  // back any of the raise.
  testsupport::ExpectNear(Body()->position(), start + Vec3(0, ManageLocation::kRaise, 0));
  Frames(30);
  Drag(0, {0, 0}, kWalkStick);
  Frames(60);
  location->SaveLocation();
  Frames(60);
  // The second save replaces the first, made 60 frames earlier on the walk. Position and turn are
  // read right after it, before another frame can move the body.
  location->SaveLocation();
  const Vec3 second = Body()->position();
  const engine::Quat turn = Body()->rotation();
  Frames(60);
  script.TouchEnd(0);
  Frames(10);
  // The character has to be well past the saved spot, or a load that did nothing could pass for a
  // return.
  ASSERT_GT(Body()->position().z, second.z + 1);
  location->LoadLocation();
  testsupport::ExpectNear(Body()->position(), second + Vec3(0, ManageLocation::kRaise, 0));
  testsupport::ExpectSameRotation(Body()->rotation(), turn);
  // It drops onto the floor and stays there.
  Frames(30);
  EXPECT_TRUE(mover->isGrounded());
  // Landing close to the saved z shows that the walk's speed wasn't carried along through the
  // load.
  EXPECT_NEAR(Body()->position().z, second.z, 0.05f);
}

TEST_F(StepTest, ACheckpointIsNeitherSavedNorLoadedDuringAnAction) {
  Start();
  location->SaveLocation();
  const Vec3 saved = location->LastPlayerPosition;
  // Moves away from the saved spot, so a save wrongly accepted while busy would change the stored
  // position.
  Body()->SetPosition(spawn + Vec3(0, 0, 3));
  Frames(10);
  control->haciendo = true;
  location->SaveLocation();
  EXPECT_EQ(location->LastPlayerPosition, saved);
  const Vec3 busyAt = Body()->position();
  location->LoadLocation();
  EXPECT_EQ(Body()->position(), busyAt);
  const auto refused = Records("checkpoint");
  // The accepted save at the top is the first of the three records, which is why the refusals are
  // at 1 and 2.
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[1]["what"], "save refused: busy");
  EXPECT_EQ(refused[2]["what"], "load refused: busy");
  // Ends the action: Reset clears the busy flag, and the same load that was refused now goes
  // through to the spot saved before the move.
  control->Reset();
  location->LoadLocation();
  testsupport::ExpectNear(Body()->position(), saved + Vec3(0, ManageLocation::kRaise, 0));
}

}  // namespace
}  // namespace cumbre::test
