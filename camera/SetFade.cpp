/*
 * Glides the opacity of one graphic. Opacity and SetOpacity pick the graphic in the same order, so
 * the value read belongs to the graphic that is written. StartToReachAmount stores the target and
 * restarts ReachAmount, which reads its duration as it starts, so TimeToReach has to be called
 * beforehand.
 */
#include "camera/SetFade.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/Glide.h"

namespace cumbre {

void SetFade::OnStart() {
  fadeReach.amount = Opacity();
}

void SetFade::TimeToReach(float amount) {
  fadeReach.timeToReach = amount;
}

void SetFade::StartToReachAmount(float amount) {
  if (!object().activeInHierarchy()) return;
  fadeReach.amountToReach = amount;
  // Read again from the graphic, whose alpha may have been changed since the last glide.
  fadeReach.amount = Opacity();
  RestartRoutine(kReach, ReachAmount());
}

float SetFade::Opacity() const {
  if (fade) return fade->color.a;
  if (text) return text->color.a;
  if (cg) return cg->alpha;
  return fadeReach.amount;
}

void SetFade::SetOpacity(float alpha) {
  if (fade) {
    fade->color.a = alpha;
  } else if (text) {
    text->color.a = alpha;
  } else if (cg) {
    cg->alpha = alpha;
  }
}

void SetFade::EnableGraphics(bool on) {
  if (fade) fade->SetEnabled(on);
  if (text) text->SetEnabled(on);
}

engine::Routine SetFade::ReachAmount() {
  // Already at the target: the graphic is neither switched on nor off.
  if (fadeReach.amount == fadeReach.amountToReach) co_return;
  EnableGraphics(true);
  // A copy, because the callback overwrites fadeReach.amount each frame; blending from that field
  // would start every step from the previous result.
  const float start = fadeReach.amount;
  const float target = fadeReach.amountToReach;
  std::function<void(float)> show = [this, start, target](float t) {
    fadeReach.amount = engine::Lerp(start, target, t);
    SetOpacity(fadeReach.amount);
  };
  co_await Glide(clock(), fadeReach.timeToReach, std::move(show));
  if (target <= 0) EnableGraphics(false);
}

void SetFade::Describe(engine::TypeBuilder<SetFade>& t) {
  t.Field("fade", &SetFade::fade)
      .Field("text", &SetFade::text)
      .Field("cg", &SetFade::cg)
      .Field("fadeReach", &SetFade::fadeReach)
      .Method("TimeToReach", &SetFade::TimeToReach)
      .Method("StartToReachAmount", &SetFade::StartToReachAmount);
}

}  // namespace cumbre
