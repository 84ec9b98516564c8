#pragma once
// What the two loading screens share: the state they put the client in when they open, and how
// they show a share of the load on the bar and as a percentage.
#include "engine/core/fwd.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace cumbre {

// Time runs at normal speed and sound plays at full volume (a paused map may have left either
// off); the bar is empty and the percentage reads "0 %". A missing bar or text is skipped.
void OpenLoadingScreen(engine::Context& context, engine::Image* bar, engine::Text* percentage);

// Fills the bar to `share` and writes it as a whole percentage ("42%"), at most full and 100%.
void ShowLoadingShare(float share, engine::Image* bar, engine::Text* percentage);

}  // namespace cumbre
