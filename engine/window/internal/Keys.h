#pragma once
// The game's key names (engine/input/InputTypes.h) of SDL's key codes.
#include <SDL.h>

#include <string>

namespace engine::window {

// Empty for a key the game has no name for.
std::string KeyName(SDL_Keycode key);

}  // namespace engine::window
