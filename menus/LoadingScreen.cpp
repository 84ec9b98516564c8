/*
 * Resets time, sound and display for a loading screen, and draws a share of progress on whichever
 * of the bar and text exist.
 */
#include "menus/LoadingScreen.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Rounding.h"

namespace cumbre {

void OpenLoadingScreen(engine::Context& context, engine::Image* bar, engine::Text* percentage) {
  context.clock().SetTimeScale(1);
  engine::AudioListener::SetVolume(1);
  engine::AudioListener::SetPause(false);
  if (bar) bar->SetFillAmount(0);
  if (percentage) percentage->SetText("0 %");
}

void ShowLoadingShare(float share, engine::Image* bar, engine::Text* percentage) {
  // One clamped value feeds both displays, so they agree: 0.456 fills 45.6% of the bar and reads
  // "46%", and 1.3 reads "100%".
  const float shown = std::clamp(share, 0.0f, 1.0f);
  if (bar) bar->SetFillAmount(shown);
  if (percentage) {
    percentage->SetText(
        std::to_string(static_cast<int>(engine::RoundHalfAwayFromZero(shown * 100))) + "%");
  }
}

}  // namespace cumbre
