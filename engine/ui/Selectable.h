#pragma once
// The base of the controls (buttons, toggles, sliders, dropdowns, input fields): whether it may
// be used, the colours of its states and the state it is in. Headless, the tint is only
// reported (`tintColor`); a renderer would multiply the target graphic by it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/fwd.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  bool operator==(const ColorBlock&) const = default;
  static void Describe(StructBuilder<ColorBlock>& s);
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectionHandler {
 public:
  // Scene fields.
  bool interactable = true;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  // Interactable, active and enabled, and allowed by the canvas groups above.
  bool IsInteractable() const;
  SelectionState currentState() const;
  Color tintColor() const;
  // A left-button press is held on it now.
  bool isPressed() const { return pointerDown_; }

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  void OnSelect() override {}
  void OnDeselect() override {}
  void OnDeactivate() override;

  template <class T>
  static void DescribeSelectable(TypeBuilder<T>& t) {
    t.Field("interactable", &T::interactable)
        .Field("colors", &T::colors)
        .Field("targetGraphic", &T::targetGraphic);
  }

 protected:
  static bool IsLeft(const PointerEventData& data) { return data.button == PointerButton::Left; }

 private:
  bool pointerDown_ = false;
  bool pointerInside_ = false;
};

}  // namespace engine
