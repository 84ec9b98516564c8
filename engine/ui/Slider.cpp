/*
 * Keeps a number within a range and shows it through the anchors of a fill and a handle. Setters
 * and pointer input all end in Set, which constrains the value, stores it, updates the visuals and
 * then notifies. Pointer positions become a fraction of the area first, then a value.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace engine {

int Slider::axis() const {
  return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0
                                                                                                : 1;
}

bool Slider::reversed() const {
  return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

float Slider::Constrained(float value) const {
  // The limits are sorted because std::clamp needs lo <= hi, and the minimum may be set above the
  // maximum. NaN would pass through the clamp, so it becomes the lower limit.
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  if (std::isnan(value)) return lo;
  const float clamped = std::clamp(value, lo, hi);
  return wholeNumbers_ ? std::round(clamped) : clamped;
}

void Slider::Set(float value, bool notify) {
  const float next = Constrained(value);
  const bool changed = next != value_;
  value_ = next;
  // Runs even for an unchanged value, since a new limit alone moves the fill and handle. The event
  // comes last, so listeners see the new value and anchors.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) {
  Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
  Set(value, false);
}

void Slider::SetMinValue(float value) {
  minValue_ = value;
  // Constrains the current value again: raising the minimum to 5 with the value at 2 makes it 5
  // and notifies.
  Set(value_, true);
}

void Slider::SetMaxValue(float value) {
  maxValue_ = value;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  const float span = maxValue_ - minValue_;
  // An empty range gives 0 instead of a division by zero. A backward range works: from 10 to 0,
  // the value 7 gives -3 / -10 = 0.3.
  return std::abs(span) < 1e-6f ? 0 : std::clamp((value_ - minValue_) / span, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) {
  SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(value, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const int a = axis();
  if (RectTransform* fill = fillRect.get()) {
    Vec2 lo = fill->anchorMin();
    Vec2 hi = fill->anchorMax();
    // Only the slider's axis changes; the other keeps its anchors. At 0.25 reversed, the fill
    // spans 0.75 to 1 and the handle sits at 0.75.
    lo[a] = reversed() ? 1 - n : 0;
    hi[a] = reversed() ? 1 : n;
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 lo = handle->anchorMin();
    Vec2 hi = handle->anchorMax();
    lo[a] = hi[a] = reversed() ? 1 - n : n;
    handle->SetAnchors(lo, hi);
  }
}

// The pointer's place along the area the handle (or the fill) moves in.
void Slider::UpdateFromPointer(const PointerEventData& data) {
  RectTransform* area = GetComponent<RectTransform>();
  // The handle's parent is preferred, then the fill's; with neither, the slider's own rectangle
  // serves.
  for (RectTransform* part : {handleRect.get(), fillRect.get()}) {
    if (part && part->parentRect()) {
      area = part->parentRect();
      break;
    }
  }
  Vec2 local;
  if (!area ||
      !ScreenPointToLocalPointInRectangle(*area, data.position, data.pressEventCamera, local)) {
    return;
  }
  const Rect r = area->rect();
  const int a = axis();
  if (r.size()[a] <= 0) return;
  // Local x is measured from the pivot, so the area's minimum is taken off: in an area from -100
  // to 100, -50 gives 0.25, or 0.75 when reversed.
  const float n = std::clamp((local[a] - r.min()[a]) / r.size()[a], 0.0f, 1.0f);
  SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (IsLeft(data) && IsInteractable()) UpdateFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (IsLeft(data) && IsInteractable()) UpdateFromPointer(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
  // Lets the drag start at the first movement, so small adjustments are not held back.
  data.useDragThreshold = false;
}

void Slider::OnCreate() {
  // Brings the loaded value into range and the visuals in line with it, without notifying
  // listeners.
  Set(value_, false);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
  DescribeSelectable(t);
  t.Field("minValue", &Slider::minValue_)
      .Field("maxValue", &Slider::maxValue_)
      .Field("wholeNumbers", &Slider::wholeNumbers_)
      .Field("value", &Slider::value_)
      .Field("direction", &Slider::direction)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("onValueChanged", &Slider::onValueChanged);
  t.Method("SetValue", &Slider::SetValue)
      .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

}  // namespace engine
