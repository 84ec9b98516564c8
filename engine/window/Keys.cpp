/*
 * Turns an SDL key code into a lower-case key name, using arithmetic for letters, digits and
 * function keys and a table for the rest.
 */
#include "engine/window/internal/Keys.h"

#include <array>
#include <utility>

namespace engine::window {

namespace {

constexpr std::array<std::pair<SDL_Keycode, const char*>, 17> kNamed{{
    {SDLK_SPACE, "space"},
    {SDLK_RETURN, "return"},
    {SDLK_KP_ENTER, "enter"},
    {SDLK_ESCAPE, "escape"},
    {SDLK_TAB, "tab"},
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LALT, "left alt"},
    {SDLK_RALT, "right alt"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},
    {SDLK_DELETE, "delete"},
}};

}  // namespace

std::string KeyName(SDL_Keycode key) {
  // SDL numbers these keys in sequence, so the offset from the first gives the name: SDLK_c is 2
  // after SDLK_a, which makes "c".
  if (key >= SDLK_a && key <= SDLK_z)
    return std::string(1, static_cast<char>('a' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9)
    return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  if (key >= SDLK_F1 && key <= SDLK_F12) return "f" + std::to_string(1 + (key - SDLK_F1));
  for (const auto& [code, name] : kNamed) {
    if (code == key) return name;
  }
  // A key without a name gives an empty string.
  return {};
}

}  // namespace engine::window
