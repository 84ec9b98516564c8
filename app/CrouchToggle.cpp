/*
 * Switches crouching on the touch buttons, ending a run first, and matches the button's look to
 * it.
 */
#include "app/CrouchToggle.h"

#include "engine/core/Registry.h"
#include "player/Boton.h"
#include "player/inputMobile.h"

namespace cumbre::app {

void CrouchToggle::Toggle() {
  if (!buttons || buttons->block || buttons->blockCrouch) return;
  const bool crouch = !buttons->crouch;
  if (crouch && buttons->run) buttons->Correr(false);
  buttons->crouch = crouch;
  PackBoton* pack = buttons->GetPackBot(PackBoton::kOnFoot);
  // Without a pack or a button under this key, the crouch still switches and only the lighting is
  // skipped.
  if (const Boton* button = pack ? pack->Press(idName) : nullptr) button->AplicarAlpha(crouch);
}

void CrouchToggle::Describe(engine::TypeBuilder<CrouchToggle>& t) {
  t.Field("buttons", &CrouchToggle::buttons).Field("idName", &CrouchToggle::idName);
  t.Method("Toggle", &CrouchToggle::Toggle);
}

}  // namespace cumbre::app
