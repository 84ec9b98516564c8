/*
 * Turns text with simple tags and entities into runs of equal style, and can also escape or strip
 * such markup. ParseMarkup and StripMarkup scan alike, trying a tag, then an entity, then a single
 * byte, so both show the same characters. Open tags form a stack of saved styles that closing tags
 * restore. What is not recognised stays visible as text.
 */
#include "engine/ui/Markup.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace engine {

namespace {

constexpr std::array<std::string_view, 6> kTags{"b", "i", "u", "s", "color", "size"};
constexpr std::array<std::pair<std::string_view, char>, 3> kEntities{
    {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}}};

// The length of the tag at the start of `text`, or 0 when it is not one.
size_t TagLength(std::string_view text) {
  const size_t close = text.find('>');
  if (text.empty() || text[0] != '<' || close == std::string_view::npos) return 0;
  std::string_view inner = text.substr(1, close - 1);
  if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
  const size_t equals = inner.find('=');
  const std::string_view name = inner.substr(0, equals);
  for (std::string_view tag : kTags) {
    // A tag may lack an equals sign, but one that has it needs a value: "color=red" has 9
    // characters against the 7 needed and passes, "color=" has 6 and stays visible as text.
    if (name == tag && (equals == std::string_view::npos || inner.size() > equals + 1)) {
      return close + 1;
    }
  }
  return 0;
}

// The entity at the start of `text` and its length, or 0.
std::pair<char, size_t> EntityAt(std::string_view text) {
  for (const auto& [name, ch] : kEntities) {
    if (text.starts_with(name)) return {ch, name.size()};
  }
  return {'\0', 0};
}

constexpr std::array<std::pair<std::string_view, Color>, 13> kColorNames{{
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"orange", {1, 0.647f, 0, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"lime", {0, 1, 0, 1}},
    {"purple", {0.5f, 0, 0.5f, 1}},
}};

std::optional<float> HexByte(std::string_view two) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(two.data(), two.data() + two.size(), value, 16);
  // Both characters must be used up: "1g" parses as 1 but stops early, so it is refused.
  if (error != std::errc() || end != two.data() + two.size()) return std::nullopt;
  return static_cast<float>(value) / 255.0f;
}

std::optional<Color> ReadColor(std::string_view value) {
  for (const auto& [name, color] : kColorNames) {
    if (value == name) return color;
  }
  // A hash with six digits, or eight with alpha. Without alpha the fourth channel keeps its 1, so
  // #FF8000 reads as 1, about 0.502, 0, 1.
  if (value.size() != 7 && value.size() != 9) return std::nullopt;
  if (value[0] != '#') return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; 1 + 2 * i < value.size(); ++i) {
    const auto byte = HexByte(value.substr(1 + 2 * i, 2));
    if (!byte) return std::nullopt;
    channels[i] = *byte;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<int> ReadSize(std::string_view value) {
  int size = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
  // Trailing characters and sizes below 1 are refused, so "12px" and "0" change nothing.
  if (error != std::errc() || end != value.data() + value.size() || size < 1) return std::nullopt;
  return size;
}

// Applies an opening tag's change to `style`; the name and value are between < and >.
void Open(std::string_view name, std::string_view value, MarkupStyle& style) {
  if (name == "b") style.bold = true;
  if (name == "i") style.italic = true;
  if (name == "u") style.underline = true;
  if (name == "s") style.strikethrough = true;
  // An unreadable value keeps the current colour. The tag is still hidden and still on the stack,
  // so its closing tag finds its match.
  if (name == "color") style.color = ReadColor(value).value_or(style.color);
  if (name == "size") style.size = ReadSize(value).value_or(style.size);
}

// An entry of the open-tag stack, with the style that held before the tag and returns when it
// closes.
struct OpenTag {
  std::string name;
  MarkupStyle before;
};

void ApplyTag(std::string_view tag, std::vector<OpenTag>& open, MarkupStyle& style) {
  std::string_view inner = tag.substr(1, tag.size() - 2);
  if (inner.starts_with('/')) {
    inner.remove_prefix(1);
    // Searches from the innermost tag outwards. Closing b while i is open inside it restores the
    // style from before b and drops both entries; a later closing i finds no match and is ignored,
    // though still hidden.
    for (size_t i = open.size(); i-- > 0;) {
      if (open[i].name != inner) continue;
      style = open[i].before;
      open.resize(i);
      return;
    }
    return;
  }
  const size_t equals = inner.find('=');
  const std::string_view name = inner.substr(0, equals);
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : inner.substr(equals + 1);
  // The style is saved before Open changes it, since closing restores this copy.
  open.push_back({std::string(name), style});
  Open(name, value, style);
}

}  // namespace

std::vector<MarkupRun> ParseMarkup(std::string_view text, const MarkupStyle& base) {
  std::vector<MarkupRun> runs;
  std::vector<OpenTag> open;
  MarkupStyle style = base;
  auto append = [&](std::string_view shown) {
    // A run starts only when visible text arrives in a different style, so an empty pair of tags
    // makes no run. The bytes of a multi-byte character arrive one by one but join the same run.
    if (runs.empty() || runs.back().style != style) runs.push_back({"", style});
    runs.back().text += shown;
  };
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (const size_t tag = TagLength(rest)) {
      ApplyTag(rest.substr(0, tag), open, style);
      i += tag;
      continue;
    }
    const auto [ch, length] = EntityAt(rest);
    append(length ? std::string_view(&ch, 1) : rest.substr(0, 1));
    // The scan moves past the whole entity, so a decoded less-than sign is never taken for the
    // start of a tag.
    i += length ? length : 1;
  }
  return runs;
}

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Replacing these three characters is enough for ParseMarkup to find no tag in the result and
    // to decode it back to the original text.
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string StripMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (const size_t tag = TagLength(rest)) {
      i += tag;
      continue;
    }
    const auto [ch, length] = EntityAt(rest);
    out += length ? ch : text[i];
    i += length ? length : 1;
  }
  return out;
}

}  // namespace engine
