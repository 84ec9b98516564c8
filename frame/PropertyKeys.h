#pragma once
// The keys of the room's and the players' replicated properties. Every value is a 32-bit int.
// Room properties are written by the room's creator at creation and by the master client after
// that; a player's properties only by that player (the room service refuses the rest).
#include <string_view>

namespace cumbre::keys {

// Room: 0 while players gather, 1 once the game has begun.
inline constexpr std::string_view kGameStarted = "G";
// Room: the variant shared by every client of the room, 0 or 1.
inline constexpr std::string_view kRandomVariant = "R";
// Room: 1 in a room created by name (absent in rooms made by matchmaking).
inline constexpr std::string_view kCreatedByName = "TG";
// Room, customization choices: the build index of the chosen map and the monster variant.
inline constexpr std::string_view kMap = "MAP";
inline constexpr std::string_view kEnemy = "ENE";

// Player: the inventory id of the object in the player's hands; -1 for nothing.
inline constexpr std::string_view kWeapon = "Weapon";
inline constexpr int kNoWeapon = -1;
// Player: 1 once this player has finished the race.
inline constexpr std::string_view kStatus = "Status";
// Player: the finishing time in whole seconds (0 when absent).
inline constexpr std::string_view kTime = "Time";

}  // namespace cumbre::keys
