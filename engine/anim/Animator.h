#pragma once
// Plays an animator controller on a scene object: parameters, one state machine per layer,
// animation events, root motion and the IK goals of the frame. The AnimationSystem drives it in
// the animation stage of the frame.
//
// Root motion: with `applyRootMotion` true the animator moves its object by the frame's delta
// itself. A component that wants to move the object its own way (a character controller, a
// rigid body) sets `applyRootMotion` false and overrides OnRootMotion; the animator then calls
// OnRootMotion on the object's components instead, and they read deltaPosition/deltaRotation.
// Only the first layer carries root motion.
//
// IK: for each layer whose controller layer has "ikPass", the components' OnIkPass(layer) is
// called; the goals they set persist until changed, and after the pass the animator records the
// resolved pose (goal targets read at that moment) in ikPose() for tests and renderers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace engine {

struct AnimatorStateInfo {
  const StateDef* state = nullptr;  // null when nothing plays
  float normalizedTime = 0;         // grows past 1; a looping state's integer part counts loops

  bool valid() const { return state != nullptr; }
  bool IsName(std::string_view name) const { return state && state->name == name; }
  bool IsTag(std::string_view tag) const { return state && state->tag == tag; }
  std::string_view name() const { return state ? std::string_view(state->name) : ""; }
  std::string_view tag() const { return state ? std::string_view(state->tag) : ""; }
  float length() const { return state ? state->length : 0; }
  bool loop() const { return state && state->loop; }
};

enum class IkGoal { LeftHand, RightHand };

struct IkEffector {
  Ref<Transform> target;  // when set, position and rotation follow it
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  float positionWeight = 0;
  float rotationWeight = 0;
};

struct IkState {
  float weight = 1;  // overall solver weight
  IkEffector leftHand, rightHand;
  Ref<Transform> lookAtTarget;
  Vec3 lookAtPosition{0, 0, 0};
  float lookAtWeight = 0;
};

// The goals as the last IK pass resolved them.
struct IkPose {
  uint64_t frame = 0;  // 0 before the first pass
  IkState state;
};

class Animator : public Component {
 public:
  // Scene fields. `controllerAsset` names a controller of the client's asset registry; it is
  // played from creation on.
  AssetRef<AnimatorController> controllerAsset;
  bool applyRootMotion = true;
  float speed = 1;

  void OnCreate() override;

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // Parameters. An unknown name or a parameter of another type logs a warning and changes
  // nothing; getters then return the type's zero.
  void SetFloat(std::string_view name, float value);
  // Damps towards `value` (critically, never overshooting) with `dampTime` seconds of smoothing
  // over a step of `deltaTime`, as a per-frame "damp towards" call does.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int value);
  int GetInt(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a transition that tests it fires, or until reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  int layerCount() const { return static_cast<int>(layers_.size()); }
  // -1 when there is none.
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  // The state playing on the layer; during a cross-fade, the state being left.
  AnimatorStateInfo GetCurrentStateInfo(int layer) const;
  // The state being faded into; invalid outside a cross-fade.
  AnimatorStateInfo GetNextStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // Jumps to a state at once (no cross-fade). Logs a warning for an unknown state or layer.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0);

  // The root motion of the last evaluated frame, in world space.
  Vec3 deltaPosition() const { return deltaPosition_; }
  Quat deltaRotation() const { return deltaRotation_; }

  // IK goals.
  void SetIkWeight(float weight);
  void SetIkTarget(IkGoal goal, Transform* target);
  void SetIkPosition(IkGoal goal, Vec3 position);
  void SetIkRotation(IkGoal goal, Quat rotation);
  void SetIkPositionWeight(IkGoal goal, float weight);
  void SetIkRotationWeight(IkGoal goal, float weight);
  void SetLookAtTarget(Transform* target);
  void SetLookAtPosition(Vec3 position);
  void SetLookAtWeight(float weight);
  const IkState& ik() const { return ik_; }
  const IkPose& ikPose() const { return ikPose_; }

  // The animation stage, called by the AnimationSystem: state machines and events, then root
  // motion, then the IK pass.
  void Evaluate(float dt);
  void DeliverRootMotion();
  void RunIkPass();

  static void Describe(TypeBuilder<Animator>& t);

 private:
  struct ParameterValue {
    float f = 0;
    int i = 0;
    bool b = false;
    float velocity = 0;  // damping state of a float
  };
  struct Playback {
    int state = -1;
    float time = 0;      // normalised
    bool fresh = false;  // entered this frame: events at its start time still fire
  };
  struct LayerState {
    Playback current, next;
    int transition = -1;  // the cross-fade in progress, or -1
    float fadeElapsed = 0;
    float weight = 1;
  };
  struct PendingEvent {
    const AnimationEventDef* event;
  };
  struct Motion {
    Vec3 position{0, 0, 0};
    float yaw = 0;
  };

  ParameterValue* Parameter(std::string_view name, ParameterType type);
  const ParameterValue* Parameter(std::string_view name, ParameterType type) const;
  const LayerState* Layer(int layer) const;
  void ResetPlayback();
  float StateSpeed(const StateDef& state) const;
  Motion Advance(const LayerDef& layer, Playback& playback, float dt, bool rootMotion,
                 std::vector<PendingEvent>& events) const;
  void UpdateLayer(int index, float dt, Motion& motion, std::vector<PendingEvent>& events);
  int FindTransition(const LayerDef& layer, const LayerState& state, float previousTime) const;
  bool ConditionHolds(const ConditionDef& condition) const;
  bool ExitTimeReached(const TransitionDef& t, const StateDef& from, float previousTime,
                       float time) const;
  void Fire(const LayerDef& layer, LayerState& state, int transition);
  IkEffector& Effector(IkGoal goal);
  // Calls `hook` on every other active, enabled component of the object, tolerating changes to
  // the component list made by the callees.
  template <class Hook>
  void ForEachOtherComponent(Hook hook);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<ParameterValue> parameters_;
  std::vector<LayerState> layers_;
  Vec3 deltaPosition_{0, 0, 0};
  Quat deltaRotation_{1, 0, 0, 0};
  IkState ik_;
  IkPose ikPose_;
};

}  // namespace engine
