/*
 * Gives the concrete states their shared steps: finding the controller, driving the animator,
 * dropping the owner, testing sight and facing someone. Most helpers do nothing when the
 * controller or animator is absent. A facing state calls BeginFacing on entry and KeepFacing each
 * frame, and must stop its own work when either returns false, because the character has by then
 * been sent to idle.
 */
#include "creatures/StateController.h"

#include "creatures/AIController.h"
#include "creatures/Vision.h"
#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace cumbre {

namespace {

constexpr float kFacingDamp = 0.15f;
constexpr float kFacingTurn = 2.5f;

}  // namespace

void StateController::OnCreate() {
  // A controller already assigned is kept; otherwise the search goes up through the parents.
  if (!AIController) {
    AIController =
        engine::Ref<cumbre::AIController>(object().GetComponentInParent<cumbre::AIController>());
  }
  // A state runs only while it is the current one: the controller enables it.
  SetEnabled(false);
}

engine::Animator* StateController::anim() const {
  return ai() ? ai()->anim.get() : nullptr;
}

void StateController::GoIdle() const {
  if (ai()) ai()->SetStateNamed("idle");
}

void StateController::SetAccion(int id) const {
  engine::Animator* animator = anim();
  // An animator without this parameter is left untouched, so characters with differing animators
  // can share the states.
  if (animator && animator->HasParameter("accion")) animator->SetInt("accion", id);
}

void StateController::Locomotion(float value, float damp) const {
  engine::Animator* animator = anim();
  if (!animator || !animator->HasParameter("locomotion")) return;
  animator->SetFloat("locomotion", value, damp, clock().deltaTime());
}

void StateController::ClearOwner(bool andSwitch) const {
  if (!ai()) return;
  ai()->owner.clear();
  if (andSwitch) ai()->masterClientSwitch = false;
}

bool StateController::OpponentInSight() const {
  if (!ai() || !ai()->vision) return false;
  // Starts false, so the answer is no unless VisionCheck sets it.
  bool visible = false;
  engine::Object* opponent = nullptr;
  ai()->vision->VisionCheck(visible, opponent);
  return visible;
}

bool StateController::BeginFacing(const engine::Transform* who, const char* none, int animation) {
  if (!ai()) return false;
  // Happens before the test of `who`, so the owner is dropped even when there is no one to face.
  ClearOwner(true);
  ai()->useRoot = true;
  if (!who) {
    // The text goes in as an argument, so braces within it are not read as placeholders.
    engine::log::Info("{}", none);
    GoIdle();
    return false;
  }
  SetAccion(animation);
  return true;
}

// With someone to face, the controller must exist: it is used here without a test, which
// BeginFacing has made on entry.
bool StateController::KeepFacing(const engine::Transform* who, const char* gone) const {
  if (!who) {
    engine::log::Info("{}", gone);
    GoIdle();
    return false;
  }
  Locomotion(0, kFacingDamp);
  float angle = 0;
  ai()->RotateTo(who->position(), kFacingTurn, angle);
  return true;
}

}  // namespace cumbre
