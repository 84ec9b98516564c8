/*
 * Keeps the count of held items in step in two places, the database's amount and the slot's list
 * of view ids. AddItem raises both and makes a slot for the first item of a kind; UsedItem lowers
 * both and removes the slot once its list is empty. Slots live in a vector, so a pointer from
 * GetPackByIdData holds just until a slot is added or erased.
 */
#include "world/Inventario.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "frame/Idioma.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"
#include "world/ItemPickup.h"
#include "world/ManageObjects.h"

namespace cumbre {

namespace {

// Null without a game, without a database, or when the lookup finds nothing; callers check before
// they touch the item.
Item* Kind(int idDataIv) {
  ManageGame* game = Game();
  return game && game->dataBaseIv ? game->dataBaseIv->GetObjFromList(idDataIv) : nullptr;
}

}  // namespace

void propiedades::Describe(engine::TypeBuilder<propiedades>& t) {
  t.Field("idDataIv", &propiedades::idDataIv)
      .Field("counter", &propiedades::counter)
      .Field("descripcion", &propiedades::descripcion);
}

DiccionarioObjIv::DiccionarioObjIv(int idPool, int idDataIv, std::vector<int> lista,
                                   engine::Transform* pack, Item* item, engine::Object* clone)
    : idDataIv(idDataIv),
      idPool(idPool),
      pack(pack),
      lista(std::move(lista)),
      propiedades(clone ? clone->GetComponent<cumbre::propiedades>() : nullptr),
      item(item),
      clone(clone) {
  // The parameter lista has been moved from by now; UpdateAmount reads the member, which holds the
  // ids.
  UpdateAmount();
}

void DiccionarioObjIv::UpdateAmount() const {
  if (!propiedades) return;
  if (propiedades->counter) propiedades->counter->SetText(std::to_string(lista.size()));
  if (propiedades->descripcion && item) {
    propiedades->descripcion->SetText(Localized(item->descripcion));
  }
}

void Inventario::AddItem(const ItemPickup& obj) {
  Item* item = Kind(obj.idDataIv);
  if (!item) return;
  ++item->amount;
  if (DiccionarioObjIv* slot = GetPackByIdData(obj.idDataIv)) {
    slot->lista.push_back(obj.idView);
    slot->UpdateAmount();
  } else {
    NewSlot(obj, *item);
  }
  Record("item picked", obj.idDataIv, obj.idView);
}

void Inventario::NewSlot(const ItemPickup& obj, Item& item) {
  engine::Object* copy = nullptr;
  if (item.PackIv) {
    copy = world().Instantiate(*item.PackIv, InvPivot ? &InvPivot->object() : nullptr);
    copy->transform().SetLocalScale({1, 1, 1});
  } else {
    engine::log::Warn("'{}': item '{}' has no slot template; it is counted but not shown",
                      object().name(), item.name);
  }
  // May move the slots in memory, so no slot pointer taken earlier can be used after it.
  diccionario.emplace_back(obj.idPool, obj.idDataIv, std::vector<int>{obj.idView},
                           copy ? &copy->transform() : nullptr, &item, copy);
}

void Inventario::UsedItem(int idDataIv) {
  Item* item = Kind(idDataIv);
  DiccionarioObjIv* slot = GetPackByIdData(idDataIv);
  if (!item || item->amount <= 0 || !slot || slot->lista.empty()) return;
  // The last id is the latest pickup: from {4, 9} it spends 9, leaving {4} and a counter of 1.
  const int idView = slot->lista.back();
  ManageGame* game = Game();
  PickupObj* pickup =
      game && game->mobj ? game->mobj->GetObjectByDataBase(idDataIv, idView) : nullptr;
  // Copied because the slot may be erased below, while the pool id is still needed for the message
  // to the room.
  const int idPool = slot->idPool;
  slot->lista.pop_back();
  slot->UpdateAmount();
  --item->amount;
  if (slot->lista.empty()) {
    if (slot->clone) world().DestroyImmediate(slot->clone.get());
    // The slot's distance from the start of the vector gives its index; from here on slot must not
    // be read.
    diccionario.erase(diccionario.begin() + (slot - diccionario.data()));
  }
  // Recorded after the decrement, so the journal shows the amount that remains.
  Record("item spent", idDataIv, idView);
  if (!pickup || item->type != TypeObject::Important) return;
  if (game->dataMultiplayerMine) {
    // Goes to the others alone, since this client marks its own copy just below.
    game->dataMultiplayerMine->LeaveObj(idPool, idView, true, engine::net::RpcTarget::Others);
  }
  pickup->wasUsed = true;
}

DiccionarioObjIv* Inventario::GetPackByIdData(int idDataIv) {
  auto it = std::find_if(diccionario.begin(), diccionario.end(),
                         [&](const DiccionarioObjIv& slot) { return slot.idDataIv == idDataIv; });
  return it == diccionario.end() ? nullptr : &*it;
}

void Inventario::DropObj() {
  ManageEvent::Emit(&ManageEvent::DropObj, "DropObj");
}

void Inventario::Record(const char* what, int idDataIv, int idView) const {
  const Item* item = Kind(idDataIv);
  context().journal().Record("item", {{"what", what},
                                      {"item", item ? item->name : std::string()},
                                      {"idDataIv", idDataIv},
                                      {"idView", idView},
                                      {"amount", item ? item->amount : 0}});
}

void Inventario::Describe(engine::TypeBuilder<Inventario>& t) {
  t.Field("InvPivot", &Inventario::InvPivot);
  t.Method("DropObj", &Inventario::DropObj);
}

}  // namespace cumbre
