/*
 * Turns hexadecimal colour codes into colours and numbers back into hexadecimal, and paints two
 * groups of graphics. Color parses first, so a bad code touches neither the graphics nor the
 * stored colours; then it stores what is showing and overwrites red, green and blue.
 * ReturnOriginalColor puts the stored values back and empties the lists, so a second call in a row
 * changes nothing.
 */
#include "menus/SetColor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Rounding.h"

namespace cumbre {

namespace {

constexpr size_t kCodeLength = 6;

void TakeRgb(engine::Color& color, const engine::Color& from) {
  color = {from.r, from.g, from.b, color.a};
}

template <class G>
void StoreColors(const std::vector<engine::Ref<G>>& graphics, std::vector<engine::Color>& out) {
  out.clear();
  // A missing graphic still takes a slot, filled with a default colour: RestoreColors pairs
  // graphics and colours by index, and a skipped slot would shift the later ones.
  for (const auto& graphic : graphics) out.push_back(graphic ? graphic->color : engine::Color{});
}

template <class G>
void RestoreColors(const std::vector<engine::Ref<G>>& graphics,
                   const std::vector<engine::Color>& stored) {
  // Stops at the shorter list, so empty lists (nothing stored yet, or already given back) restore
  // nothing.
  for (size_t i = 0; i < graphics.size() && i < stored.size(); ++i) {
    if (graphics[i]) TakeRgb(graphics[i]->color, stored[i]);
  }
}

}  // namespace

std::optional<int> SetColor::HexToDec(std::string_view hex) {
  int value = 0;
  const char* end = hex.data() + hex.size();
  const auto [stop, error] = std::from_chars(hex.data(), end, value, 16);
  // from_chars accepts a leading minus and stops without an error at the first foreign character,
  // so both cases are refused here: "1G" parses the 1, stops at G and gives nothing.
  if (hex.empty() || error != std::errc() || stop != end || hex.front() == '-') return std::nullopt;
  return value;
}

std::string SetColor::DecToHex(int value) {
  return fmt::format("{:02X}", std::max(0, value));
}

std::optional<float> SetColor::HexToFloatNormalized(std::string_view hex) {
  const std::optional<int> value = HexToDec(hex);
  if (!value || *value > 255) return std::nullopt;
  return static_cast<float>(*value) / 255.0f;
}

std::string SetColor::FloatNormalizedToHex(float value) {
  const float fraction = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  // 0.5 gives 127.5, which rounds to the even 128 and prints as "80"; NaN counts as 0.
  return DecToHex(engine::RoundToIntHalfToEven(fraction * 255.0f));
}

std::optional<engine::Color> SetColor::ParseColor(std::string_view hex) {
  if (hex.size() != kCodeLength) return std::nullopt;
  const std::optional<float> r = HexToFloatNormalized(hex.substr(0, 2));
  const std::optional<float> g = HexToFloatNormalized(hex.substr(2, 2));
  const std::optional<float> b = HexToFloatNormalized(hex.substr(4, 2));
  if (!r || !g || !b) return std::nullopt;
  return engine::Color{*r, *g, *b, 1};
}

void SetColor::StoreOriginalColor() {
  StoreColors(butCol, butList);
  StoreColors(textCol, textList);
}

void SetColor::Color(const std::string& hexColor) {
  const std::optional<engine::Color> parsed = ParseColor(hexColor);
  if (!parsed) {
    engine::log::Warn("SetColor on '{}': \"{}\" is not a colour code RRGGBB; the colours stay",
                      object().name(), engine::LogText(hexColor));
    return;
  }
  StoreOriginalColor();
  for (const auto& image : butCol) {
    if (image) TakeRgb(image->color, *parsed);
  }
  for (const auto& text : textCol) {
    if (text) TakeRgb(text->color, *parsed);
  }
}

void SetColor::ReturnOriginalColor() {
  RestoreColors(butCol, butList);
  RestoreColors(textCol, textList);
  butList.clear();
  textList.clear();
}

void SetColor::Describe(engine::TypeBuilder<SetColor>& t) {
  t.Field("butCol", &SetColor::butCol).Field("textCol", &SetColor::textCol);
  t.Method("Color", &SetColor::Color).Method("ReturnOriginalColor", &SetColor::ReturnOriginalColor);
}

}  // namespace cumbre
