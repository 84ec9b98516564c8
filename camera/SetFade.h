#pragma once
// Fades one graphic (an image, else a text, else a group of interface elements) to an opacity
// over a set time. A graphic that has faded out completely is switched off, so an invisible
// fade never takes touches; it is switched back on when a fade starts.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "frame/BaseReachAmount.h"

namespace engine {
class Image;
class Text;
class CanvasGroup;
}  // namespace engine

namespace cumbre {

class SetFade : public engine::Component {
 public:
  static constexpr const char* kReach = "ReachAmount";

  engine::Ref<engine::Image> fade;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::CanvasGroup> cg;
  // amount: the opacity shown; amountToReach: the target; timeToReach: the glide's seconds.
  BaseReachAmount fadeReach;

  void OnStart() override;

  void TimeToReach(float amount);
  // Glides from the opacity shown to `amount`; ignored while the object is inactive.
  void StartToReachAmount(float amount);

  static void Describe(engine::TypeBuilder<SetFade>& t);

 private:
  float Opacity() const;
  void SetOpacity(float alpha);
  void EnableGraphics(bool on);
  engine::Routine ReachAmount();
};

}  // namespace cumbre
