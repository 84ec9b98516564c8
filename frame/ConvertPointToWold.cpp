/*
 * On activation, turns a fraction of the screen's width into one world x through the camera and
 * gives it to the listed objects; the rotation setters act at once on the same list. A new amount
 * from SetAmountToDivide is read only at the next activation.
 */
#include "frame/ConvertPointToWold.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/Screen.h"

namespace cumbre {

void ConvertPointToWold::Describe(engine::TypeBuilder<ConvertPointToWold>& t) {
  t.Field("amount", &ConvertPointToWold::amount)
      .Field("multiplier", &ConvertPointToWold::multiplier)
      .Field("objs", &ConvertPointToWold::objs)
      .Field("parent", &ConvertPointToWold::parent)
      .Field("camera", &ConvertPointToWold::camera);
  t.Method("SetAmountToDivide", &ConvertPointToWold::SetAmountToDivide)
      .Method("SetRotationX", &ConvertPointToWold::SetRotationX)
      .Method("SetRotationY", &ConvertPointToWold::SetRotationY)
      .Method("SetRotationZ", &ConvertPointToWold::SetRotationZ);
}

void ConvertPointToWold::OnActivate() {
  if (!camera) return;
  if (amount == 0) {
    // Dividing by it would send every object to infinity.
    engine::log::Warn("ConvertPointToWold on '{}': amount is 0, objects left in place",
                      object().name());
    return;
  }
  const float width = static_cast<float>(engine::Screen::Of(context()).width());
  // One x serves the whole list. A width of 1000 with the default amount of -2.5 gives screen x
  // -400, beyond the left edge.
  const float x = camera->ScreenToWorldPoint({width / amount, 0, camera->nearClipPlane}).x;
  for (const auto& obj : objs) {
    if (!obj) continue;
    engine::Vec3 position = obj->position();
    position.x = x * multiplier;
    obj->SetPosition(position);
    if (parent) obj->SetParent(parent.get());
  }
}

void ConvertPointToWold::SetRotationAxis(int axis, float degrees) {
  for (const auto& obj : objs) {
    if (!obj) continue;
    engine::Vec3 euler = obj->eulerAngles();
    // Axis 0, 1 or 2 picks x, y or z.
    euler[axis] = degrees;
    obj->SetEulerAngles(euler);
  }
}

}  // namespace cumbre
