/*
 * Keeps locomotion at zero on each tick, and answers a raised masterClientSwitch by going idle and
 * lowering the flag, so one switch is handled once.
 */
#include "creatures/Wait.h"

#include "creatures/AIController.h"
#include "engine/core/Log.h"

namespace cumbre {

namespace {

constexpr float kWaitDamp = 0.2f;

}  // namespace

void Wait::Tick() {
  Locomotion(0, kWaitDamp);
  if (!ai() || !ai()->masterClientSwitch) return;
  engine::log::Info("no hay objetivo para charlar");
  GoIdle();
  ai()->masterClientSwitch = false;
}

}  // namespace cumbre
