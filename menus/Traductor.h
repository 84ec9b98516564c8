#pragma once
// Keeps a panel's labels and dropdown options in the current language. It rewrites them when
// the hub announces a language change while it is active, and on each opening of its panel but
// the first; the first opening writes them only with ExecuteStart.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "menus/DropDownText.h"
#include "menus/Texto.h"

namespace cumbre {

class ManageEvent;

class Traductor : public engine::Component {
 public:
  std::vector<Texto> textos;
  std::vector<DropDownText> DropdownTextos;
  bool ExecuteStart = false;

  void Actualizar();

  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<Traductor>& t);

 private:
  bool isFisrtTime = true;
  // The hub listened to, while active; none when the scene has no hub.
  engine::Ref<ManageEvent> hub_;
  engine::ListenerId listener_ = 0;
};

}  // namespace cumbre
