#pragma once
// The markup of text elements: <b>, <i>, <u>, <s>, <color=...> and <size=...>, each closed by
// </name>; the entities &lt; &gt; &amp; stand for < > &. Anything else is shown as it stands.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A fragment that shows exactly as typed wherever it is inserted into markup: what a player
// typed (a nickname, a chat line) can then never open, close or restyle anything.
std::string EscapeMarkup(std::string_view text);
// What the markup shows: tags dropped, entities replaced.
std::string StripMarkup(std::string_view text);

// How a stretch of text is shown.
struct MarkupStyle {
  Color color;
  int size = 14;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  bool operator==(const MarkupStyle&) const = default;
};

// A stretch of shown text (entities replaced) in one style.
struct MarkupRun {
  std::string text;
  MarkupStyle style;
  bool operator==(const MarkupRun&) const = default;
};

// What the markup shows, as runs in the order they read, starting from `base`. A colour is
// "#rrggbb", "#rrggbbaa" or a name (white, black, red, green, blue, yellow, cyan, magenta,
// orange, grey, gray, lime, purple); a colour or size it cannot read, and a closing tag with
// nothing open, leave the style as it was. Tags left open end with the text.
std::vector<MarkupRun> ParseMarkup(std::string_view text, const MarkupStyle& base);

}  // namespace engine
