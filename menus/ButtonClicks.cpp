/*
 * Answers a pointer click by playing clickSound once through clickSource, both registered as
 * fields; when either is missing it logs a warning naming the object and plays nothing.
 */
#include "menus/ButtonClicks.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace cumbre {

void ButtonClicks::OnPointerClick(engine::PointerEventData& /*data*/) {
  if (!clickSource || !clickSound) {
    engine::log::Warn("'{}': no click source or sound; the click is silent", object().name());
    return;
  }
  clickSource->PlayOneShot(clickSound.shared());
}

void ButtonClicks::Describe(engine::TypeBuilder<ButtonClicks>& t) {
  t.Field("clickSource", &ButtonClicks::clickSource).Field("clickSound", &ButtonClicks::clickSound);
}

}  // namespace cumbre
