/*
 * Switches effects of one effect stack by name and plays a timed pulse of lens distortion on it.
 * Switch warns when there is no stack. A pulse goes from HurtPlayer, which checks and journals the
 * request, to the ApplyDistortion routine, which glides the amount up, holds it and glides back to
 * the amount OnStart read. OnStart therefore has to run before the first pulse, or the view
 * settles on a different amount.
 */
#include "camera/ManagePostProcessing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "frame/Glide.h"

namespace cumbre {

namespace {

std::function<void(float)> ShowDistortion(engine::Ref<engine::PostProcessing> stack, float from,
                                          float to) {
  return [stack, from, to](float t) {
    // The stack is tested at each step because it can go away while the glide is still running.
    if (stack) stack->SetLensDistortionAmount(engine::Lerp(from, to, t));
  };
}

}  // namespace

void ManagePostProcessing::OnStart() {
  if (mbp) amountDistortion = mbp->lensDistortionAmount;
}

void ManagePostProcessing::Switch(const char* effect, bool on) {
  if (!mbp) {
    engine::log::Warn("'{}': no effect stack (mbp); '{}' stays as it is", object().name(), effect);
    return;
  }
  mbp->SetEffect(effect, on);
}

void ManagePostProcessing::Bloom(bool b) {
  Switch("bloom", b);
}
void ManagePostProcessing::Lut(bool b) {
  Switch("lut", b);
}
void ManagePostProcessing::Chromatic(bool b) {
  Switch("chromaticAberration", b);
}

void ManagePostProcessing::DisableVisualEffects() {
  for (const char* effect : {"imageFiltering", "chromaticAberration", "lut", "bloom", "blur"}) {
    Switch(effect, false);
  }
}

void ManagePostProcessing::HurtPlayer(float amountReach, float timeToReachDis,
                                      float timeToReachOrigen, float timeToWaitInDistortion) {
  // std::clamp does not turn a NaN into a value in range, so NaN and infinity are refused before
  // it.
  if (!std::isfinite(amountReach)) {
    engine::log::Warn("'{}': a distortion of {} is not a number; the view stays as it is",
                      object().name(), amountReach);
    return;
  }
  const float amount = std::clamp(amountReach, 0.0f, 1.0f);
  context().journal().Record("distortion", {{"amount", amount},
                                            {"reach", timeToReachDis},
                                            {"back", timeToReachOrigen},
                                            {"hold", timeToWaitInDistortion}});
  // Tested after the journal entry, so a pulse is recorded even when there is no stack to show it.
  if (!mbp) return;
  // One routine name for the pulse: a new one replaces the one running, so two never write the
  // amount in turns.
  RestartRoutine(
      kPulse, ApplyDistortion(amount, timeToReachDis, timeToReachOrigen, timeToWaitInDistortion));
}

engine::Routine ManagePostProcessing::ApplyDistortion(float amount, float timeToReachDis,
                                                      float timeToReachOrigen,
                                                      float timeToWaitInDistortion) {
  engine::Ref<engine::PostProcessing> stack = mbp;
  // Starts from the amount on screen, so a pulse that interrupts another carries on from there.
  // From 0.2 to 0.8, the middle of the glide shows 0.5.
  const float start = stack->lensDistortionAmount;
  const bool wasOn = stack->lensDistortion;
  stack->lensDistortion = true;
  co_await Glide(clock(), timeToReachDis, ShowDistortion(stack, start, amount));
  // Taken after the first glide, so the hold counts from the moment the full amount is reached.
  const float holdUntil = clock().time() + timeToWaitInDistortion;
  while (timeToWaitInDistortion > 0 && clock().time() < holdUntil) co_await engine::WaitFrame{};
  co_await Glide(clock(), timeToReachOrigen, ShowDistortion(stack, amount, amountDistortion));
  if (stack) stack->lensDistortion = wasOn;
}

void ManagePostProcessing::Describe(engine::TypeBuilder<ManagePostProcessing>& t) {
  t.Field("mbp", &ManagePostProcessing::mbp)
      .Method("Bloom", &ManagePostProcessing::Bloom)
      .Method("Lut", &ManagePostProcessing::Lut)
      .Method("Chromatic", &ManagePostProcessing::Chromatic)
      .Method("DisableVisualEffects", &ManagePostProcessing::DisableVisualEffects)
      .Method("EnableVisualEffects", &ManagePostProcessing::EnableVisualEffects);
}

}  // namespace cumbre
