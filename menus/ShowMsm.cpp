/*
 * Passes the current language's message to the game manager, which shows it for the given time.
 */
#include "menus/ShowMsm.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "frame/Idioma.h"
#include "frame/ManageGame.h"

namespace cumbre {

void ShowMsm::Msm(float tiempo) {
  ManageGame* game = ManageGame::mg.get().get();
  if (!game) {
    engine::log::Error("'{}': no game manager; the message is not shown", object().name());
    return;
  }
  // ShowText needs an object reference to work with; it starts empty and is not read afterwards.
  engine::Ref<engine::Object> line;
  game->ShowText(line, Localized(msm), tiempo, false);
}

void ShowMsm::Describe(engine::TypeBuilder<ShowMsm>& t) {
  t.Field("msm", &ShowMsm::msm);
  t.Method("Msm", &ShowMsm::Msm);
}

}  // namespace cumbre
