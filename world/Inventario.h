#pragma once
// The local player's inventory: one slot per kind of item held, each with a count and the kind's
// description, made from the kind's slot template under `InvPivot`. Counts live in the item
// database's `amount` (zeroed when a game scene starts); the slot remembers which pickups it
// holds, most recent last, so that spending gives back the last one picked.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "frame/DataBaseInventory.h"

namespace cumbre {

class ItemPickup;

// The display of a slot: its counter and the kind's description.
class propiedades : public engine::Component {
 public:
  int idDataIv = 0;
  engine::Ref<engine::Text> counter;
  engine::Ref<engine::Text> descripcion;

  static void Describe(engine::TypeBuilder<propiedades>& t);
};

// One inventory slot: a kind and the view ids of the pickups of that kind held, in pickup order.
struct DiccionarioObjIv {
  int idDataIv = 0;
  int idPool = 0;
  engine::Ref<engine::Transform> pack;
  std::vector<int> lista;
  engine::Ref<::cumbre::propiedades> propiedades;
  Item* item = nullptr;
  engine::Ref<engine::Object> clone;

  // Takes the display from the slot object and shows the count at once.
  DiccionarioObjIv(int idPool, int idDataIv, std::vector<int> lista, engine::Transform* pack,
                   Item* item, engine::Object* clone);
  // Counter: how many are held; description: the kind's, in the current language.
  void UpdateAmount() const;
};

class Inventario : public engine::Component {
 public:
  engine::Ref<engine::Transform> InvPivot;
  std::vector<DiccionarioObjIv> diccionario;

  // Adds a picked item to its kind's slot, creating the slot when it is the first.
  void AddItem(const ItemPickup& obj);
  // Spends the most recently picked item of a kind; nothing when none is held.
  void UsedItem(int idDataIv);
  DiccionarioObjIv* GetPackByIdData(int idDataIv);
  // The drop button: the hub's DropObj, which the object in the hands answers.
  void DropObj();

  static void Describe(engine::TypeBuilder<Inventario>& t);

 private:
  void Record(const char* what, int idDataIv, int idView) const;
  void NewSlot(const ItemPickup& obj, Item& item);
};

}  // namespace cumbre
