#pragma once
// The on-screen action buttons as the scene lays them out: a button (its image and caption, with
// its pressed and normal alphas) and a pack of buttons shown and hidden together.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace cumbre {

struct Boton {
  std::string idName;
  engine::Ref<engine::Image> button;
  engine::Ref<engine::Text> texto;
  float alphaPress = 1;
  float alphaNormal = 0.5f;

  // White with the pressed alpha, or with the normal one; nothing without an image.
  void AplicarAlpha(bool isPress) const;
  // Activates or deactivates the scene objects of the image and the caption that are present.
  void SetVisible(bool visible) const;

  static void Describe(engine::StructBuilder<Boton>& s);
};

struct PackBoton {
  // Pack ids the game uses.
  static constexpr int kOnFoot = 1;
  static constexpr int kTurret = 2;  // also the spectator's
  static constexpr int kNone = -1;

  std::string name;
  int id = 0;
  float modifierAlpha = 1;
  std::vector<Boton> botones;

  // The first button whose key equals `id` exactly, or nullptr.
  Boton* Press(std::string_view id);
  const Boton* Press(std::string_view id) const;

  static void Describe(engine::StructBuilder<PackBoton>& s);
};

}  // namespace cumbre
