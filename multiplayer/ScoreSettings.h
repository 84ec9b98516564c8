#pragma once
// One row of the scoreboard: the place picture, the name, the success or fail mark and the time.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace cumbre {

class ScoreSettings : public engine::Component {
 public:
  engine::Ref<engine::Image> iconScore;
  engine::Ref<engine::Text> nameTxt;
  engine::Ref<engine::Image> iconSucces;
  engine::Ref<engine::Text> time;

  static void Describe(engine::TypeBuilder<ScoreSettings>& t);
};

}  // namespace cumbre
