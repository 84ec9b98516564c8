/*
 * Plays animators frame by frame and checks states, transitions, events, root motion and IK goals.
 * Most tests share a fixture with one object that carries an Animator and a probe; parameters are
 * set first, ctx_.Step then advances the animation, and the probe records the callbacks that reach
 * its object. Expected results are worked out from step lengths and the data of the sample
 * controller. The remaining tests use a context of their own, for a looping state, for loading
 * from a scene and for an animator without controller.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"

namespace engine {
namespace {

// Relative to the asset base folder, so UseSourceTree has to run on a context before this path is
// loaded in it.
constexpr const char* kSample = "assets/controllers/Sample.json";

void UseSourceTree(Context& ctx) {
  AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
}

// Receives animation events, root motion and IK passes, and records them.
struct AnimProbe : Component {
  std::vector<std::string> calls;
  std::vector<int> ikLayers;
  int rootMotionCalls = 0;
  Vec3 moved{0, 0, 0};
  Quat turned = kIdentity;
  Transform* handTarget = nullptr;

  void PlayStep(int foot) { calls.push_back("PlayStep " + std::to_string(foot)); }
  void OnJumpStart() { calls.push_back("OnJumpStart"); }
  void OnJumpEnd() { calls.push_back("OnJumpEnd"); }

  void OnRootMotion() override {
    const Animator* animator = GetComponent<Animator>();
    ++rootMotionCalls;
    // Adding up the displacement of each frame lets a test compare the total with the motion of
    // the whole state.
    moved += animator->deltaPosition();
    // The newest turn goes on the left, so it is applied after those already collected; quaternion
    // products depend on this order.
    turned = animator->deltaRotation() * turned;
  }
  void OnIkPass(int layer) override {
    ikLayers.push_back(layer);
    auto* animator = GetComponent<Animator>();
    // The goals are set again in each pass, so a target that moved since the last frame is picked
    // up.
    animator->SetIkTarget(IkGoal::LeftHand, handTarget);
    animator->SetIkPositionWeight(IkGoal::LeftHand, 1);
    animator->SetIkRotationWeight(IkGoal::LeftHand, 0.5f);
    animator->SetLookAtPosition({0, 2, 5});
    animator->SetLookAtWeight(2);  // clamped
  }

  static void Describe(TypeBuilder<AnimProbe>& t) {
    // Animation events name their receiver as a string, so a method has to be registered under the
    // exact name the controller file uses.
    t.Method("PlayStep", &AnimProbe::PlayStep)
        .Method("OnJumpStart", &AnimProbe::OnJumpStart)
        .Method("OnJumpEnd", &AnimProbe::OnJumpEnd);
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  // The types are registered before the components are used, and the asset folder is set before
  // the controller is loaded, since its path is relative to that folder.
  AnimatorTest() : scope_(ctx_) {
    RegisterAnimTypes();
    Registry::Global().Register<AnimProbe>();
    object_ = ctx_.world().CreateObject("Hero");
    animator_ = object_->AddComponent<Animator>();
    probe_ = object_->AddComponent<AnimProbe>();
    UseSourceTree(ctx_);
    animator_->SetController(LoadControllerAsset(ctx_, kSample));
  }

  void Steps(int frames, float dt) {
    for (int i = 0; i < frames; ++i) ctx_.Step(dt);
  }
  // During a cross-fade this is still the state being left; the one being entered comes from
  // GetNextStateInfo.
  std::string_view Current() const { return animator_->GetCurrentStateInfo(0).name(); }

  // The scope refers to the context, so ctx_ is declared first: it is built before the scope and
  // destroyed after it.
  Context ctx_;
  ContextScope scope_;
  // These three point to objects in the context's world and are not owned here. One test destroys
  // the probe, after which probe_ must not be used.
  Object* object_;
  Animator* animator_;
  AnimProbe* probe_;
};

TEST_F(AnimatorTest, ParametersOfEveryKind) {
  EXPECT_EQ(Current(), "Idle");
  EXPECT_TRUE(animator_->GetCurrentStateInfo(0).IsTag("root"));
  // Read before anything is set, so this and the next value are defaults from the controller file.
  EXPECT_TRUE(animator_->GetBool("grounded"));
  EXPECT_EQ(animator_->GetFloat("animSpeed"), 1.0f);
  animator_->SetFloat("locomotion", 0.05f);
  animator_->SetInt("action", 7);
  animator_->SetBool("grounded", false);
  animator_->SetTrigger("jump");
  EXPECT_EQ(animator_->GetFloat("locomotion"), 0.05f);
  EXPECT_EQ(animator_->GetInt("action"), 7);
  EXPECT_FALSE(animator_->GetBool("grounded"));
  EXPECT_TRUE(animator_->IsTriggerSet("jump"));
  animator_->ResetTrigger("jump");
  EXPECT_FALSE(animator_->IsTriggerSet("jump"));
  EXPECT_EQ(animator_->GetLayerIndex("Upper"), 1);
  EXPECT_EQ(animator_->GetLayerWeight(1), 0.5f);
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnAndChangeNothing) {
  // The capture has to exist before the calls whose warnings it should hold.
  log::Capture capture;
  animator_->SetFloat("nope", 1);
  EXPECT_EQ(animator_->GetInt("nope"), 0);
  animator_->SetInt("locomotion", 3);
  // The write through the wrong type was dropped: the float still has its initial 0, not 3.
  EXPECT_EQ(animator_->GetFloat("locomotion"), 0.0f);
  EXPECT_TRUE(capture.Contains("animator parameter 'nope' does not exist"));
  EXPECT_TRUE(capture.Contains("'locomotion' is a float, not a int"));
  animator_->Play("Nowhere");
  EXPECT_TRUE(capture.Contains("has no state 'Nowhere'"));
  EXPECT_EQ(Current(), "Idle");
}

TEST_F(AnimatorTest, ConditionsStartCrossFades) {
  animator_->SetFloat("locomotion", 0.5f);
  // The first step starts the fade and leaves Idle as the current state. Walk takes over once the
  // fade is complete, four steps of 0.05 s later.
  ctx_.Step(0.05f);
  EXPECT_TRUE(animator_->IsInTransition(0));
  EXPECT_EQ(Current(), "Idle");
  EXPECT_EQ(animator_->GetNextStateInfo(0).name(), "Walk");
  Steps(4, 0.05f);  // the 0.2 s fade completes
  EXPECT_FALSE(animator_->IsInTransition(0));
  EXPECT_EQ(Current(), "Walk");
  EXPECT_TRUE(animator_->GetCurrentStateInfo(0).IsTag("locomotion"));
  EXPECT_FALSE(animator_->GetNextStateInfo(0).valid());
  animator_->SetFloat("locomotion", 0);
  // One step to start the fade back and four to finish it.
  Steps(5, 0.05f);
  EXPECT_EQ(Current(), "Idle");
}

TEST_F(AnimatorTest, AllConditionsMustHold) {
  animator_->SetInt("action", 2);
  // Action needs both the number and grounded, so the first step with grounded off must stay in
  // Idle.
  animator_->SetBool("grounded", false);
  ctx_.Step(0.1f);
  EXPECT_EQ(Current(), "Idle");
  animator_->SetBool("grounded", true);
  ctx_.Step(0.1f);
  EXPECT_EQ(Current(), "Action");
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionThatUsesThem) {
  animator_->SetTrigger("jump");
  // This one step is enough to make Jump current and to use up the trigger.
  ctx_.Step(0.125f);
  EXPECT_EQ(Current(), "Jump");
  EXPECT_FALSE(animator_->IsTriggerSet("jump"));
  // No transition takes it while jumping (no jump into itself): it waits.
  animator_->SetTrigger("jump");
  ctx_.Step(0.125f);
  EXPECT_TRUE(animator_->IsTriggerSet("jump"));
  // Jump leaves at its end through a 0.1 s fade; back in Idle the waiting trigger fires.
  Steps(4, 0.125f);
  EXPECT_EQ(Current(), "Idle");
  ctx_.Step(0.125f);
  EXPECT_EQ(Current(), "Jump");
  EXPECT_FALSE(animator_->IsTriggerSet("jump"));
}

TEST_F(AnimatorTest, ExitTimeOfAStateThatStops) {
  animator_->SetInt("action", 2);
  // The step that enters Action does not advance it: two further steps of 0.25 s bring this
  // one-second state to 0.5.
  ctx_.Step(0.25f);
  ASSERT_EQ(Current(), "Action");
  Steps(2, 0.25f);  // normalised 0.5
  EXPECT_EQ(Current(), "Action");
  ctx_.Step(0.25f);  // 0.75: the exit time
  EXPECT_EQ(Current(), "Idle");
}

// The exit time is a point to be crossed, not a threshold. The state passes 0.5 while stop is
// still off, and turning it on at 0.75 does not release it at once; it has to wait until 1.5, the
// same point in the next loop.
TEST(AnimatorExitTimeTest, ALoopingStateOffersItsExitOncePerLoop) {
  Context ctx;
  ContextScope scope(ctx);
  const auto controller = LoadController(nlohmann::json::parse(R"({
    "name": "Loop",
    "parameters": [{"name": "stop", "type": "bool"}],
    "layers": [{"name": "Base",
      "states": [{"name": "Spin", "length": 1, "loop": true}, {"name": "Still"}],
      "transitions": [{"from": "Spin", "to": "Still", "exitTime": 0.5,
                       "conditions": [{"parameter": "stop", "mode": "if"}]}]}]})"),
                                         "Loop.json");
  auto* animator = ctx.world().CreateObject("Top")->AddComponent<Animator>();
  animator->SetController(controller);
  // Quarters of a second are exact in binary, so the sums land precisely on the exit time with no
  // rounding to allow for.
  for (int i = 0; i < 3; ++i) ctx.Step(0.25f);  // 0.75: this loop's exit has passed
  animator->SetBool("stop", true);
  ctx.Step(0.25f);  // 1.0
  ctx.Step(0.25f);  // 1.25
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Spin"));
  ctx.Step(0.25f);  // 1.5: the next loop's exit
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Still"));
}

TEST_F(AnimatorTest, EventsFireAtTheirNormalisedTimesEveryLoop) {
  Steps(24, 0.25f);  // 6 s of a 2 s loop with its event at 0.5: at 1, 3 and 5 s
  EXPECT_EQ(probe_->calls, (std::vector<std::string>{"PlayStep 1", "PlayStep 1", "PlayStep 1"}));
}

TEST_F(AnimatorTest, EventsAtTheStartAndEndOfAState) {
  animator_->SetTrigger("jump");
  ctx_.Step(0.125f);  // enters Jump
  EXPECT_TRUE(probe_->calls.empty());
  // The event at the start is delivered when the state first advances, not on the step that enters
  // it, which is why the list was empty before.
  ctx_.Step(0.125f);
  EXPECT_EQ(probe_->calls, std::vector<std::string>{"OnJumpStart"});
  // The state ends on the last of these steps, and its final event must still arrive.
  Steps(3, 0.125f);  // normalised 1
  EXPECT_EQ(probe_->calls, (std::vector<std::string>{"OnJumpStart", "OnJumpEnd"}));
}

TEST_F(AnimatorTest, AnEventWithoutReceiverIsReported) {
  ctx_.world().Destroy(probe_);
  ctx_.Step(0.01f);
  log::Capture capture;
  // Together with the 0.01 s above this makes 1.01 s, just past the event at 1 s.
  Steps(4, 0.25f);
  EXPECT_TRUE(capture.Contains("animation event 'PlayStep' has no receiver"));
}

TEST_F(AnimatorTest, SpeedsMultiply) {
  animator_->Play("Walk");
  // Walk leaves for Idle when locomotion is 0, so it is raised to keep the state in place.
  animator_->SetFloat("locomotion", 1);
  animator_->SetFloat("animSpeed", 2);
  animator_->speed = 1.5f;
  ctx_.Step(0.25f);
  // 0.25 s times the animator's speed of 1.5 and the parameter's 2 makes 0.75 s, which is 0.75 of
  // a one-second state.
  EXPECT_FLOAT_EQ(animator_->GetCurrentStateInfo(0).normalizedTime, 0.75f);
  ctx_.clock().SetTimeScale(0);
  ctx_.Step(0.25f);
  EXPECT_FLOAT_EQ(animator_->GetCurrentStateInfo(0).normalizedTime, 0.75f);
}

TEST_F(AnimatorTest, DampedFloatsConvergeWithoutOvershoot) {
  // The same smoothing is tried at three frame rates. No step is taken: the dt passed to SetFloat
  // is the only time it sees, and half a second is ten times the damp time of 0.05 s.
  for (float dt : {1 / 30.0f, 1 / 60.0f, 1 / 120.0f}) {
    SCOPED_TRACE(dt);
    animator_->SetFloat("locomotion", 0);
    float previous = 0;
    for (float t = 0; t < 0.5f; t += dt) {
      animator_->SetFloat("locomotion", 1, 0.05f, dt);
      const float v = animator_->GetFloat("locomotion");
      // It may neither fall back nor pass the target on the way.
      EXPECT_GE(v, previous);
      EXPECT_LE(v, 1.0f);
      previous = v;
    }
    EXPECT_NEAR(previous, 1.0f, 1e-3f);
  }
  // Halfway through one damp time it has not arrived yet: it is a smoothing, not a set.
  animator_->SetFloat("locomotion", 0);
  animator_->SetFloat("locomotion", 1, 0.05f, 0.025f);
  EXPECT_GT(animator_->GetFloat("locomotion"), 0.1f);
  EXPECT_LT(animator_->GetFloat("locomotion"), 0.9f);
}

TEST_F(AnimatorTest, AppliedRootMotionMovesTheObject) {
  object_->transform().SetEulerAngles({0, 90, 0});  // local +Z is world +X
  animator_->Play("Walk");
  animator_->SetFloat("locomotion", 1);
  Steps(120, 1 / 60.0f);
  const Vec3 p = object_->transform().position();
  EXPECT_NEAR(p.x, 3.0f, 1e-3f);  // 1.5 units per second for 2 s
  EXPECT_NEAR(p.z, 0.0f, 1e-3f);
  // The animator moved the object itself, so the callback must stay silent; otherwise the motion
  // could be applied twice.
  EXPECT_EQ(probe_->rootMotionCalls, 0);
}

TEST_F(AnimatorTest, TakenRootMotionSumsToTheStatesMotion) {
  // With this off the animator leaves the object alone and hands each frame's motion to
  // OnRootMotion.
  animator_->applyRootMotion = false;
  animator_->Play("Turn");  // 2 s, keyed: 2 units along x and 90 degrees of yaw
  Steps(200, 1 / 60.0f);    // past its end: no motion after it
  EXPECT_EQ(object_->transform().position(), Vec3(0));
  // The callback comes on all 200 frames, including those after the state's 2 s, when the
  // displacement is zero.
  EXPECT_EQ(probe_->rootMotionCalls, 200);
  EXPECT_NEAR(probe_->moved.x, 2.0f, 1e-4f);
  EXPECT_NEAR(probe_->moved.z, 0.0f, 1e-4f);
  EXPECT_NEAR(ToEuler(probe_->turned).y, 90.0f, 1e-2f);
  EXPECT_EQ(animator_->deltaPosition(), Vec3(0));
}

TEST_F(AnimatorTest, IkPassRecordsTheGoals) {
  Object* target = ctx_.world().CreateObject("Grip");
  target->transform().SetPosition({1, 1.5f, 0.5f});
  probe_->handTarget = &target->transform();
  ctx_.Step(1 / 60.0f);
  EXPECT_EQ(probe_->ikLayers, std::vector<int>{0});  // only the layer with an IK pass
  const IkPose& pose = animator_->ikPose();
  // The pose carries the number of the frame that produced it, which lets a reader tell a fresh
  // pose from an old one.
  EXPECT_EQ(pose.frame, ctx_.clock().frameCount());
  EXPECT_EQ(pose.state.leftHand.position, Vec3(1, 1.5f, 0.5f));
  EXPECT_EQ(pose.state.leftHand.positionWeight, 1.0f);
  EXPECT_EQ(pose.state.leftHand.rotationWeight, 0.5f);
  EXPECT_EQ(pose.state.rightHand.positionWeight, 0.0f);
  EXPECT_EQ(pose.state.lookAtPosition, Vec3(0, 2, 5));
  EXPECT_EQ(pose.state.lookAtWeight, 1.0f);
  target->transform().SetPosition({2, 0, 0});
  ctx_.Step(1 / 60.0f);
  // The second pass reads the target again, so the hand follows the new position.
  EXPECT_EQ(animator_->ikPose().state.leftHand.position, Vec3(2, 0, 0));
}

TEST(AnimatorAssetTest, SceneAnimatorsNameTheirController) {
  Context ctx;
  ContextScope scope(ctx);
  RegisterAnimTypes();
  UseSourceTree(ctx);
  // Loading the asset registers the controller under its own name, and the scene below refers to
  // it by that name. Without this step "Sample" would be as unknown as "Nope".
  LoadControllerAsset(ctx, kSample);
  // In these nested lists a group of pairs that each start with a string becomes a JSON object,
  // and the extra braces around it make the arrays of objects and components.
  const auto scene = [](const char* controller) {
    return nlohmann::json{
        {"scene", "Test"},
        {"objects",
         {{{"id", "hero"},
           {"components", {{{"type", "Animator"}, {"fields", {{"controller", controller}}}}}}}}}};
  };
  LoadScene(ctx, scene("Sample"), "scenes/test.json");
  const auto* animator = ctx.world().Find("hero")->GetComponent<Animator>();
  ASSERT_NE(animator->controller(), nullptr);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  try {
    LoadScene(ctx, scene("Nope"), "scenes/test.json");
    ADD_FAILURE() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("unknown animator controller 'Nope'"), std::string::npos)
        << e.what();
  }
  // A path that climbs out of the base folder is refused with the same kind of error as a bad
  // scene.
  EXPECT_THROW(LoadControllerAsset(ctx, "../outside.json"), SceneError);
}

TEST(AnimatorAssetTest, AnAnimatorWithoutControllerIsLeftAlone) {
  Context ctx;
  ContextScope scope(ctx);
  auto* animator = ctx.world().CreateObject("Empty")->AddComponent<Animator>();
  // The step must get by without a controller, leaving an invalid state and no motion behind.
  ctx.Step(0.1f);
  EXPECT_FALSE(animator->GetCurrentStateInfo(0).valid());
  EXPECT_EQ(animator->deltaPosition(), Vec3(0));
}

}  // namespace
}  // namespace engine
