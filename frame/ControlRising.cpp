/*
 * Assigns point ids by position in the room's player list and answers lookups that lead from a
 * nickname to an id to a place within a named pack. While active, it listens to the event hub,
 * where a player entering or leaving can trigger a full reassignment. The owner lookup reads
 * whatever the last assignment left in the points, so UpdateData has to run before an owner can be
 * found.
 */
#include "frame/ControlRising.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"

namespace cumbre {

namespace {

const engine::net::RoomClient* RoomOf(engine::Context& context) {
  const auto* room = context.Find<engine::net::RoomClient>();
  return room && room->InRoom() ? room : nullptr;
}

}  // namespace

void Points::Describe(engine::StructBuilder<Points>& s) {
  s.Field("idPoint", &Points::idPoint)
      .Field("disponible", &Points::disponible)
      .Field("owner", &Points::owner);
}

void PackPoints::Describe(engine::StructBuilder<PackPoints>& s) {
  s.Field("idPack", &PackPoints::idPack).Field("points", &PackPoints::points);
}

void ControlRising::UpdateData() {
  // Everything is freed first, so nobody who has left keeps an id; outside a room the ids simply
  // stay free.
  for (Points& p : points) {
    p.disponible = true;
    p.owner.clear();
  }
  const engine::net::RoomClient* room = RoomOf(context());
  if (!room) return;
  ManageGame* game = ManageGame::mg.get().get();
  const auto& players = room->Players();
  for (size_t i = 0; i < players.size(); ++i) {
    const std::string& nickname = players[i].nickname;
    engine::log::Info("start and respawn points: player {} is {}", i, nickname);
    // Players beyond the last point are logged but get no id: with two points, the third player
    // owns none and GetPointByOwner falls back to id 1.
    if (i >= points.size()) continue;
    points[i].disponible = false;
    points[i].owner = nickname;
    if (game && nickname == game->playerName) game->ourPointId = points[i].idPoint;
  }
}

RisingPoint* ControlRising::GetPointByID(std::string_view idPack, int idPoint) const {
  for (const PackPoints& pack : packPoints) {
    // A pack of the right name without the id does not end the search, since a later pack may
    // share the name.
    if (pack.idPack != idPack) continue;
    for (const auto& point : pack.points) {
      if (point && point->idPoint == idPoint) return point.get();
    }
  }
  return nullptr;
}

RisingPoint* ControlRising::GetPointByOwner(std::string_view idPack,
                                            std::string_view nickname) const {
  auto owned = std::find_if(points.begin(), points.end(),
                            [&](const Points& p) { return p.owner == nickname; });
  return GetPointByID(idPack, owned == points.end() ? kFallbackId : owned->idPoint);
}

RisingPoint* ControlRising::FirstPoint(std::string_view idPack) const {
  for (const PackPoints& pack : packPoints) {
    if (pack.idPack != idPack) continue;
    for (const auto& point : pack.points) {
      if (point) return point.get();
    }
  }
  return nullptr;
}

void ControlRising::OnActivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->PlayerEnterRoom.AddListener(this, &ControlRising::OnPlayerEntered);
  hub->PlayerLeftRoom.AddListener(this, &ControlRising::OnPlayerLeft);
}

void ControlRising::OnDeactivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->PlayerEnterRoom.RemoveListener(this, &ControlRising::OnPlayerEntered);
  hub->PlayerLeftRoom.RemoveListener(this, &ControlRising::OnPlayerLeft);
}

void ControlRising::OnPlayerEntered(const engine::net::Player&) {
  UpdateData();
}

// Once the game has started, or the room is closed, a leaver's id stays assigned.
void ControlRising::OnPlayerLeft(const engine::net::Player&) {
  const engine::net::RoomClient* room = RoomOf(context());
  const ManageGame* game = ManageGame::mg.get().get();
  // Ids follow list positions, so reassigning when an earlier player drops out of the list would
  // move the later ones to other places mid-game.
  if (!room || !room->Room().open || (game && game->startGame == 1)) return;
  UpdateData();
}

void ControlRising::Describe(engine::TypeBuilder<ControlRising>& t) {
  t.Field("points", &ControlRising::points).Field("packPoints", &ControlRising::packPoints);
  t.Method("UpdateData", &ControlRising::UpdateData);
}

}  // namespace cumbre
