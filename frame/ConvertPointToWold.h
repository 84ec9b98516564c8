#pragma once
// Places objects at a horizontal position taken from the screen's width (so they sit at the
// same place on screens of any shape), and sets their rotations from scene events.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/fwd.h"
#include "engine/render/Camera.h"

namespace cumbre {

class ConvertPointToWold : public engine::Component {
 public:
  float amount = -2.5f;  // the screen width is divided by it
  float multiplier = 1;
  std::vector<engine::Ref<engine::Transform>> objs;
  engine::Ref<engine::Transform> parent;
  engine::Ref<engine::Camera> camera;

  // Sets each object's world x from the screen point (width / amount, 0) at the camera's near
  // plane, times `multiplier`, and parents it to `parent` when there is one.
  void OnActivate() override;

  void SetAmountToDivide(float value) { amount = value; }
  // Set one world Euler angle of every listed object, keeping the other two.
  void SetRotationX(float a) { SetRotationAxis(0, a); }
  void SetRotationY(float a) { SetRotationAxis(1, a); }
  void SetRotationZ(float a) { SetRotationAxis(2, a); }

  static void Describe(engine::TypeBuilder<ConvertPointToWold>& t);

 private:
  void SetRotationAxis(int axis, float degrees);
};

}  // namespace cumbre
