#pragma once
// Drives a client's animators in the animation stage of the frame, in creation order: state
// machines and events, then root motion, then the IK pass.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class Animator;
class Context;

class AnimationSystem : public System {
 public:
  // The client's system, installed on first use.
  static AnimationSystem& Of(Context& context);

  void Add(Animator& animator);
  void Animate(float dt) override;

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
