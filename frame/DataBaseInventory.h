#pragma once
// The item database: the kinds of item the player can hold. A data asset that outlives scenes.
// For now only what the game manager resets at the start of a game; the items and inventory
// complete it.
#include <string_view>
#include <vector>

namespace cumbre {

struct Item {
  int id = 0;
  // How many the local player holds now.
  int amount = 0;
};

struct DataBaseInventory {
  static constexpr std::string_view kAssetKind = "item database";
  std::vector<Item> listaObjetos;
};

}  // namespace cumbre
