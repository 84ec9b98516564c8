#pragma once
namespace cumbre {
// Registers every component type of the game's folders under its C++ name (idempotent). It
// lives at the top because it names every subsystem, as does the game manager's field table.
void RegisterGameTypes();
}  // namespace cumbre
