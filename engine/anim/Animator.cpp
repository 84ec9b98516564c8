/*
 * Plays a controller's layered state machines and produces transitions, animation events, root
 * motion and an IK pose. The shared controller is constant data; parameter values and playback
 * positions live here, in vectors indexed in step with it. Evaluate advances the layers, leaves
 * the frame's movement in deltaPosition_ and deltaRotation_, and then sends the events.
 * DeliverRootMotion has to follow it to apply or announce that movement, and RunIkPass lets the
 * other components set goals before it captures the pose.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Rounding.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// Bounds the loops one frame may run through, so a tiny state at high speed stays cheap.
constexpr float kMaxLoopsPerFrame = 64;

// Local displacement of keyed root motion at normalised time `t` since the state began.
float KeyedDisplacement(const AnimationCurve& curve, bool loop, float t) {
  if (curve.keys().empty()) return 0;
  if (!loop) return curve.Evaluate(std::clamp(t, 0.0f, 1.0f));
  const float loops = std::floor(t);
  // Each finished loop adds the curve's whole travel: for a curve running from 0 to 2, t = 2.25
  // gives 2 * 2 plus the curve's value at 0.25.
  return loops * (curve.Evaluate(1) - curve.Evaluate(0)) + curve.Evaluate(t - loops);
}

}  // namespace

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Field("controller", &Animator::controllerAsset)
      .Field("applyRootMotion", &Animator::applyRootMotion)
      .Field("speed", &Animator::speed);
}

void Animator::OnCreate() {
  AnimationSystem::Of(context()).Add(*this);
  // A controller set before creation is kept; the asset is just the fallback.
  if (!controller_ && controllerAsset) SetController(controllerAsset.shared());
}

// Both vectors follow the controller's own order, because indices from its definitions are used on
// them directly. Earlier parameter values and playback are lost, even if the same controller is
// set again.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  parameters_.clear();
  layers_.clear();
  if (!controller_) return;
  for (const ParameterDef& p : controller_->parameters) {
    parameters_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool, 0});
  }
  layers_.resize(controller_->layers.size());
  ResetPlayback();
}

// Restarts the layers but leaves parameter values alone, raised triggers included.
void Animator::ResetPlayback() {
  for (size_t i = 0; i < layers_.size(); ++i) {
    const LayerDef& def = controller_->layers[i];
    layers_[i] = LayerState{};
    layers_[i].current = Playback{def.defaultState, 0, true};
    // The base layer has full weight whatever its definition says.
    layers_[i].weight = i == 0 ? 1.0f : def.weight;
  }
  deltaPosition_ = Vec3(0);
  deltaRotation_ = kIdentity;
}

// Parameters.

const Animator::ParameterValue* Animator::Parameter(std::string_view name,
                                                    ParameterType type) const {
  // An unknown name or a mismatched type is logged and gives null, which the setters ignore and
  // the getters turn into 0 or false.
  const int index = controller_ ? controller_->FindParameter(name) : -1;
  if (index < 0) {
    log::Warn("object '{}': animator parameter '{}' does not exist", object().name(), name);
    return nullptr;
  }
  const ParameterType actual = controller_->parameters[index].type;
  if (actual != type) {
    log::Warn("object '{}': animator parameter '{}' is a {}, not a {}", object().name(), name,
              ParameterTypeName(actual), ParameterTypeName(type));
    return nullptr;
  }
  return &parameters_[index];
}

Animator::ParameterValue* Animator::Parameter(std::string_view name, ParameterType type) {
  // Casting const away is valid because this overload runs on a non-const object, whose
  // parameters_ the const lookup merely points into.
  return const_cast<ParameterValue*>(std::as_const(*this).Parameter(name, type));
}

void Animator::SetFloat(std::string_view name, float value) {
  if (ParameterValue* p = Parameter(name, ParameterType::Float)) {
    p->f = value;
    // Forgetting the velocity lets a later damped SetFloat start from rest instead of carrying on
    // an old movement.
    p->velocity = 0;
  }
}

// Each call takes one damped step toward `value` and keeps the velocity in the parameter, so the
// caller must repeat it frame after frame to get there.
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  if (ParameterValue* p = Parameter(name, ParameterType::Float)) {
    p->f = SmoothDamp(p->f, value, p->velocity, dampTime, deltaTime);
  }
}

float Animator::GetFloat(std::string_view name) const {
  const ParameterValue* p = Parameter(name, ParameterType::Float);
  return p ? p->f : 0.0f;
}

void Animator::SetInt(std::string_view name, int value) {
  if (ParameterValue* p = Parameter(name, ParameterType::Int)) p->i = value;
}

int Animator::GetInt(std::string_view name) const {
  const ParameterValue* p = Parameter(name, ParameterType::Int);
  return p ? p->i : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (ParameterValue* p = Parameter(name, ParameterType::Bool)) p->b = value;
}

bool Animator::GetBool(std::string_view name) const {
  const ParameterValue* p = Parameter(name, ParameterType::Bool);
  return p && p->b;
}

// The trigger stays raised until a transition that tests it fires, ResetTrigger lowers it or the
// controller is set anew.
void Animator::SetTrigger(std::string_view name) {
  if (ParameterValue* p = Parameter(name, ParameterType::Trigger)) p->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
  if (ParameterValue* p = Parameter(name, ParameterType::Trigger)) p->b = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const ParameterValue* p = Parameter(name, ParameterType::Trigger);
  return p && p->b;
}

bool Animator::HasParameter(std::string_view name) const {
  return controller_ && controller_->FindParameter(name) >= 0;
}

// Layers and states.

const Animator::LayerState* Animator::Layer(int layer) const {
  if (layer < 0 || layer >= layerCount()) return nullptr;
  return &layers_[layer];
}

int Animator::GetLayerIndex(std::string_view name) const {
  return controller_ ? controller_->FindLayer(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
  const LayerState* state = Layer(layer);
  return state ? state->weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= layerCount()) return;
  layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
  const LayerState* state = Layer(layer);
  if (!state) return {};
  return {&controller_->layers[layer].states[state->current.state], state->current.time};
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
  const LayerState* state = Layer(layer);
  // `next` refers to a real destination just while a crossfade is running, so that is checked
  // before its state index is used.
  if (!state || state->transition < 0) return {};
  return {&controller_->layers[layer].states[state->next.state], state->next.time};
}

bool Animator::IsInTransition(int layer) const {
  const LayerState* state = Layer(layer);
  return state && state->transition >= 0;
}

// Cuts straight to the state and abandons any crossfade under way. An unknown layer or state is
// logged and leaves playback as it was.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer < 0 || layer >= layerCount()) {
    log::Warn("object '{}': animator has no layer {}", object().name(), layer);
    return;
  }
  const int index = controller_->layers[layer].FindState(state);
  if (index < 0) {
    log::Warn("object '{}': animator layer {} has no state '{}'", object().name(), layer, state);
    return;
  }
  LayerState& ls = layers_[layer];
  ls.current = Playback{index, normalizedTime, true};
  ls.next = Playback{};
  ls.transition = -1;
}

// Evaluation.

float Animator::StateSpeed(const StateDef& state) const {
  // The factors multiply: an animator speed of 2, a state speed of 0.5 and a parameter at 3 give
  // 3. A zero freezes the state, and a negative product plays it backwards.
  float s = speed * state.speed;
  if (state.speedParameter >= 0) s *= parameters_[state.speedParameter].f;
  return s;
}

// Moves one playback on by `dt`, appends the events it passed and returns the root motion in the
// object's local space. Time counts in lengths of the state, so 0.5 seconds at speed 1 in a 2
// second state adds 0.25; the length must not be zero.
Animator::Motion Animator::Advance(const LayerDef& layer, Playback& playback, float dt,
                                   bool rootMotion, std::vector<PendingEvent>& events) const {
  const StateDef& s = layer.states[playback.state];
  const float t0 = playback.time;
  const float t1 = t0 + dt * StateSpeed(s) / s.length;
  const bool fresh = playback.fresh;
  playback.time = t1;
  playback.fresh = false;

  // A state playing backwards sends no events.
  if (t1 >= t0) {
    const float lastLoop = s.loop ? std::floor(t1) : 0;
    // After a huge step just the latest loops are walked: from 0.5 to 100.2 the walk covers loops
    // 36 to 100, and events in earlier ones are skipped. A state that does not loop has loop 0
    // alone.
    const float firstLoop = s.loop ? std::max(std::floor(t0), lastLoop - kMaxLoopsPerFrame) : 0;
    for (float loop = firstLoop; loop <= lastLoop; ++loop) {
      for (const AnimationEventDef& e : s.events) {
        const float at = loop + e.time;
        // The span is open at t0 and closed at t1, so an event on a frame boundary fires once: at
        // 0.5 it belongs to the step from 0.2 to 0.5, not to the one that follows. A fresh
        // playback includes its start as well, or an event at time 0 would be missed on entry.
        if ((at > t0 || (fresh && at == t0)) && at <= t1) events.push_back({&e});
      }
    }
  }

  Motion m;
  if (!rootMotion) return m;
  const RootMotionDef& r = s.rootMotion;
  if (r.keyed) {
    // Subtracting two running totals keeps the travel across a loop seam, where comparing raw
    // curve values would jump back to the start.
    m.position = {KeyedDisplacement(r.x, s.loop, t1) - KeyedDisplacement(r.x, s.loop, t0),
                  KeyedDisplacement(r.y, s.loop, t1) - KeyedDisplacement(r.y, s.loop, t0),
                  KeyedDisplacement(r.z, s.loop, t1) - KeyedDisplacement(r.z, s.loop, t0)};
    m.yaw = KeyedDisplacement(r.yaw, s.loop, t1) - KeyedDisplacement(r.yaw, s.loop, t0);
    return m;
  }
  // Without looping, time past the end moves nothing: a step from 0.9 to 1.3 counts as 0.1 of the
  // length.
  const float span = s.loop ? t1 - t0 : std::clamp(t1, 0.0f, 1.0f) - std::clamp(t0, 0.0f, 1.0f);
  const float seconds = span * s.length;
  m.position = r.velocity * seconds;
  m.yaw = r.turnRate * seconds;
  return m;
}

bool Animator::ConditionHolds(const ConditionDef& c) const {
  const ParameterValue& p = parameters_[c.parameter];
  const bool isFloat = controller_->parameters[c.parameter].type == ParameterType::Float;
  // Greater and Less compare an int parameter as a float; If and IfNot read `b`, which bools and
  // triggers share.
  const float number = isFloat ? p.f : static_cast<float>(p.i);
  switch (c.mode) {
    case ConditionMode::If:
      return p.b;
    case ConditionMode::IfNot:
      return !p.b;
    case ConditionMode::Greater:
      return number > c.threshold;
    case ConditionMode::Less:
      return number < c.threshold;
    case ConditionMode::Equals:
      return TruncateToInt32(c.threshold) == p.i;
    case ConditionMode::NotEqual:
      return TruncateToInt32(c.threshold) != p.i;
  }
  return false;
}

bool Animator::ExitTimeReached(const TransitionDef& t, const StateDef& from, float previousTime,
                               float time) const {
  // A state that stops at its end may leave any time after the exit time.
  if (!from.loop) return time >= t.exitTime;
  // A looping state offers its exit once per loop (or once, for an exit time past one loop).
  if (t.exitTime >= 1) return previousTime < t.exitTime && time >= t.exitTime;
  // Finds the latest exit point not after `time`, then asks whether this step passed it. With an
  // exit at 0.75, going from 1.6 to 1.8 gives loops = 1 and an exit at 1.75, which lies inside the
  // step.
  const float loops = std::floor(time - t.exitTime);
  const float lastExit = loops + t.exitTime;
  return loops >= 0 && lastExit > previousTime && lastExit <= time;
}

// Gives the index of the first transition in list order that may fire, or -1, so the order in the
// controller decides between several that hold. One without conditions holds as soon as its exit
// time allows, or at once if it has none.
int Animator::FindTransition(const LayerDef& layer, const LayerState& state,
                             float previousTime) const {
  const StateDef& current = layer.states[state.current.state];
  const auto holds = [&](const TransitionDef& t) {
    if (t.hasExitTime && !ExitTimeReached(t, current, previousTime, state.current.time)) {
      return false;
    }
    return std::all_of(t.conditions.begin(), t.conditions.end(),
                       [&](const ConditionDef& c) { return ConditionHolds(c); });
  };
  // Transitions from any state take precedence over the state's own.
  for (size_t i = 0; i < layer.transitions.size(); ++i) {
    const TransitionDef& t = layer.transitions[i];
    if (t.from != kAnyState) continue;
    // Without this, an any-state transition whose conditions stay true would keep restarting the
    // state it leads to.
    if (t.to == state.current.state && !t.canTransitionToSelf) continue;
    if (holds(t)) return static_cast<int>(i);
  }
  for (size_t i = 0; i < layer.transitions.size(); ++i) {
    const TransitionDef& t = layer.transitions[i];
    if (t.from == state.current.state && holds(t)) return static_cast<int>(i);
  }
  return -1;
}

void Animator::Fire(const LayerDef& layer, LayerState& state, int transition) {
  const TransitionDef& t = layer.transitions[transition];
  // Triggers are used up when the transition starts, not when its fade ends, and just those it
  // tests are lowered; others stay raised for later transitions.
  for (const ConditionDef& c : t.conditions) {
    if (controller_->parameters[c.parameter].type == ParameterType::Trigger) {
      parameters_[c.parameter].b = false;
    }
  }
  const Playback destination{t.to, t.offset, true};
  // An instant transition replaces the current state and never sets `transition`, so the division
  // by the duration in UpdateLayer is reached with positive durations alone.
  if (t.duration <= 0) {
    state.current = destination;
    return;
  }
  state.next = destination;
  state.transition = transition;
  state.fadeElapsed = 0;
}

// Advances one layer and, if no crossfade is running, looks for a transition to start. During a
// crossfade none is sought, so a fade always finishes first unless Play or a reset cuts it short.
// Root motion comes from layer 0 alone.
void Animator::UpdateLayer(int index, float dt, Motion& motion, std::vector<PendingEvent>& events) {
  const LayerDef& def = controller_->layers[index];
  LayerState& state = layers_[index];
  const bool rootMotion = index == 0;
  // Taken before Advance overwrites it, since exit times are tested against the span between the
  // old and new time.
  const float previousTime = state.current.time;
  const Motion from = Advance(def, state.current, dt, rootMotion, events);
  if (state.transition < 0) {
    motion = from;
    const int fire = FindTransition(def, state, previousTime);
    // A crossfade begun here first advances its destination on the next frame.
    if (fire >= 0) Fire(def, state, fire);
    return;
  }
  // Both states go on playing during the fade, so events of either one can fire.
  const Motion to = Advance(def, state.next, dt, rootMotion, events);
  const float duration = def.transitions[state.transition].duration;
  state.fadeElapsed += dt;
  // With a duration of 0.4 and 0.1 elapsed, w is 0.25: a quarter of the movement comes from the
  // new state and the rest from the old.
  const float w = std::clamp(state.fadeElapsed / duration, 0.0f, 1.0f);
  motion.position = from.position * (1 - w) + to.position * w;
  motion.yaw = from.yaw * (1 - w) + to.yaw * w;
  if (state.fadeElapsed < duration) return;
  // The destination keeps the time it reached while fading in, so it carries on instead of
  // starting over.
  state.current = state.next;
  state.next = Playback{};
  state.transition = -1;
}

void Animator::Evaluate(float dt) {
  deltaPosition_ = Vec3(0);
  deltaRotation_ = kIdentity;
  if (!controller_) return;
  // Event handlers may replace the controller; the events point into this one.
  const auto controller = controller_;
  std::vector<PendingEvent> events;
  Motion root;
  for (int i = 0; i < layerCount(); ++i) {
    Motion layerMotion;
    UpdateLayer(i, dt, layerMotion, events);
    if (i == 0) root = layerMotion;
  }
  // The movement is turned into world space with the rotation the object has before this frame's
  // yaw is applied.
  deltaPosition_ = transform().rotation() * root.position;
  deltaRotation_ = AngleAxis(root.yaw, kUp);
  // Events are sent after the layers have advanced and the deltas are set, so a handler that calls
  // Play or changes a parameter cannot disturb a layer halfway through its update.
  for (const PendingEvent& pending : events) {
    const AnimationEventDef& e = *pending.event;
    if (!object().SendMessage(e.method, e.argument)) {
      log::Warn("object '{}': animation event '{}' has no receiver", object().name(), e.method);
    }
  }
}

template <class Hook>
void Animator::ForEachOtherComponent(Hook hook) {
  // The references are gathered before any hook runs, because a hook may add, destroy or disable
  // components; each one is checked again just before its turn.
  std::vector<Ref<Component>> targets;
  for (const auto& c : object().components()) {
    if (c.get() != this) targets.emplace_back(c.get());
  }
  for (const auto& target : targets) {
    Component* c = target.get();
    if (c && c->isActiveAndEnabled()) hook(*c);
  }
}

void Animator::DeliverRootMotion() {
  if (!controller_) return;
  // With applyRootMotion off the transform is left alone and the other components are told
  // instead, even in frames without movement.
  if (!applyRootMotion) {
    ForEachOtherComponent([](Component& c) { c.OnRootMotion(); });
    return;
  }
  if (deltaPosition_ == Vec3(0) && deltaRotation_ == kIdentity) return;
  Transform& t = transform();
  // The yaw multiplies from the left, so it turns the object about the world's up axis even when
  // the object is tilted.
  t.SetPositionAndRotation(t.position() + deltaPosition_, deltaRotation_ * t.rotation());
}

// The hooks run before the goals are copied, so what a component sets in OnIkPass counts in the
// same frame. If no layer asks for IK, the previous pose stays with its old frame number.
void Animator::RunIkPass() {
  if (!controller_) return;
  bool ran = false;
  for (int i = 0; i < layerCount(); ++i) {
    if (!controller_->layers[i].ikPass) continue;
    ran = true;
    ForEachOtherComponent([i](Component& c) { c.OnIkPass(i); });
  }
  if (!ran) return;
  ikPose_.frame = clock().frameCount();
  ikPose_.state = ik_;
  // Targets are resolved in the copy, so positions and rotations set by hand remain in ik_ and
  // apply again once the target is cleared.
  for (IkEffector* e : {&ikPose_.state.leftHand, &ikPose_.state.rightHand}) {
    if (!e->target) continue;
    e->position = e->target->position();
    e->rotation = e->target->rotation();
  }
  if (ikPose_.state.lookAtTarget)
    ikPose_.state.lookAtPosition = ikPose_.state.lookAtTarget->position();
}

// IK goals.

IkEffector& Animator::Effector(IkGoal goal) {
  return goal == IkGoal::LeftHand ? ik_.leftHand : ik_.rightHand;
}

void Animator::SetIkWeight(float weight) {
  ik_.weight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIkTarget(IkGoal goal, Transform* target) {
  Effector(goal).target = target;
}
void Animator::SetIkPosition(IkGoal goal, Vec3 position) {
  Effector(goal).position = position;
}
void Animator::SetIkRotation(IkGoal goal, Quat rotation) {
  Effector(goal).rotation = rotation;
}
void Animator::SetIkPositionWeight(IkGoal goal, float weight) {
  Effector(goal).positionWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIkRotationWeight(IkGoal goal, float weight) {
  Effector(goal).rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}
// While a target is set, its position replaces the one from SetLookAtPosition in the captured
// pose.
void Animator::SetLookAtTarget(Transform* target) {
  ik_.lookAtTarget = target;
}
void Animator::SetLookAtPosition(Vec3 position) {
  ik_.lookAtPosition = position;
}
void Animator::SetLookAtWeight(float weight) {
  ik_.lookAtWeight = std::clamp(weight, 0.0f, 1.0f);
}

}  // namespace engine
