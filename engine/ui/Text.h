#pragma once
// A text element. Its string is kept exactly as set, markup included (see Markup.h); a text
// without rich text shows its markup literally.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  // Scene fields.
  std::string text;
  int fontSize = 14;
  bool richText = true;

  void SetText(std::string value) { text = std::move(value); }
  void AppendText(const std::string& more) { text += more; }
  // What is shown, for logs and headless runs.
  std::string visibleText() const;

  static void Describe(TypeBuilder<Text>& t);
};

}  // namespace engine
