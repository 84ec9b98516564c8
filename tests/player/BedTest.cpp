// The bounce bed on the male character template, spawned by the game manager on a floor with the
// real touch controls and physics: a pad that carries a bed tag and bed settings throws the
// character high with the pad's jump values, pressing the jump button; anything less does not,
// and the character's own jump values come back once it stands again after the bounce.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Rigidbody.h"
#include "player/bed.h"
#include "player/controlador.h"
#include "tests/fixtures/audio/SoundPlayer.h"
#include "tests/fixtures/player/Course.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"
#include "tests/support/JournalRecords.h"
#include "world/bedSettings.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

constexpr Vec2 kBedWalkStick{0, 80};
constexpr float kBedPadTop = 0.2f;

struct PadValues {
  float forceJump = 5;
  float extraJumpTimeMod = 0.1f;
  float extraJumpPowerMod = 4;
  float baseJumpHeightMod = 3;
};

class BedTest : public TouchFixture {
 protected:
  // A pad of `depth` along z, its near edge `ahead` of the start point, with `tag`; with
  // `values` it carries bed settings.
  void Start(const std::string& tag, const PadValues* values, float ahead = 0.6f, float depth = 3) {
    SceneOptions options = CharacterOnAFloor(ctx, buttons, [&](MapScene& s, engine::World& w) {
      camera = MainCamera(w, {10, 1.6f, -2});
      s.game->MainCamara = &camera->transform();
      s.game->sm = SoundPlayer(w);
      const Vec3 start = s.StartOf(1);
      engine::BoxCollider* pad =
          Box(w, "Pad", {start.x, kBedPadTop / 2, start.z + ahead + depth / 2},
              {3, kBedPadTop, depth}, 0, tag);
      if (!values) return;
      auto* settings = pad->object().AddComponent<bedSettings>();
      settings->forceJump = values->forceJump;
      settings->extraJumpTimeMod = values->extraJumpTimeMod;
      settings->extraJumpPowerMod = values->extraJumpPowerMod;
      settings->baseJumpHeightMod = values->baseJumpHeightMod;
    });
    Build({.phone = true}, std::move(options));
    character = scene->game->jugador.get();
    ASSERT_NE(character, nullptr);
    control = character->GetComponent<controlador>();
    mover = character->GetComponent<engine::CharacterMover>();
    ASSERT_NE(character->GetComponent<bed>(), nullptr);
    normal = {mover->maxRiseSpeed, mover->extraJumpTime, mover->extraJumpPower,
              mover->jumpBaseHeight};
  }
  // Drops the character onto the pad from just above it.
  void OntoThePad() {
    const Vec3 at = character->transform().position();
    character->GetComponent<engine::Rigidbody>()->SetPosition({at.x, kBedPadTop + 0.3f, at.z + 2});
  }
  // The character's jump values now: rise speed cap, extra time, extra power, base height.
  std::vector<float> JumpValues() const {
    return {mover->maxRiseSpeed, mover->extraJumpTime, mover->extraJumpPower,
            mover->jumpBaseHeight};
  }
  // Steps `seconds`, keeping the highest the character's feet went above the pad.
  float HighestOver(float seconds) {
    float top = 0;
    for (float t = 0; t < seconds; t += kDt) {
      Frames(1);
      top = std::max(top, character->transform().position().y - kBedPadTop);
    }
    return top;
  }

  JournalRecords journal{ctx.journal()};
  inputMobile* buttons = nullptr;
  engine::Camera* camera = nullptr;
  engine::Object* character = nullptr;
  controlador* control = nullptr;
  engine::CharacterMover* mover = nullptr;
  std::vector<float> normal;
};

struct PadCase {
  const char* name;
  const char* tag;
  bool settings;
  bool busy;  // inside a scripted action
  bool bounces;
};

class BedPadTest : public BedTest, public ::testing::WithParamInterface<PadCase> {};

// Standing on the pad: only a bed-tagged pad with settings, under a character that is free to
// act, bounces it; it bounces again on each grounded frame once the 0.8 s mark has passed.
TEST_P(BedPadTest, OnlyABedTaggedPadWithSettingsBouncesAFreeCharacter) {
  const PadCase& c = GetParam();
  const PadValues values;
  ASSERT_NO_FATAL_FAILURE(Start(c.tag, c.settings ? &values : nullptr));
  Frames(20);
  control->haciendo = c.busy;
  journal.clear();
  OntoThePad();
  const float top = HighestOver(4);
  const auto bounces = journal.Of("bed");
  if (!c.bounces) {
    EXPECT_TRUE(bounces.empty());
    EXPECT_LT(top, 0.5f);
    EXPECT_EQ(JumpValues(), normal);
    return;
  }
  ASSERT_GE(bounces.size(), 2u);
  EXPECT_EQ(bounces[0]["surface"], "Pad");
  for (size_t i = 1; i < bounces.size(); ++i) {
    EXPECT_GE(bounces[i]["time"].get<float>() - bounces[i - 1]["time"].get<float>(),
              bed::kBounceSeconds - 1e-4f);
  }
  // The pad's base height, well above the character's own jump.
  EXPECT_NEAR(top, values.baseJumpHeightMod, 0.35f);
  // Each bounce's sound, at the character, through the sound player's global template.
  const auto sounds = journal.Of("sound");
  ASSERT_EQ(sounds.size(), bounces.size());
  EXPECT_EQ(sounds[0]["clip"], "bed bounce");
  EXPECT_EQ(sounds[0]["object"], bed::kSoundTemplate);
  EXPECT_EQ(sounds[0]["maxDistance"], bed::kMaxDistance);
}

INSTANTIATE_TEST_SUITE_P(
    Bed, BedPadTest,
    ::testing::Values(PadCase{"BedWithSettings", "bed", true, false, true},
                      PadCase{"BedWithoutSettings", "bed", false, false, false},
                      PadCase{"SettingsWithoutTheTag", "wood", true, false, false},
                      PadCase{"BusyCharacter", "bed", true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Walking over a narrow pad: the bounce writes the pad's values and presses jump; they stay
// through the flight and come back on the first grounded frame past the pad, after 0.8 s.
TEST_F(BedTest, TheBounceWritesThePadsValuesAndTheCharactersOwnComeBackOnLanding) {
  const PadValues values{
      .forceJump = 4, .extraJumpTimeMod = 0.05f, .extraJumpPowerMod = 2, .baseJumpHeightMod = 1.6f};
  ASSERT_NO_FATAL_FAILURE(Start("bed", &values, 1, 0.5f));
  Frames(20);
  journal.clear();
  Drag(0, {0, 0}, kBedWalkStick);
  const std::vector<float> boosted{values.forceJump * bed::kRiseSpeedFactor,
                                   values.extraJumpTimeMod, values.extraJumpPowerMod,
                                   values.baseJumpHeightMod};
  float bouncedAt = -1;
  float landedAt = -1;
  for (int frame = 0; frame < 300 && landedAt < 0; ++frame) {
    Frames(1);
    const float now = ctx.clock().time();
    if (bouncedAt < 0 && !journal.Of("bed").empty()) {
      bouncedAt = now;
      EXPECT_TRUE(buttons->jump);
    }
    if (bouncedAt < 0) continue;
    const bool back = now - bouncedAt >= bed::kBounceSeconds && mover->isGrounded();
    if (back) landedAt = now;
    EXPECT_EQ(JumpValues(), back ? normal : boosted) << "at " << now - bouncedAt << " s";
  }
  ASSERT_GE(bouncedAt, 0);
  ASSERT_GE(landedAt, 0);
  EXPECT_EQ(journal.Of("bed").size(), 1u);
  // Past the pad, on the floor.
  EXPECT_GT(character->transform().position().z, scene->StartOf(1).z + 1.5f);
  EXPECT_NEAR(character->transform().position().y, 0, 0.05f);
}

}  // namespace
}  // namespace cumbre::test
