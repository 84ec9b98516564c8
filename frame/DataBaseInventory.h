#pragma once
// The item database: the kinds of item the player can hold, a data asset that outlives scenes
// (assets/items/*.json, loaded before the scene, which names it). The game manager zeroes every
// kind's `amount` when a game scene starts; pickups and the inventory count in it.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Object;
}

namespace cumbre {

// Only Important against the rest changes behaviour: an important item held by a player who
// leaves goes to the master client, and its use is told to the room.
enum class TypeObject { Important = 0, NotImportant = 1, Mixed = 2, Gun = 3 };

struct Item {
  std::string name;
  // The kind's id: the `idDataIv` of the pickups of this kind.
  int id = 0;
  // How many the local player holds now.
  int amount = 0;
  // The most the player may hold.
  int max = 0;
  // The template of this kind's inventory slot.
  engine::Ref<engine::Object> PackIv;
  TypeObject type = TypeObject::NotImportant;
  // Per language: shown when the player already holds `max`.
  std::vector<std::string> enoughText;
  // Per language: shown to the other players when someone picks one up.
  std::vector<std::string> pickupText;
  // Per language: shown on pickup and in the slot.
  std::vector<std::string> descripcion;

  static void Describe(engine::StructBuilder<Item>& s);
};

struct DataBaseInventory {
  static constexpr std::string_view kAssetKind = "item database";
  std::vector<Item> listaObjetos;

  // The first kind with that id; null, with a log line, when there is none.
  Item* GetObjFromList(int idItem);

  static void Describe(engine::StructBuilder<DataBaseInventory>& s);
};

}  // namespace cumbre

namespace engine {

template <>
struct EnumNames<cumbre::TypeObject> {
  static constexpr std::array<std::pair<std::string_view, cumbre::TypeObject>, 4> values{
      {{"Important", cumbre::TypeObject::Important},
       {"NotImportant", cumbre::TypeObject::NotImportant},
       {"Mixed", cumbre::TypeObject::Mixed},
       {"Gun", cumbre::TypeObject::Gun}}};
};

}  // namespace engine
