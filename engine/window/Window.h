#pragma once
// A desktop window to play a client in: an SDL2 window with an OpenGL 3.3 core context. Its
// events become the client's input (WindowInput); Draw renders what the client's engine data
// says is there (internal/WorldPass.h, internal/UiPass.h); ReadPixels reads the frame back for
// screenshots. SDL, OpenGL and SDL2_ttf stay inside this library.
//
//   std::string error;
//   auto window = Window::Open({.width = 1280, .height = 720}, error);
//   if (!window) { log::Error("{}", error); return 2; }
//   while (window->PumpEvents(input)) { ctx.Step(dt); window->Draw(ctx); window->Present(); }
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Context;
class WindowInput;

// The font texts are drawn with: DejaVu Sans, from Debian's fonts-dejavu-core.
inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct WindowSettings {
  std::string title = "Cumbre";
  int width = 1280;
  int height = 720;
  bool hidden = false;  // drawn but not shown (screenshots)
  std::string fontFile = kDefaultFontFile;
};

// The window's pixel sizes are at least this and at most kMaxWindowSide.
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 8192;

// A frame read back: RGBA, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  // The colour at (x, y) from the top left; black outside the frame.
  Color At(int x, int y) const;
};

class Window {
 public:
  // The window, or nullptr with `error` saying what is missing: the display, an OpenGL 3.3
  // context, the font file, or the settings' sizes out of bounds.
  static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The drawable size in pixels.
  int width() const;
  int height() const;

  // Hands every waiting event to `input`; false once the user asked the window to close.
  bool PumpEvents(WindowInput& input);
  // Draws the client's main camera view and its canvases into the back buffer.
  void Draw(Context& context);
  // The back buffer as drawn (call before Present).
  Pixels ReadPixels() const;
  void Present();

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Writes `pixels` as a PNG file; false with `error` naming the file when it cannot.
bool WritePng(const std::string& path, const Pixels& pixels, std::string& error);

}  // namespace engine
