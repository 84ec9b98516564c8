#pragma once
// The states of the game's enemies. The monster uses Patrol, Chase, Idle, Wait and Train.
#include <array>
#include <string_view>
#include <utility>

namespace cumbre {

enum class StateEnemy {
  Patrol = 0,
  Chase = 1,
  Attack = 2,
  Hurt = 3,
  Idle = 4,
  Wait = 5,
  Train = 6
};

}  // namespace cumbre

namespace engine {
template <class E>
struct EnumNames;
}  // namespace engine

// Scene files name the states.
template <>
struct engine::EnumNames<cumbre::StateEnemy> {
  static constexpr std::array<std::pair<std::string_view, cumbre::StateEnemy>, 7> values{
      {{"Patrol", cumbre::StateEnemy::Patrol},
       {"Chase", cumbre::StateEnemy::Chase},
       {"Attack", cumbre::StateEnemy::Attack},
       {"Hurt", cumbre::StateEnemy::Hurt},
       {"Idle", cumbre::StateEnemy::Idle},
       {"Wait", cumbre::StateEnemy::Wait},
       {"Train", cumbre::StateEnemy::Train}}};
};
