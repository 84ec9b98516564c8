// The jetpack on the male character template, spawned by the game manager on a floor: the flight
// goes straight up 70 units along its curve, never past the target nor below the start, ends
// exactly there and stays; a second start flies on from where the character is; a duration of 0
// or less is an instant flight.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Curve.h"
#include "player/JetPack.h"
#include "player/controlador.h"
#include "tests/fixtures/audio/SoundPlayer.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"
#include "tests/support/JournalRecords.h"
#include "tests/support/VecExpect.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

class JetPackTest : public TouchFixture {
 protected:
  void Start() {
    SceneOptions options = CharacterOnAFloor(
        ctx, buttons, [&](MapScene& s, engine::World& w) { s.game->sm = SoundPlayer(w); });
    Build({.phone = true}, std::move(options));
    character = scene->game->jugador.get();
    ASSERT_NE(character, nullptr);
    jet = character->GetComponent<JetPack>();
    ASSERT_NE(jet, nullptr);
    control = character->GetComponent<controlador>();
    Frames(20);
    start = character->transform().position();
    journal.clear();
  }
  Vec3 Position() const { return character->transform().position(); }
  engine::Object* Child(const std::string& name) const {
    engine::Transform* t = character->transform().Find(name);
    return t ? &t->object() : nullptr;
  }

  JournalRecords journal{ctx.journal()};
  inputMobile* buttons = nullptr;
  engine::Object* character = nullptr;
  JetPack* jet = nullptr;
  controlador* control = nullptr;
  Vec3 start{0};
};

struct FlightCase {
  const char* name;
  std::vector<engine::Keyframe> keys;
};

class JetPackCurveTest : public JetPackTest, public ::testing::WithParamInterface<FlightCase> {};

// Whatever the curve does, the character stays on the vertical between the start and 70 units
// above it, reaches the top at the flight's end and stays there.
TEST_P(JetPackCurveTest, TheFlightStaysBetweenTheStartAndTheTargetAndEndsOnIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  jet->curva = engine::AnimationCurve(GetParam().keys);
  jet->tiempo = 2;
  jet->ExecuteJetPack();
  float lowest = 1e9f;
  float highest = -1e9f;
  for (int frame = 0; frame < 150; ++frame) {
    Frames(1);
    const Vec3 at = Position();
    EXPECT_NEAR(at.x, start.x, 1e-4f);
    EXPECT_NEAR(at.z, start.z, 1e-4f);
    lowest = std::min(lowest, at.y);
    highest = std::max(highest, at.y);
  }
  EXPECT_GE(lowest, start.y - 1e-4f);
  EXPECT_LE(highest, start.y + JetPack::kRise + 1e-4f);
  testsupport::ExpectNear(Position(), start + Vec3(0, JetPack::kRise, 0));
  // Up there for good: neither gravity nor the controls bring it down.
  Frames(120);
  testsupport::ExpectNear(Position(), start + Vec3(0, JetPack::kRise, 0));
}

INSTANTIATE_TEST_SUITE_P(JetPack, JetPackCurveTest,
                         ::testing::Values(FlightCase{"Straight", {{0, 0}, {1, 1}}},
                                           FlightCase{"Overshooting",
                                                      {{0, 0}, {0.5f, 1.6f}, {1, 1}}},
                                           FlightCase{"Dipping", {{0, 0}, {0.3f, -0.5f}, {1, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start stops the position stream, shows the jetpack, hides what it replaces, fires "fly"
// and plays the ignition at the character.
TEST_F(JetPackTest, TheStartShowsTheJetpackHidesTheBackpackAndPlaysTheIgnition) {
  ASSERT_NO_FATAL_FAILURE(Start());
  control->transmitir = true;
  Child("Backpack")->SetActive(true);
  jet->ExecuteJetPack();
  EXPECT_FALSE(control->transmitir);
  EXPECT_TRUE(Child("JetPack")->activeSelf());
  EXPECT_FALSE(Child("Backpack")->activeSelf());
  const auto sounds = journal.Of("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["clip"], "jetpack ignition");
  EXPECT_EQ(sounds[0]["object"], JetPack::kSoundTemplate);
  EXPECT_FLOAT_EQ(sounds[0]["maxDistance"].get<float>(), JetPack::kMaxDistance);
  Frames(10);
  EXPECT_TRUE(control->anim->GetCurrentStateInfo(0).IsName("Volar"));
}

// A second start mid-flight flies 70 units up from where the character is then.
TEST_F(JetPackTest, AStartDuringTheFlightRisesSeventyFromThere) {
  ASSERT_NO_FATAL_FAILURE(Start());
  jet->tiempo = 2;
  jet->ExecuteJetPack();
  Frames(60);
  const Vec3 midway = Position();
  ASSERT_GT(midway.y, start.y + 1);
  ASSERT_LT(midway.y, start.y + JetPack::kRise - 1);
  jet->ExecuteJetPack();
  Frames(150);
  testsupport::ExpectNear(Position(), midway + Vec3(0, JetPack::kRise, 0));
}

// A duration of 0 or less puts the character on the target inside the call.
TEST_F(JetPackTest, ADurationOfZeroOrLessIsAnInstantFlight) {
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const float tiempo : {0.0f, -1.0f}) {
    SCOPED_TRACE(tiempo);
    const Vec3 from = Position();
    jet->tiempo = tiempo;
    jet->ExecuteJetPack();
    testsupport::ExpectNear(Position(), from + Vec3(0, JetPack::kRise, 0));
    Frames(30);
    testsupport::ExpectNear(Position(), from + Vec3(0, JetPack::kRise, 0));
  }
}

}  // namespace
}  // namespace cumbre::test
