#pragma once
// Shows how many players the game manager counts: at once on activation, then the number each
// PlayerCounter event of the hub carries.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Text.h"

namespace cumbre {

class PlayerCount : public engine::Component {
 public:
  engine::Ref<engine::Text> contador;

  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<PlayerCount>& t);

 private:
  void Show(int count);
};

}  // namespace cumbre
