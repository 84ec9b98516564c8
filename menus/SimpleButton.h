#pragma once
// The editable on-screen control of the game: its layout (transparency, size offset and screen
// position) lives in the preferences store under its object name N, as the floats N+"T", N+"E",
// N+"PX" and N+"PY". Loading happens once per life, wherever the control is shown (the editor,
// the game's touch interface); a saved position is brought onto the current screen, so a layout
// saved at another resolution never leaves the control out of reach.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "menus/SettingButton.h"

namespace cumbre {

class SimpleButton : public SettingButton {
 public:
  // Preference key suffixes.
  static constexpr const char* kTransparency = "T";
  static constexpr const char* kSize = "E";
  static constexpr const char* kPositionX = "PX";
  static constexpr const char* kPositionY = "PY";

  // The opacity at the full transparency setting.
  float alpha = 0.2f;
  engine::Vec2 originalSize{0, 0};
  engine::Vec2 originalPos{0, 0};
  bool wasReload = false;

  void Cargar() override;
  std::string Seleccionar() override;
  void Deseleccionar() override;
  void Mover(engine::Vec2 newPos) override;
  std::vector<engine::RectTransform*> Escalar(float amount) override;
  void Transparencia(float amount) override;
  void Guardar() override;
  void Reset() override;

  static void Describe(engine::TypeBuilder<SimpleButton>& t);

 private:
  std::string Key(const char* suffix) const;
  // The saved float, or `fallback` when there is none or it is not a finite number.
  float Saved(const char* suffix, float fallback) const;
  // Every present piece of rootBut (and of childBut, with `children`).
  std::vector<engine::RectTransform*> Pieces(bool children) const;
};

}  // namespace cumbre
