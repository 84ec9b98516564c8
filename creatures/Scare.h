#pragma once
// Scared while an opponent is in sight; rests ("idle") once none is.
#include "creatures/StateController.h"
#include "engine/core/fwd.h"

namespace cumbre {

class Scare : public StateController {
 public:
  int idScareAnim = 0;
  bool isInit = false;

  void SetAnimation(int id) { SetAccion(id); }

  void ExecuteState() override;
  void StopState() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<Scare>& t);
};

}  // namespace cumbre
