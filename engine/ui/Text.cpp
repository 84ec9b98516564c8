/*
 * Strips the markup from a text's string when rich text is on, and describes the text's fields and
 * methods by name.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Markup.h"

namespace engine {

std::string Text::visibleText() const {
  return richText ? StripMarkup(text) : text;
}

void Text::Describe(TypeBuilder<Text>& t) {
  DescribeGraphic(t);
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("richText", &Text::richText);
  t.Method("SetText", &Text::SetText).Method("AppendText", &Text::AppendText);
}

}  // namespace engine
