#pragma once
// Colours a train model from a palette of named, numbered colours: by name, by number, or by
// the game manager's train colour. The colour goes into the renderer's own material copy, so
// other models that share the material keep theirs. An unknown name or number paints the
// palette's first colour; an empty palette or a missing renderer paints nothing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class Renderer;
}

namespace cumbre {

struct Colores {
  std::string idColor;
  int idNumber = 0;
  engine::Color color;
  static void Describe(engine::StructBuilder<Colores>& s);
};

class PaintTrain : public engine::Component {
 public:
  static constexpr const char* kColorProperty = "_Color";

  engine::Ref<engine::Renderer> mesh;
  std::vector<Colores> colores;

  void SetColor(const std::string& idColor);
  void SetColorByIdNumber(int id);
  // The game manager's train colour; nothing without a game manager.
  void SetColor();

  static void Describe(engine::TypeBuilder<PaintTrain>& t);

 private:
  template <class Match>
  void Paint(Match match);
};

}  // namespace cumbre
