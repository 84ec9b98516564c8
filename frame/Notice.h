#pragma once
// On-screen notices that name another player. A nickname (and any other text a player typed)
// is shown exactly as typed: it can never open, close or restyle the notice's markup.
#include <string>
#include <string_view>

namespace cumbre {

// The nickname without its last 3 characters (the number the lobby appends); a name of 3
// characters or fewer is shown whole. Markup in it is neutralised.
std::string DisplayName(std::string_view nickname);
// The player's display name in the name colour: "<color=#00ffffff>name</color>".
std::string NameTag(std::string_view nickname);
// A notice about a player: the name in the name colour, a space, then the game's own message
// in the notice colour: "<color=#00ffffff>name</color> <color=#ffa500ff>message</color>".
std::string Notice(std::string_view nickname, std::string_view message);

}  // namespace cumbre
