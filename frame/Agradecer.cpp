#include "frame/Agradecer.h"

#include <string>

#include "engine/core/Context.h"
#include "engine/core/Prefs.h"

namespace cumbre {

void Agradecer::OnStart() {
  engine::PrefsStore& prefs = context().prefs();
  if (prefs.HasKey(kKey)) return;
  if (agradecer) agradecer->Accion();
  prefs.SetString(kKey, std::string(kKey));
  // Saved now, so the mark holds even if the program does not end cleanly.
  prefs.Save();
}

}  // namespace cumbre
