/*
 * Keeps a context's screen size and dpi; a refused value leaves the previous one in force.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace engine {

Screen& Screen::Of(Context& context) {
  if (auto* screen = context.Find<Screen>()) return *screen;
  return context.Install<Screen>();
}

void Screen::SetSize(int width, int height) {
  if (width < 1 || height < 1) {
    log::Error("screen size {}x{} refused: both sides must be at least one pixel", width, height);
    return;
  }
  width_ = width;
  height_ = height;
}

void Screen::SetDpi(float dpi) {
  // Negated so that NaN, for which every ordered comparison is false, is refused as well.
  if (!(dpi > 0)) {
    log::Error("screen dpi {} refused: it must be positive", dpi);
    return;
  }
  dpi_ = dpi;
}

}  // namespace engine
