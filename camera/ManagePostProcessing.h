#pragma once
// Screen distortion on the main camera. For now only the type the game manager holds and the
// hurt pulse, which is recorded in the run's journal until the distortion itself plays it.
#include "engine/core/Component.h"

namespace cumbre {

class ManagePostProcessing : public engine::Component {
 public:
  // Distorts the view to `amountReach` in `timeToReachDis` seconds, holds it
  // `timeToWaitInDistortion` seconds and goes back in `timeToReachOrigen`.
  void HurtPlayer(float amountReach, float timeToReachDis, float timeToReachOrigen,
                  float timeToWaitInDistortion);
};

}  // namespace cumbre
