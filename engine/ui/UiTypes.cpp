/*
 * Hands the user-interface component types to the global registry, one call per type. A new
 * component type needs its own line in RegisterUiTypes, next to the include of its header, to be
 * registered with the others.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

void RegisterUiTypes() {
  Registry& r = Registry::Global();
  r.Register<RectTransform>();
  r.Register<Canvas>();
  r.Register<CanvasGroup>();
  r.Register<Image>();
  r.Register<Text>();
  r.Register<Button>();
  r.Register<Toggle>();
  r.Register<Slider>();
  r.Register<Dropdown>();
  r.Register<InputField>();
  r.Register<PointerEvents>();
}

}  // namespace engine
