/*
 * Finds camera-shake presets by name through a map built once, on start or at the first lookup,
 * and raises the hub's `shake` with the preset found. The map holds positions in shakeMod, so the
 * list must keep its order and names once indexed.
 */
#include "camera/ShakeSetting.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "frame/ManageEvent.h"

namespace cumbre {

void ShakeSetting::OnStart() {
  Index();
}

void ShakeSetting::Index() {
  diccionario.clear();
  indexed_ = true;
  for (size_t i = 0; i < shakeMod.size(); ++i) {
    const std::string& name = shakeMod[i].nameId;
    if (name.empty()) continue;
    // emplace keeps the entry already there, so of two presets with one name the lower index wins,
    // as in GetIdByName's forward scan.
    if (!diccionario.emplace(name, i).second) {
      engine::log::Warn("'{}': shake preset '{}' is listed twice; the first one plays",
                        object().name(), name);
    }
  }
}

Parametros* ShakeSetting::Find(const std::string& name) {
  if (!indexed_) Index();
  const auto found = diccionario.find(name);
  return found == diccionario.end() ? nullptr : &shakeMod[found->second];
}

int ShakeSetting::GetIdByName(const std::string& name) const {
  for (const Parametros& preset : shakeMod) {
    if (!name.empty() && preset.nameId == name) return preset.idCameraShake;
  }
  return -1;
}

void ShakeSetting::SendEvent(const std::string& name) {
  Parametros* preset = Find(name);
  if (!preset) return;
  ManageEvent::Emit(&ManageEvent::shake, "shake", *preset, preset->idCameraShake);
}

void ShakeSetting::Describe(engine::TypeBuilder<ShakeSetting>& t) {
  t.Field("shakeMod", &ShakeSetting::shakeMod).Method("SendEvent", &ShakeSetting::SendEvent);
}

}  // namespace cumbre
