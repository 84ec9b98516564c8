/*
 * Converts a pointer event to and from a list of five values. The object references, cameras and
 * drag flags have no place in it, so an event read back has their defaults.
 */
#include "engine/ui/PointerEventData.h"

namespace engine {

PointerEventData::operator Value() const {
  return Value(ValueList{Value(pointerId), Value(position), Value(delta), Value(pressPosition),
                         Value(static_cast<int32_t>(button))});
}

std::optional<PointerEventData> PointerEventData::FromValue(const Value& value) {
  if (!value.Is<ValueList>()) return std::nullopt;
  const ValueList& list = value.AsList();
  if (list.size() != 5 || !list[0].Is<int32_t>() || !list[1].Is<Vec2>() || !list[2].Is<Vec2>() ||
      !list[3].Is<Vec2>() || !list[4].Is<int32_t>()) {
    return std::nullopt;
  }
  const int32_t button = list[4].AsInt();
  // Checked before the cast, so -1 or 3 gives nothing rather than a PointerButton without an
  // enumerator.
  if (button < 0 || button > 2) return std::nullopt;
  PointerEventData data;
  data.pointerId = list[0].AsInt();
  data.position = list[1].AsVec2();
  data.delta = list[2].AsVec2();
  data.pressPosition = list[3].AsVec2();
  data.button = static_cast<PointerButton>(button);
  return data;
}

}  // namespace engine
