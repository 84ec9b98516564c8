#pragma once
// `cumbre --window`: one client played in a desktop window (engine/window), in real time at the
// run's frame rate, with the mouse and keyboard as its touch screen (engine/window/WindowInput.h)
// and its bot, when it has one, playing through the same input. With --screenshot the frames
// run as fast as they draw up to game time --at, and that frame is written as a PNG.
#include <string>

namespace engine {
class Context;
}

namespace cumbre::app {

struct RunOptions;

// Empty when the window flags can run; otherwise what is wrong with which flag.
std::string CheckWindowOptions(const RunOptions& options);

// Plays the run in `context` (current, its journal and preferences set up). Returns the exit
// code: 0 when the run ended (window closed, game quit, time up, screenshot written), 2 when the
// window cannot open (no display, no OpenGL 3.3 context, no font), the scene fails to load or
// the screenshot cannot be written.
int RunWindow(engine::Context& context, const RunOptions& options);

}  // namespace cumbre::app
