#pragma once
// Puts a character's hands on a grip (the turret's handles) and aims its look: raises or drops
// the hand weights of the animator's IK goals and its look-at goal.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace cumbre {

// The goals a grip offers; only `lookAt` is used, the hands keep the targets they have.
struct EffectorsIk {
  engine::Ref<engine::Transform> HandL;
  engine::Ref<engine::Transform> HandR;
  engine::Ref<engine::Transform> FootL;
  engine::Ref<engine::Transform> FootR;
  engine::Ref<engine::Transform> lookAt;

  static void Describe(engine::StructBuilder<EffectorsIk>& s);
};

class handleIk : public engine::Component {
 public:
  // The full-body goals and the look-at goal: both the character's animator.
  engine::Ref<engine::Animator> ik;
  engine::Ref<engine::Animator> lookIk;

  // Hands at full position weight; the look aimed at `effector.lookAt` when it has one.
  void SetIk(const EffectorsIk& effector);
  // Hands, solver and look released.
  void LeaveIk();

  void OnStart() override;

 private:
  // Found on the character at the first tick (also when a call comes first).
  void Find();
};

}  // namespace cumbre
