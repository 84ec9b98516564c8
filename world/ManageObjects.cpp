/*
 * Holds the map's pickups in pools, switches on a quota of them per zone at start, and finds them
 * by id afterwards. OnStart picks the online or offline quota once for all pools. While active, it
 * also listens for players leaving the room and passes the name to the pickups of important pools,
 * which decide for themselves whether they come back.
 */
#include "world/ManageObjects.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"

namespace cumbre {

namespace {

bool OnlineGame() {
  // Without a game manager the map counts as offline.
  const ManageGame* game = ManageGame::mg.get().get();
  return game && game->IsMultiplayer;
}

}  // namespace

void Zones::Activar(const std::vector<PickupObj*>& objects, bool online) const {
  const int quota = online ? ObjOnline : ObjOffline;
  // Clamped at both ends: a quota of 5 with 3 candidates activates 3, and -1 activates none.
  // Without the lower bound, a negative quota would turn into a huge size.
  const size_t n = std::min(objects.size(), static_cast<size_t>(std::max(quota, 0)));
  // Objects past the quota are not switched off, so they stay as the scene left them.
  for (size_t i = 0; i < n; ++i) objects[i]->object().SetActive(true);
}

void Zones::Describe(engine::StructBuilder<Zones>& s) {
  s.Field("name", &Zones::name)
      .Field("idZone", &Zones::idZone)
      .Field("ObjOnline", &Zones::ObjOnline)
      .Field("ObjOffline", &Zones::ObjOffline);
}

void TypeObjectPool::ActivarPorModoDeJuego(bool online) const {
  for (const Zones& zone : zonas) {
    std::vector<PickupObj*> candidates;
    for (const auto& entry : objetos) {
      PickupObj* obj = entry.get();
      // Objects forced to be active are left out, so they use up none of the quota. The rest keep
      // list order, which gives the earliest entries precedence.
      if (obj && obj->idZone == zone.idZone && !obj->forceToBeActive) candidates.push_back(obj);
    }
    zone.Activar(candidates, online);
  }
}

void TypeObjectPool::Describe(engine::StructBuilder<TypeObjectPool>& s) {
  s.Field("name", &TypeObjectPool::name)
      .Field("idPool", &TypeObjectPool::idPool)
      .Field("idDataObj", &TypeObjectPool::idDataObj)
      .Field("objetos", &TypeObjectPool::objetos)
      .Field("zonas", &TypeObjectPool::zonas)
      .Field("type", &TypeObjectPool::type);
}

PickupObj* ManageObjects::GetObject(int idPool, int idView) const {
  for (const TypeObjectPool& pool : objetos) {
    // Goes on to later pools with the same id when this one lacks the view.
    if (pool.idPool != idPool) continue;
    for (const auto& entry : pool.objetos) {
      if (entry && entry->idView == idView) return entry.get();
    }
  }
  return nullptr;
}

PickupObj* ManageObjects::GetObjectByDataBase(int IdDataIv, int idView) const {
  auto pool = std::find_if(objetos.begin(), objetos.end(),
                           [&](const TypeObjectPool& p) { return p.idDataObj == IdDataIv; });
  // Unlike GetObject, this searches just the first pool of the kind; a view id in a second such
  // pool is not found.
  if (pool == objetos.end()) return nullptr;
  for (const auto& entry : pool->objetos) {
    if (entry && entry->idView == idView) return entry.get();
  }
  return nullptr;
}

void ManageObjects::OnStart() {
  const bool online = OnlineGame();
  for (const TypeObjectPool& pool : objetos) pool.ActivarPorModoDeJuego(online);
}

void ManageObjects::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->PlayerLeftRoom.AddListener(this, &ManageObjects::OnPlayerLeftRoom);
  }
}

void ManageObjects::OnDeactivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->PlayerLeftRoom.RemoveListener(this, &ManageObjects::OnPlayerLeftRoom);
  }
}

void ManageObjects::OnPlayerLeftRoom(const engine::net::Player& player) {
  for (const TypeObjectPool& pool : objetos) {
    // The pool's type decides who is told, while the pickup checks its own type in PlayerLeft; the
    // two are separate fields.
    if (pool.type != TypeObject::Important) continue;
    for (const auto& entry : pool.objetos) {
      if (entry) entry->PlayerLeft(player.nickname);
    }
  }
}

void ManageObjects::Describe(engine::TypeBuilder<ManageObjects>& t) {
  t.Field("objetos", &ManageObjects::objetos);
}

}  // namespace cumbre
