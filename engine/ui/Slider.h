#pragma once
// A value between a minimum and a maximum, set by pressing or dragging along the slider. The
// fill rectangle stretches to the value and the handle sits at it.
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
  static constexpr std::array<std::pair<std::string_view, SliderDirection>, 4> values{
      {{"LeftToRight", SliderDirection::LeftToRight},
       {"RightToLeft", SliderDirection::RightToLeft},
       {"BottomToTop", SliderDirection::BottomToTop},
       {"TopToBottom", SliderDirection::TopToBottom}}};
};

class Slider : public Selectable, public DragHandler, public InitializePotentialDragHandler {
 public:
  // Scene fields.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  Event<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // The value is kept inside the (new) range; a change of value is notified.
  void SetMinValue(float value);
  void SetMaxValue(float value);
  void SetWholeNumbers(bool whole);

  float value() const { return value_; }
  // Clamped to the range (and rounded with whole numbers). Listeners run only on a change.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0 at the minimum, 1 at the maximum.
  float normalizedValue() const;
  void SetNormalizedValue(float value);

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnCreate() override;
  static void Describe(TypeBuilder<Slider>& t);

 private:
  float Constrained(float value) const;
  void Set(float value, bool notify);
  void UpdateVisuals();
  void UpdateFromPointer(const PointerEventData& data);
  int axis() const;
  bool reversed() const;

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace engine
