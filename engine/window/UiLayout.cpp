/*
 * Places a dropdown's entries below its box, each as large as the box: for a box at y 100 and
 * height 30, the entries start at 70, 40 and so on.
 */
#include "engine/window/internal/UiLayout.h"

#include "engine/ui/Dropdown.h"

namespace engine::window {

std::vector<Rect> DropdownEntries(const Dropdown& dropdown) {
  std::vector<Rect> entries;
  const RectTransform* rect = dropdown.GetComponent<RectTransform>();
  if (!rect) return entries;
  const Rect box = rect->worldRect();
  for (size_t i = 0; i < dropdown.options().size(); ++i) {
    const float top = box.y - box.height * static_cast<float>(i);
    entries.push_back({box.x, top - box.height, box.width, box.height});
  }
  return entries;
}

}  // namespace engine::window
