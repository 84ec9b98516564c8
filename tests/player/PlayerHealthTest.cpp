// The local player's health on the male character template standing on real physics: hits
// through the hub's AttackPlayer (toughness, the train's shield, the knock-back, the drop rule),
// the blood overlay and the life bar, healing on the stepped clock, death (the order of what it
// does and the controls it locks), and revival at the player's revival point through a finger
// on the revive button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "camera/ManagePostProcessing.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterMover.h"
#include "engine/ui/Button.h"
#include "frame/Eventos.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/playerHealth.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/motor.h"
#include "tests/fixtures/audio/SoundPlayer.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

constexpr Vec3 kForward{0, 0, 1};
// The revive button, on the right of the screen in front of the stick's touch area.
constexpr Vec2 kReviveAt{300, 200};
// A different finger from the stick's, so a press on the button and a drag on the stick stay
// separate touches.
constexpr int kReviveFinger = 5;
constexpr int kStickFinger = 0;
// Both colours are opaque, so any alpha below 1 on the overlay comes from the health, not from the
// colour it was given.
const engine::Color kOriginal{0.8f, 0.1f, 0.1f, 1};
const engine::Color kDead{0.2f, 0, 0, 1};
// Frames of 1/60 s in `seconds`.
int FramesIn(float seconds) {
  // Rounds rather than truncates, because a float quotient can land just under a whole number and
  // lose a frame: 0.1 s gives 6 frames, 3.9 s gives 234.
  return static_cast<int>(std::lround(seconds / kDt));
}

// Fixture for the tests below. Each calls Start first, which builds the scene and fills the
// pointers; hits then go in through the hub, and the results are read from the components, from
// the happenings noted by listeners and from the journal records.
class PlayerHealthTest : public TouchFixture {
 protected:
  // The character gets toughness `dureza` before its first tick, then settles on the floor.
  void Start(float dureza = 1) {
    // BuildHealth runs as part of the scene's construction, so the health exists before the first
    // tick and before the revive button is wired to it.
    SceneOptions options = CharacterOnAFloor(
        ctx, buttons, [this](MapScene& s, engine::World& w) { BuildHealth(s, w); });
    Build({.phone = true}, std::move(options));
    AddReviveButton();
    character = scene->game->jugador.get();
    ASSERT_NE(character, nullptr);
    control = character->GetComponent<controlador>();
    m = character->GetComponent<motor>();
    m->dureza = dureza;
    // The sink is in place before the settling frames, so records may already hold entries when a
    // test begins; a test that counts everything of one kind clears them first.
    ctx.journal().SetSink([this](const nlohmann::json& r) { records.push_back(r); });
    Frames(20);
    ASSERT_TRUE(character->GetComponent<engine::CharacterMover>()->isGrounded());
  }

  // The scene goes with the fixture's context, after the records: it records no more.
  void TearDown() override { ctx.journal().SetSink({}); }

  void BuildHealth(MapScene& s, engine::World& w) {
    engine::Object* o = w.CreateObject("Health");
    health = o->AddComponent<playerHealth>();
    blood = w.CreateObject("Blood", o)->AddComponent<engine::Image>();
    heal = w.CreateObject("Heal", o)->AddComponent<engine::Image>();
    lifebar = w.CreateObject("Lifebar", o)->AddComponent<engine::Image>();
    // Created but not handed to the health: barHealTrain stays unset until a test connects it,
    // which gives the case of a train without a bar.
    trainBar = w.CreateObject("TrainBar", o)->AddComponent<engine::Image>();
    health->blood = blood;
    health->heal = heal;
    health->lifebar = lifebar;
    health->OriginalColor = kOriginal;
    health->DeadColor = kDead;
    // The same id under which the revival test looks up point 1 in the scene's rising pack.
    health->PackPointId = "rising";
    for (const char* name : {"JumpButton", "RunButton"}) {
      hidden.push_back(w.CreateObject(name, o));
      // The address is that of the object's own transform, not of the vector's element, so it
      // stays good when hidden grows.
      health->hideButton.emplace_back(&hidden.back()->transform());
    }
    health->eventoMorir = Sequence(w, "Morir", "eventoMorir");
    health->eventoRecusitar = Sequence(w, "Recusitar", "eventoRecusitar");
    s.game->ph = health;
    s.game->MainCamara = &MainCamera(w, {10, 1.6f, -2})->transform();
    auto* sound = SoundPlayer(w, "Sound");
    // One clip in each list, with its own name, so the journal's clip name tells which list was
    // played.
    sound->hurtMale = {Clip("male hurt")};
    sound->hutrFemale = {Clip("female hurt")};
    s.game->sm = sound;
    s.game->mpp = w.CreateObject("Distortion")->AddComponent<ManagePostProcessing>();
    // These listeners write into the same list as the two sequences, which is what lets a test
    // compare the order of hub events and sequence steps.
    s.hub->PlayerIsDead.AddListener([this] { Happened("PlayerIsDead"); });
    s.hub->BlindEnemy.AddListener(
        [this](bool b) { Happened(b ? "BlindEnemy true" : "BlindEnemy false"); });
  }
  // A sequence of one immediate step that notes `what`.
  Eventos* Sequence(engine::World& w, const std::string& name, const std::string& what) {
    auto* sequence = w.CreateObject(name)->AddComponent<Eventos>();
    sequence->eventos.resize(1);
    // The text is captured by value because the listener runs long after this call has returned.
    sequence->eventos[0].evento.AddListener([this, what] { Happened(what); });
    return sequence;
  }
  static engine::AssetRef<engine::AudioClip> Clip(const std::string& name) {
    return {name, std::make_shared<engine::AudioClip>(engine::AudioClip{name, 0.5f})};
  }

  // What happened, with the state the player was in at that moment.
  struct Happening {
    std::string what;
    bool muerto = false;
    bool stickLocked = false;
    bool blocked = false;
    bool buttonsShown = false;
    float heridas = 0;
  };
  void Happened(const std::string& what) {
    // The first hidden button stands for both of them in the snapshot.
    happenings.push_back({what, health->muerto, stick->bloqueado, buttons->block,
                          hidden[0]->activeSelf(), health->heridas});
  }
  std::vector<std::string> What() const {
    std::vector<std::string> out;
    for (const Happening& h : happenings) out.push_back(h.what);
    return out;
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const Happening& h : happenings) n += h.what == what;
    return n;
  }
  // The player records of the health: "dead" and "revived".
  int Recorded(const std::string& what) const {
    int n = 0;
    for (const nlohmann::json& r : records) {
      // A record without one of the fields reads as an empty string there and so matches nothing.
      n += r.value("kind", "") == "player" && r.value("what", "") == what;
    }
    return n;
  }
  std::vector<nlohmann::json> Journaled(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& r : records) {
      if (r.value("kind", "") == kind) out.push_back(r);
    }
    return out;
  }

  // The revive button on the canvas, wired as the scenes wire it.
  void AddReviveButton() {
    engine::World::Construction construction(ctx.world());
    engine::Object& button = Rect("Revive", canvas, kReviveAt, {80, 80})->object();
    button.AddComponent<engine::Image>();
    // The press reaches the health by object, component name and method name, the way a scene
    // stores it, so renaming CheckRevive breaks this wiring without a compile error.
    button.AddComponent<engine::Button>()->onPress.persistentCalls.push_back(
        {&health->object(), "playerHealth", "CheckRevive", false, {}});
  }
  // A finger on the revive button for a frame, then off it for a frame.
  void PressRevive() {
    // Press and release each get a frame of their own, so the interface sees both states of the
    // finger.
    script.TouchBegin(kReviveFinger, Screen(kReviveAt));
    Frames(1);
    script.TouchEnd(kReviveFinger);
    Frames(1);
  }

  // Goes through the hub and not straight to the health, so the health's subscription is part of
  // what is tested. The effects checked right after a hit happen within this call, with no frame
  // in between.
  void Hit(float damage, Vec3 direction = kForward) {
    ManageEvent::Emit(&ManageEvent::AttackPlayer, "AttackPlayer", damage, direction);
  }
  void Kill() {
    // Lethal in one blow from no wounds at toughness 1. The player must not be busy, unless
    // forceDamage is set, or the hit is dropped.
    Hit(100);
    ASSERT_TRUE(health->muerto);
  }
  Vec3 Feet() const { return character->transform().position(); }
  // A finger dragged up the stick and held for `frames` frames; how far the character went.
  float Walked(int frames) {
    const Vec3 from = Feet();
    Drag(kStickFinger, {0, 0}, {0, 80});
    Frames(frames);
    script.TouchEnd(kStickFinger);
    // One more frame lets the release take effect, so the next walk starts from a free stick.
    Frames(1);
    const Vec3 to = Feet();
    // Horizontal distance only; a change in height does not count as walking.
    return std::hypot(to.x - from.x, to.z - from.z);
  }

  // Plain pointers into the scene, which owns the objects; they are null until Start has run.
  inputMobile* buttons = nullptr;
  playerHealth* health = nullptr;
  engine::Image* blood = nullptr;
  engine::Image* heal = nullptr;
  engine::Image* lifebar = nullptr;
  engine::Image* trainBar = nullptr;
  std::vector<engine::Object*> hidden;
  engine::Object* character = nullptr;
  controlador* control = nullptr;
  motor* m = nullptr;
  std::vector<Happening> happenings;
  std::vector<nlohmann::json> records;
};

// Expected wounds are damage times dureza and, on a train, times one minus the bar's fill, capped
// at 100. For 40 damage, toughness 2 and a fill of 0.75 that is 40 * 2 * 0.25 = 20.
struct HitCase {
  const char* name;
  float dureza;
  bool onTrain;
  // The train bar's fill; negative: the scene has no train bar.
  float trainFill;
  float damage;
  float wounds;
  // Whether the character is being thrown right after the hit. On the train it is not, even when
  // the damage gets through.
  bool knockBack;
};

class PlayerHealthHitTest : public PlayerHealthTest,
                            public ::testing::WithParamInterface<HitCase> {};

TEST_P(PlayerHealthHitTest, AHitIsScaledByToughnessAndShieldedByTheTrainBar) {
  const HitCase& c = GetParam();
  Start(c.dureza);
  // A negative fill skips this, so barHealTrain stays unset and the hit counts in full.
  if (c.trainFill >= 0) {
    trainBar->SetFillAmount(c.trainFill);
    health->barHealTrain = trainBar;
  }
  ManageEvent::Emit(&ManageEvent::IsOnTrain, "IsOnTrain", c.onTrain);
  engine::log::Capture log;
  Hit(c.damage);
  EXPECT_FLOAT_EQ(health->heridas, c.wounds);
  EXPECT_EQ(m->isThrowingAway, c.knockBack);
  EXPECT_EQ(health->muerto, c.wounds >= 100);
  // The logged factor comes from the bar even off the train, where the wounds ignore it: the plain
  // case logs 0 and still takes 30. Without a bar the factor is 1, hence the max with zero.
  EXPECT_TRUE(log.Contains(fmt::format("{} extra damage", 1 - std::max(c.trainFill, 0.0f))));
}

// The lethal case overshoots on purpose: 34 * 3 = 102 is kept at 100. The case names become part
// of the test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Hits, PlayerHealthHitTest,
    ::testing::Values(HitCase{"plain", 1, false, 1, 30, 30, true},
                      HitCase{"tough", 0.5f, false, 1, 30, 15, true},
                      HitCase{"frail", 2, false, 1, 30, 60, true},
                      // Death ends the knock-back it asked for.
                      HitCase{"lethal_at_once", 3, false, 1, 34, 100, false},
                      HitCase{"on_a_full_train", 1, true, 1, 30, 0, false},
                      HitCase{"on_an_empty_train", 1, true, 0, 30, 30, false},
                      HitCase{"on_a_quarter_damaged_train", 2, true, 0.75f, 40, 20, false},
                      HitCase{"on_a_train_without_a_bar", 1, true, -1, 40, 40, false}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerHealthTest, WoundsStayWithinZeroAndAHundred) {
  Start(2);
  // At toughness 2 each hit is worth 60, so the second would reach 120; the sum stops at 100 and
  // kills once.
  Hit(30);
  Hit(30);
  EXPECT_FLOAT_EQ(health->heridas, 100);
  EXPECT_EQ(Count("PlayerIsDead"), 1);
}

TEST_F(PlayerHealthTest, HitsThatAreNoHitsAreDroppedAndLogged) {
  Start();
  // Starts from 20 wounds so that a bad hit shows up either way: a negative one let through would
  // lower them, a non-finite one would spoil them.
  Hit(20);
  engine::log::Capture log;
  const struct {
    const char* name;
    float damage;
    Vec3 direction;
  } cases[] = {
      {"negative", -50, kForward},
      {"not a number", std::nanf(""), kForward},
      {"infinite", INFINITY, kForward},
      {"direction not a number", 10, {std::nanf(""), 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Hit(c.damage, c.direction);
    EXPECT_FLOAT_EQ(health->heridas, 20);
  }
  EXPECT_EQ(log.Count("is not a hit; it is dropped"), 4u);
}

// A hit on a player with haciendo set is dropped unless forceDamage is set as well.
struct DropCase {
  const char* name;
  bool haciendo;
  bool forceDamage;
  float wounds;
};

class PlayerHealthDropTest : public PlayerHealthTest,
                             public ::testing::WithParamInterface<DropCase> {};

TEST_P(PlayerHealthDropTest, ABusyPlayerIsNotHurtUnlessTheHitIsForced) {
  const DropCase& c = GetParam();
  Start();
  control->haciendo = c.haciendo;
  health->forceDamage = c.forceDamage;
  Hit(30);
  EXPECT_FLOAT_EQ(health->heridas, c.wounds);
}

INSTANTIATE_TEST_SUITE_P(Drops, PlayerHealthDropTest,
                         ::testing::Values(DropCase{"idle", false, false, 30},
                                           DropCase{"busy", true, false, 0},
                                           DropCase{"busy_at_the_turret", true, true, 30}),
                         [](const ::testing::TestParamInfo<DropCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PlayerHealthTest, DeathClearsTheTurretsForceAndASecondLethalHitDoesNothing) {
  Start();
  health->forceDamage = true;
  Kill();
  EXPECT_FALSE(health->forceDamage);
  Hit(100);
  // A few frames give a repeated death sequence the chance to show up before the counts are read.
  Frames(5);
  EXPECT_EQ(Count("PlayerIsDead"), 1);
  EXPECT_EQ(Count("eventoMorir"), 1);
  EXPECT_EQ(Recorded("dead"), 1);
}

TEST_F(PlayerHealthTest, TheOverlayFlashesAndSettlesAndTheLifeBarShowsWhatIsLeft) {
  Start();
  Hit(30);
  // With 30 wounds the overlay rests at 0.3 and flashes 0.2 above that, at 0.5; the life bar shows
  // the remaining 0.7.
  EXPECT_NEAR(blood->color.a, 0.5f, 1e-5f);
  EXPECT_NEAR(lifebar->fillAmount(), 0.7f, 1e-5f);
  EXPECT_EQ(blood->color.r, kOriginal.r);
  Frames(FramesIn(0.1f));
  EXPECT_GT(blood->color.a, 0.3f);
  EXPECT_LT(blood->color.a, 0.5f);
  // 0.35 s after the hit the flash is over, and healing is still seconds away, so the alpha is
  // exactly the wounds' share.
  Frames(FramesIn(0.25f));
  EXPECT_NEAR(blood->color.a, 0.3f, 1e-5f);
  // Above 80 wounds the flash would pass full opacity: it stops there.
  Hit(60);
  EXPECT_FLOAT_EQ(blood->color.a, 1);
  Frames(FramesIn(0.35f));
  EXPECT_NEAR(blood->color.a, 0.9f, 1e-5f);

  // 90 + 50 is capped at 100: the bar is empty and the overlay takes the dead colour, which then
  // stays opaque instead of settling lower.
  Hit(50);
  EXPECT_EQ(lifebar->fillAmount(), 0);
  EXPECT_EQ(blood->color.r, kDead.r);
  Frames(FramesIn(0.3f));
  EXPECT_FLOAT_EQ(blood->color.a, 1);
}

TEST_F(PlayerHealthTest, AHitSoundsHurtsAndPulsesTheDistortion) {
  Start();
  // Drops whatever was journaled while the character settled, so the counts below belong to this
  // hit alone.
  records.clear();
  Hit(40);
  const std::vector<nlohmann::json> sounds = Journaled("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["clip"], "male hurt");
  EXPECT_EQ(sounds[0]["object"], "global");
  EXPECT_EQ(sounds[0]["volume"], 1);
  EXPECT_EQ(sounds[0]["spatialBlend"], 1);
  const std::vector<nlohmann::json> pulses = Journaled("distortion");
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_NEAR(pulses[0]["amount"].get<float>(), 1.0f, 1e-5f);
  EXPECT_NEAR(pulses[0]["reach"].get<float>(), 0.3f, 1e-5f);
  // The gender is read at each hit, so changing it here switches the clip for the next one.
  control->genero = Genero::Female;
  Hit(10);
  EXPECT_EQ(Journaled("sound").back()["clip"], "female hurt");
}

TEST_F(PlayerHealthTest, HealingStartsFourSecondsAfterTheLastHitAndTakesTen) {
  Start();
  Hit(40);
  Frames(FramesIn(3.9f));
  EXPECT_FLOAT_EQ(health->heridas, 40);
  // Now 9.1 s after the hit, 5.1 s into the ten-second heal: 40 * 0.49 = 19.6, within the
  // tolerance around 20.
  Frames(FramesIn(0.2f) + FramesIn(5));
  EXPECT_NEAR(health->heridas, 20, 0.5f);
  EXPECT_NEAR(lifebar->fillAmount(), 1 - health->heridas / 100, 1e-5f);
  // A hit while healing stops the heal and starts the wait again.
  Hit(10);
  // Read back rather than written as a number, because the interrupted heal left a fraction.
  const float wounds = health->heridas;
  Frames(FramesIn(3.9f));
  EXPECT_FLOAT_EQ(health->heridas, wounds);
  // 14.1 s after the last hit: four of waiting, ten of healing and a small margin, so the end
  // values can be compared exactly.
  Frames(FramesIn(0.2f) + FramesIn(10));
  EXPECT_EQ(health->heridas, 0);
  EXPECT_EQ(lifebar->fillAmount(), 1);
  EXPECT_EQ(blood->color.a, 0);
}

TEST_F(PlayerHealthTest, DeathLocksTheControlsHidesTheButtonsAndBlindsTheMonsterInOrder) {
  Start();
  // Set beforehand so that the last check shows death clearing it.
  pause->GamePaused = true;
  Hit(100);
  ASSERT_EQ(What(), (std::vector<std::string>{"PlayerIsDead", "BlindEnemy true", "eventoMorir"}));
  // The hub's events go out first, while the player is not yet marked dead and the stick is still
  // free; the locks come next, and the death sequence runs last and sees them all.
  const Happening& blind = happenings[1];
  EXPECT_FALSE(blind.muerto);
  EXPECT_FALSE(blind.stickLocked);
  const Happening& sequence = happenings[2];
  EXPECT_TRUE(sequence.muerto);
  EXPECT_TRUE(sequence.stickLocked);
  EXPECT_TRUE(sequence.blocked);
  EXPECT_FALSE(sequence.buttonsShown);
  EXPECT_EQ(stick->toqueId, stick->amount);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  EXPECT_FALSE(control->mascara);
  EXPECT_FALSE(control->haciendo1);
  EXPECT_FALSE(pause->GamePaused);
}

TEST_F(PlayerHealthTest, ADeadPlayerNeitherWalksNorRunsUntilRevived) {
  Start();
  // Shows that this drag does move a living character, so standing still after death is due to the
  // lock and not to the gesture.
  EXPECT_GT(Walked(30), 0.3f);
  Kill();
  EXPECT_NEAR(Walked(30), 0, 0.01f);
  EXPECT_EQ(stick->position, Vec2(0, 0));
  buttons->Correr(true);
  EXPECT_FALSE(buttons->run);
  PressRevive();
  // Longer than the whole revival, which ends about 4.5 s after the press.
  Frames(FramesIn(5));
  EXPECT_FALSE(health->muerto);
  EXPECT_GT(Walked(30), 0.3f);
}

TEST_F(PlayerHealthTest, ThePressWhileAliveDoesNothing) {
  Start();
  Hit(30);
  Frames(60);  // the knock-back is over
  const Vec3 at = Feet();
  PressRevive();
  Frames(FramesIn(5));
  EXPECT_EQ(Feet(), at);
  EXPECT_EQ(Recorded("dead") + Recorded("revived"), 0);
  EXPECT_EQ(Count("BlindEnemy false"), 0);
  // About six seconds after the hit, healing has run for only two of its ten, so some wounds must
  // remain; a revival would have cleared them.
  EXPECT_GT(health->heridas, 0);
}

TEST_F(PlayerHealthTest, RevivalGetsUpAtTheRevivalPointAndTheMonsterSeesAgainAtTheEnd) {
  Start();
  engine::Transform& place = *scene->rising->GetPointByID("rising", 1)->point;
  // The point is tilted on all three axes, to show that the player takes only its heading of 90
  // degrees and stands upright.
  place.SetEulerAngles({20, 90, 10});
  Kill();
  // Pause, volume and time scale are all moved off their normal values first, so the checks after
  // the press prove that revival restores them.
  engine::AudioListener::SetPause(true);
  engine::AudioListener::SetVolume(0.25f);
  ctx.clock().SetTimeScale(0.5f);
  PressRevive();
  EXPECT_FALSE(engine::AudioListener::Paused());
  EXPECT_EQ(engine::AudioListener::Volume(), 1);
  EXPECT_EQ(ctx.clock().timeScale(), 1);
  EXPECT_EQ(Count("eventoRecusitar"), 1);
  EXPECT_EQ(control->anim->GetInt(controlador::kAccion), 2);
  EXPECT_TRUE(control->haciendo);
  EXPECT_NEAR(Feet().x, 100, 0.05f);
  EXPECT_NEAR(character->transform().eulerAngles().y, 90, 0.01f);
  EXPECT_NEAR(character->transform().up().y, 1, 1e-4f);
  PressRevive();  // a second press starts no second revival
  // The get-up action holds at 1.8 s and is back to 0 by 2.1 s; the revival itself goes on until
  // between 4.4 and 4.6 s, and the player counts as dead until then.
  Frames(FramesIn(1.8f));
  EXPECT_EQ(control->anim->GetInt(controlador::kAccion), 2);
  Frames(FramesIn(0.3f));
  EXPECT_EQ(control->anim->GetInt(controlador::kAccion), 0);
  Frames(FramesIn(2.3f));
  EXPECT_EQ(Count("BlindEnemy false"), 0);
  EXPECT_TRUE(health->muerto);
  Frames(FramesIn(0.2f));
  EXPECT_EQ(Count("BlindEnemy false"), 1);
  const Happening& seen = happenings.back();
  EXPECT_TRUE(seen.buttonsShown);
  EXPECT_FALSE(seen.stickLocked);
  EXPECT_TRUE(seen.muerto);  // the reset comes after
  EXPECT_FALSE(health->muerto);
  EXPECT_EQ(health->heridas, 0);
  EXPECT_EQ(lifebar->fillAmount(), 1);
  // The original colour returns with its alpha at 0, although kOriginal itself is opaque.
  EXPECT_EQ(blood->color, (engine::Color{kOriginal.r, kOriginal.g, kOriginal.b, 0}));
  EXPECT_FALSE(control->haciendo);
  EXPECT_FALSE(buttons->block);
  // Long enough for another full revival, so one started by the second press would show here as a
  // second event or record.
  Frames(FramesIn(6));
  EXPECT_EQ(Count("BlindEnemy false"), 1);
  EXPECT_EQ(Recorded("revived"), 1);
}

TEST_F(PlayerHealthTest, WithoutARevivalPointThePlayerRevivesWhereItLies) {
  Start();
  // No pack has this id, so the lookup fails; the revival logs it, leaves the player in place and
  // still runs to its end.
  health->PackPointId = "nowhere";
  Kill();
  const Vec3 at = Feet();
  engine::log::Capture log;
  PressRevive();
  Frames(FramesIn(5));
  EXPECT_TRUE(log.Contains("no revival point 1 in pack \"nowhere\""));
  EXPECT_NEAR(Feet().x, at.x, 0.05f);
  EXPECT_FALSE(health->muerto);
  EXPECT_EQ(Count("BlindEnemy false"), 1);
}

}  // namespace
}  // namespace cumbre::test
