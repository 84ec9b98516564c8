/*
 * Steps a client's animators through evaluation, root motion and IK once per frame. An animator
 * joins the list through Add when it is created, and is never removed explicitly: Animate drops
 * references that have gone empty before it starts.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Context.h"

namespace engine {

AnimationSystem& AnimationSystem::Of(Context& context) {
  if (auto* system = context.Find<AnimationSystem>()) return *system;
  return context.Install<AnimationSystem>();
}

void AnimationSystem::Add(Animator& animator) {
  animators_.emplace_back(&animator);
}

void AnimationSystem::Animate(float dt) {
  std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
  // Callbacks may create animators: they join next frame.
  const auto snapshot = animators_;
  for (const auto& ref : snapshot) {
    Animator* animator = ref.get();
    if (!animator || !animator->isActiveAndEnabled()) continue;
    animator->Evaluate(dt);
    // Evaluate runs event handlers, which may destroy or disable this very animator, so the
    // reference is asked again before each later stage and before the raw pointer is used.
    if (!ref || !animator->isActiveAndEnabled()) continue;
    animator->DeliverRootMotion();
    if (!ref || !animator->isActiveAndEnabled()) continue;
    animator->RunIkPass();
  }
}

}  // namespace engine
