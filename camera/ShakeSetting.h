#pragma once
// Named camera-shake presets; sending one raises the hub's `shake` for the shaker the preset
// names.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "frame/ShakeParametros.h"

namespace cumbre {

class ShakeSetting : public ShakeSender {
 public:
  std::vector<Parametros> shakeMod;

  void OnStart() override;

  void SendEvent(const std::string& name) override;
  int GetIdByName(const std::string& name) const override;
  // The preset of that name, or nullptr.
  Parametros* Find(const std::string& name);

  static void Describe(engine::TypeBuilder<ShakeSetting>& t);

 private:
  void Index();
  // Preset name -> index in shakeMod.
  std::map<std::string, size_t, std::less<>> diccionario;
  bool indexed_ = false;
};

}  // namespace cumbre
