#pragma once
// The train's upgrade station. For now only the type the game manager holds and the spend of
// scrap: the levels, the panel and the train's health come with the station itself.
#include "engine/core/Component.h"

namespace cumbre {

class LocomotoraUpgrade : public engine::Component {
 public:
  // The scrap item of the item database.
  static constexpr int kScrapId = 2;

  // A level's button: spends one scrap of the local player's inventory on level `id`; nothing
  // when the player has none.
  void SetUpdate(int id);
};

}  // namespace cumbre
