#pragma once
// A sprite drawn in its rectangle, tinted by its colour; a filled image shows only the fill
// amount's share of it (a health bar, a cooldown).
#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
 public:
  // Scene fields.
  AssetRef<Sprite> sprite;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);

  void OnCreate() override;
  static void Describe(TypeBuilder<Image>& t);

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
