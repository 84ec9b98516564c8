#pragma once
// The object pools of a map: how a remote call about an interactable finds it (by pool id and
// view id, the same on every client), how many objects of each zone are put into the world when
// the game starts, and who is told when a player leaves the room.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/net/RoomTypes.h"
#include "frame/DataBaseInventory.h"
#include "world/PickupObj.h"

namespace cumbre {

// A zone of a pool: how many of its objects go into the world online and in single-player.
struct Zones {
  std::string name;
  int idZone = 0;
  int ObjOnline = 0;
  int ObjOffline = 0;

  // Activates the first objects of `objects` up to the quota; a quota of 0 or below, none.
  void Activar(const std::vector<PickupObj*>& objects, bool online) const;

  static void Describe(engine::StructBuilder<Zones>& s);
};

struct TypeObjectPool {
  std::string name;
  int idPool = 0;
  int idDataObj = -1;
  std::vector<engine::Ref<PickupObj>> objetos;
  std::vector<Zones> zonas{Zones{}};
  // Only the objects of important pools hear that a player left.
  TypeObject type = TypeObject::NotImportant;

  // Puts each zone's quota of this pool's objects into the world; objects that are forced
  // active do not count.
  void ActivarPorModoDeJuego(bool online) const;

  static void Describe(engine::StructBuilder<TypeObjectPool>& s);
};

class ManageObjects : public engine::Component {
 public:
  std::vector<TypeObjectPool> objetos;

  // The first object with that view id in the pools with that id, in order; null when none.
  // Inactive objects are found too.
  PickupObj* GetObject(int idPool, int idView) const;
  // The object with that view id in the first pool of that item kind; null when none (later
  // pools of the same kind are not searched).
  PickupObj* GetObjectByDataBase(int IdDataIv, int idView) const;

  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<ManageObjects>& t);

 private:
  void OnPlayerLeftRoom(const engine::net::Player& player);
};

}  // namespace cumbre
