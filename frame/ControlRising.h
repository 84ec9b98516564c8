#pragma once
// Start and respawn points: every player of the room owns one point id for the whole game, and
// every pack of places (the start places, the revival places, ...) holds one place per id. The
// ids go to the players in the room's player order, so every client agrees on them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/net/RoomTypes.h"
#include "frame/RisingPoint.h"

namespace cumbre {

// One point id and who holds it.
struct Points {
  int idPoint = 0;
  bool disponible = true;
  // The nickname of its holder; empty while it is free.
  std::string owner;

  static void Describe(engine::StructBuilder<Points>& s);
};

// A named set of places, one per point id.
struct PackPoints {
  std::string idPack;
  std::vector<engine::Ref<RisingPoint>> points;

  static void Describe(engine::StructBuilder<PackPoints>& s);
};

class ControlRising : public engine::Component {
 public:
  // The id a nickname that owns none revives at.
  static constexpr int kFallbackId = 1;

  std::vector<Points> points;
  std::vector<PackPoints> packPoints;

  // Hands the ids to the room's players in the room's player order and sets the game
  // manager's ourPointId for the local player.
  void UpdateData();
  // The first place with that id in the first pack of that name that has one; null otherwise.
  RisingPoint* GetPointByID(std::string_view idPack, int idPoint) const;
  // The place of the id that `nickname` owns (id 1 when it owns none).
  RisingPoint* GetPointByOwner(std::string_view idPack, std::string_view nickname) const;
  // The first place of the first pack of that name that has one; null otherwise.
  RisingPoint* FirstPoint(std::string_view idPack) const;

  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<ControlRising>& t);

 private:
  void OnPlayerEntered(const engine::net::Player& player);
  void OnPlayerLeft(const engine::net::Player& player);
};

}  // namespace cumbre
