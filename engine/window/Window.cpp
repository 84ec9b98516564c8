/*
 * Opens an SDL2 window with an OpenGL 3.3 core context, turns its events into calls on a
 * WindowInput and shows the client's frames. Open checks the settings and the environment, then
 * Impl::Start brings up SDL, the font library, the window, the context and the two drawing passes
 * in that order, with each failure returned as a message. Draw fills an off-screen frame, world
 * first and UI over it; ReadPixels and Present both take their picture from that frame, so Draw
 * has to come before either. The drawable size kept in Impl serves drawing, reading back and
 * pointer conversion alike.
 */
#include "engine/window/Window.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/window/WindowInput.h"
#include "engine/window/internal/Gl.h"
#include "engine/window/internal/Keys.h"
#include "engine/window/internal/UiPass.h"
#include "engine/window/internal/WorldPass.h"

namespace engine {

namespace {

constexpr const char* kFontPackage = "fonts-dejavu-core";

bool HasEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Why no window can open here, or empty when a display may be there.
std::string MissingDisplay() {
  // One of the three is enough. SDL_VIDEODRIVER can name a driver that needs no display server, so
  // SDL's own start has the final word.
  if (HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY") || HasEnv("SDL_VIDEODRIVER")) return {};
  return "no display: DISPLAY is not set (run under an X server, e.g. `xvfb-run -a cumbre "
         "--window`); the window does not open";
}

// Both bounds are allowed values. The first side out of range ends the check, so a 32 by 9000
// window is reported for its width alone.
std::string CheckSettings(const WindowSettings& s) {
  for (const auto& [flag, side] : {std::pair{"width", s.width}, std::pair{"height", s.height}}) {
    if (side < kMinWindowSide || side > kMaxWindowSide) {
      return fmt::format("window {} {}: from {} to {} pixels; the window does not open", flag, side,
                         kMinWindowSide, kMaxWindowSide);
    }
  }
  return {};
}

}  // namespace

// Owns what SDL and OpenGL hand out. Open drops it half built when Start fails, so the destructor
// tests its handles; `libraries` is declared first to be destroyed last, after the window is gone.
struct Window::Impl {
  // SDL's video and SDL2_ttf, started for as long as the window lives.
  struct Libraries {
    bool video = false;
    bool ttf = false;
    ~Libraries() {
      if (ttf) TTF_Quit();
      if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  };

  Libraries libraries;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::unique_ptr<window::WorldPass> world;
  std::unique_ptr<window::UiPass> ui;
  window::OffscreenFrame composite;  // the frame as drawn, shown and read back from here
  int width = 0;
  int height = 0;

  ~Impl() {
    // The passes and the off-screen frame hold GL objects, which must be deleted while their
    // context exists. Left to the member destructors, which run after this body, they would go too
    // late. Without a context they were never made.
    if (gl) {
      ui.reset();
      world.reset();
      composite.Release();
      SDL_GL_DeleteContext(gl);
    }
    if (window) SDL_DestroyWindow(window);
  }

  std::string Start(const WindowSettings& settings);
  void UpdateSize() { SDL_GL_GetDrawableSize(window, &width, &height); }
  void Handle(const SDL_Event& event, WindowInput& input, bool& open);
  Vec2 Drawable(float x, float y) const;
};

// Returns an empty string on success, otherwise the reason for the first failure. It undoes
// nothing itself: what is already stored in the members is released by ~Impl.
std::string Window::Impl::Start(const WindowSettings& settings) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as fingers, not as a mouse
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return fmt::format("no display: SDL cannot start its video ({}); the window does not open",
                       SDL_GetError());
  }
  libraries.video = true;
  if (TTF_Init() != 0) {
    return fmt::format("SDL2_ttf cannot start ({}); the window does not open", TTF_GetError());
  }
  libraries.ttf = true;
  // Opened and closed again only to learn whether the font file is usable before a window appears
  // on the screen.
  if (TTF_Font* font = TTF_OpenFont(settings.fontFile.c_str(), 14)) {
    TTF_CloseFont(font);
  } else {
    return fmt::format(
        "font '{}' cannot be opened ({}; Debian's {} has it); the window does not "
        "open",
        settings.fontFile, TTF_GetError(), kFontPackage);
  }
  // SDL applies these attributes while creating the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            settings.width, settings.height, flags);
  if (!window) {
    return fmt::format(
        "no window: {} (an OpenGL 3.3 core window on this display); the window "
        "does not open",
        SDL_GetError());
  }
  // This also makes the context current on the calling thread, which the passes and the later GL
  // calls depend on.
  gl = SDL_GL_CreateContext(window);
  if (!gl) {
    return fmt::format(
        "no OpenGL 3.3 core context: {} (Mesa's libgl1-mesa-dri provides one); "
        "the window does not open",
        SDL_GetError());
  }
  SDL_GL_SetSwapInterval(0);  // the run paces its frames itself
  UpdateSize();
  try {
    world = std::make_unique<window::WorldPass>();
    ui = std::make_unique<window::UiPass>(settings.fontFile);
  } catch (const std::exception& e) {
    return fmt::format("{}; the window does not open", e.what());
  }
  // Tries what Draw does each frame, so that a failure stops the opening instead of leaving every
  // frame undrawn.
  if (!composite.Bind(width, height)) {
    return "the OpenGL context cannot make an off-screen frame; the window does not open";
  }
  return {};
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
  error = CheckSettings(settings);
  if (error.empty()) error = MissingDisplay();
  if (!error.empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  error = impl->Start(settings);
  if (!error.empty()) return nullptr;
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

int Window::width() const {
  return impl_->width;
}
int Window::height() const {
  return impl_->height;
}

// Converts the window coordinates of mouse events to drawable pixels, which differ on a high-DPI
// display: with a window 1280 wide and a drawable 2560 wide, x = 100 becomes 200. A window size of
// zero gives a factor of 1, not a division by zero.
Vec2 Window::Impl::Drawable(float x, float y) const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const float sx = w > 0 ? static_cast<float>(width) / static_cast<float>(w) : 1;
  const float sy = h > 0 ? static_cast<float>(height) / static_cast<float>(h) : 1;
  return {x * sx, y * sy};
}

void Window::Impl::Handle(const SDL_Event& event, WindowInput& input, bool& open) {
  switch (event.type) {
    case SDL_QUIT:
      open = false;
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      // Keys and buttons let go while another window has the focus may not be reported here, and
      // would otherwise stay pressed.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        UpdateSize();
        input.Resize(width, height);
      }
      return;
    case SDL_MOUSEMOTION:
      input.MouseMotion(
          Drawable(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const Uint8 b = event.button.button;
      // Further buttons, such as side buttons, stop here; the choice below would take them for the
      // middle one.
      if (b != SDL_BUTTON_LEFT && b != SDL_BUTTON_RIGHT && b != SDL_BUTTON_MIDDLE) return;
      const MouseButton button = b == SDL_BUTTON_LEFT    ? MouseButton::Left
                                 : b == SDL_BUTTON_RIGHT ? MouseButton::Right
                                                         : MouseButton::Middle;
      input.MouseButton(
          button, event.type == SDL_MOUSEBUTTONDOWN,
          Drawable(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      return;
    }
    case SDL_MOUSEWHEEL:
      input.Scroll({event.wheel.preciseX, event.wheel.preciseY});
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.repeat) return;
      input.Key(window::KeyName(event.key.keysym.sym), event.type == SDL_KEYDOWN);
      return;
    case SDL_TEXTINPUT:
      input.TypeText(event.text.text);
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
      // SDL gives finger positions as fractions of the window, so they skip Drawable and scale by
      // the drawable size: 0.5 across 1280 pixels is 640.
      input.Finger(event.tfinger.fingerId, phase,
                   {event.tfinger.x * static_cast<float>(width),
                    event.tfinger.y * static_cast<float>(height)});
      return;
    }
    default:
      return;
  }
}

// A close request does not stop the loop; the events queued behind it are still handled. `open`
// starts as true on each call, so the false is seen only from the call that met the request.
bool Window::PumpEvents(WindowInput& input) {
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) impl_->Handle(event, input, open);
  // Covers an input made with a size other than the window's, for which no size event need come.
  if (input.width() != impl_->width || input.height() != impl_->height) {
    input.Resize(impl_->width, impl_->height);
  }
  return open;
}

void Window::Draw(Context& context) {
  Impl& w = *impl_;
  if (!w.composite.Bind(w.width, w.height)) return;
  const GLuint target = w.composite.framebuffer();
  w.world->Draw(context, w.width, w.height, target);
  // The world pass can bind a frame of its own, so the target is bound again. The UI is drawn
  // after that pass has applied its lens distortion and so stays undistorted.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  w.ui->Draw(context, w.width, w.height);
}

Pixels Window::ReadPixels() const {
  const Impl& w = *impl_;
  Pixels out{w.width, w.height, std::vector<uint8_t>(static_cast<size_t>(w.width) * w.height * 4)};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, w.composite.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w.width, w.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  // GL's rows start at the bottom; an image's at the top.
  const size_t row = static_cast<size_t>(w.width) * 4;
  // Swaps each row with its mirror up to the middle: of 5 rows, 0 and 4 then 1 and 3 change
  // places, and row 2 stays.
  for (int y = 0; y < w.height / 2; ++y) {
    std::swap_ranges(out.rgba.begin() + static_cast<long>(y * row),
                     out.rgba.begin() + static_cast<long>((y + 1) * row),
                     out.rgba.begin() + static_cast<long>((w.height - 1 - y) * row));
  }
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the frame is opaque
  return out;
}

void Window::Present() {
  const Impl& w = *impl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, w.composite.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Framebuffer 0 is the window's own back buffer. Both rectangles have the same size, so the blit
  // copies pixel for pixel before the swap shows it.
  glBlitFramebuffer(0, 0, w.width, w.height, 0, 0, w.width, w.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  SDL_GL_SwapWindow(w.window);
}

}  // namespace engine
