/*
 * Finds item kinds by id and binds the item and list fields to their names in the asset data.
 */
#include "frame/DataBaseInventory.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace cumbre {

void Item::Describe(engine::StructBuilder<Item>& s) {
  s.Field("name", &Item::name)
      .Field("id", &Item::id)
      .Field("amount", &Item::amount)
      .Field("max", &Item::max)
      .Field("PackIv", &Item::PackIv)
      .Field("type", &Item::type)
      .Field("enoughText", &Item::enoughText)
      .Field("pickupText", &Item::pickupText)
      .Field("descripcion", &Item::descripcion);
}

// Returns a pointer into the list itself, so writes to it change the shared entry. Adding or
// removing entries can leave the pointer dangling.
Item* DataBaseInventory::GetObjFromList(int idItem) {
  // With duplicate ids the earliest entry wins.
  auto it = std::find_if(listaObjetos.begin(), listaObjetos.end(),
                         [&](const Item& item) { return item.id == idItem; });
  if (it != listaObjetos.end()) return &*it;
  engine::log::Info("no existe el objeto {}", idItem);
  return nullptr;
}

void DataBaseInventory::Describe(engine::StructBuilder<DataBaseInventory>& s) {
  s.Field("listaObjetos", &DataBaseInventory::listaObjetos);
}

}  // namespace cumbre
