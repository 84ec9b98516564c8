#pragma once
// Where the window draws what headless controls only keep as state: the entries of an open
// dropdown list, which the drawing and the window's input must agree on.
#include <vector>

#include "engine/ui/RectTransform.h"

namespace engine {

class Dropdown;

namespace window {

// One rectangle per option, in screen pixels, stacked down from the dropdown's bottom edge,
// each as tall as the dropdown; empty when it has no rectangle.
std::vector<Rect> DropdownEntries(const Dropdown& dropdown);

}  // namespace window
}  // namespace engine
