#include "camera/ManagePostProcessing.h"

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"

namespace cumbre {

void ManagePostProcessing::HurtPlayer(float amountReach, float timeToReachDis,
                                      float timeToReachOrigen, float timeToWaitInDistortion) {
  context().journal().Record("distortion", {{"amount", amountReach},
                                            {"reach", timeToReachDis},
                                            {"back", timeToReachOrigen},
                                            {"hold", timeToWaitInDistortion}});
}

}  // namespace cumbre
