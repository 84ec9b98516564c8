#pragma once
// Recolours groups of images and texts from a colour code ("RRGGBB": six hexadecimal digits, no
// prefix), each keeping its own alpha, and can bring back the colours in force before the last
// recolouring. A code that is not six hexadecimal digits changes nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace cumbre {

class SetColor : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Image>> butCol;
  std::vector<engine::Ref<engine::Text>> textCol;
  // The colours before the last Color call, one per slot of butCol and textCol.
  std::vector<engine::Color> butList;
  std::vector<engine::Color> textList;

  void Color(const std::string& hexColor);
  void ReturnOriginalColor();
  void StoreOriginalColor();

  // Hexadecimal digits (either case, at least one) to their value; nothing for anything else or
  // a value past the int range.
  static std::optional<int> HexToDec(std::string_view hex);
  // Upper-case hexadecimal with at least two digits ("0A"); a negative number reads as 0.
  static std::string DecToHex(int value);
  // A hexadecimal byte as a fraction of 255.
  static std::optional<float> HexToFloatNormalized(std::string_view hex);
  // A fraction (clamped to 0..1) times 255, rounded half to even, as two hexadecimal digits.
  static std::string FloatNormalizedToHex(float value);
  // "RRGGBB" as a colour of alpha 1.
  static std::optional<engine::Color> ParseColor(std::string_view hex);

  static void Describe(engine::TypeBuilder<SetColor>& t);
};

}  // namespace cumbre
