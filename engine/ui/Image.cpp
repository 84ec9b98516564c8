/*
 * Keeps an image's fill amount within 0..1, both when set from code and when loaded from a scene.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::SetFillAmount(float amount) {
  // NaN is caught first because std::clamp would let it through.
  fillAmount_ = std::isnan(amount) ? 0 : std::clamp(amount, 0.0f, 1.0f);
}

void Image::OnCreate() {
  Graphic::OnCreate();
  SetFillAmount(fillAmount_);
}

void Image::Describe(TypeBuilder<Image>& t) {
  DescribeGraphic(t);
  t.Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount_);
  t.Method("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace engine
