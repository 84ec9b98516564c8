/*
 * Stands in for an advertising service by counting and logging requests; showing an app-opening
 * advertisement leaves appOpenReady set, so later calls count too.
 */
#include "engine/platform/Advertising.h"

#include "engine/core/Log.h"

namespace engine {

void ScriptedAdvertising::ShowInterstitial() {
  ++interstitialsShown;
  log::Info("advertising: interstitial shown");
}

void ScriptedAdvertising::ShowAppOpen() {
  if (!appOpenReady) {
    log::Info("advertising: no app-opening advertisement ready");
    return;
  }
  ++appOpensShown;
  log::Info("advertising: app-opening advertisement shown");
}

}  // namespace engine
