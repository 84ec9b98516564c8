#pragma once
// The train's upgrade station and the keeper of its health. One player at a time uses the
// station: its panel opens on that player's screen, and each level button puts one scrap of the
// player's inventory into a level (1 the train's health, 2 its maximum speed, 4 its armour).
// Every client applies each spend, so the levels move together everywhere; a spend reaches the
// others only from the player who holds the station. The monster's strikes drain the health
// level, less what the armour takes, and hurt the local player too while riding.
//
// Online with at least two players in the room the uses, releases and spends are told to the
// room (all via the server, in one order); alone, the station runs them here.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "train/TrainLevel.h"
#include "world/PickupObj.h"
#include "world/WorldNotices.h"

namespace engine {
class Image;
class SplineLocomotive;
class Text;
}  // namespace engine

namespace cumbre {

class controlador;

class LocomotoraUpgrade : public PickupObj {
 public:
  // The scrap item of the item database.
  static constexpr int kScrapId = 2;
  static constexpr int kHealthLevel = 1;
  static constexpr int kSpeedLevel = 2;
  static constexpr int kArmourLevel = 4;
  // A full speed level adds the base speed over this.
  static constexpr float kSpeedDivisor = 1.5f;
  // A rider takes a strike's damage over this.
  static constexpr float kRiderDivisor = 1.5f;
  static constexpr float kInUseSeconds = 3.2f;

  engine::Ref<engine::SplineLocomotive> baseLocomotive;
  // The locomotive's progress, refreshed every frame.
  float SplineProgress = 0;
  // The train's health bar on the HUD.
  engine::Ref<engine::Image> TrainHealth;
  // A use of the station by the local player is in flight.
  bool interactuando = false;
  engine::Ref<engine::Text> scrapCount;
  // HUD buttons hidden while the panel is open.
  std::vector<engine::Ref<engine::Transform>> botones;
  // Per language: the station is in use (after the user's name).
  std::vector<std::string> msm;
  std::vector<TrainLevel> trainLevel;
  engine::Ref<engine::Transform> UIPanel;
  int originalLayer = 0;
  // The armour: the fill of level 4 once there is one.
  float armadura = 1;
  // The locomotive's maximum speed at the start.
  float maxSpeed = 0;

  void Interactuar() override;
  // Takes the station (true) or lets it go (false), telling the room or running it here.
  void SendData(bool inUse);
  // A level button: puts one scrap into level `id`; nothing without scrap or on a full level.
  void SetUpdate(int id);
  // The panel's close button.
  void Close();
  // A strike of `damage` on the train.
  void DamageTrain(float damage);
  // Applies one spend on level `id` here.
  void CatchInt(int id);
  // Refreshes the scrap count, every level's bar and colours, and what the levels do.
  void UpdateData();
  TrainLevel* Level(int id);

  void InteractuarRpc(const std::string& user) override;
  void InteractuarRpcClone(const std::string& user) override;
  void LeaveRpc(bool wasComplete) override;
  void PlayerLeft(const std::string& playerName) override;
  // A spend told by `sender`: applied only when the sender holds the station.
  void IntValue(int amount, const std::string& sender) override;

  void OnStart() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<LocomotoraUpgrade>& t);

 private:
  // Online with at least two players: what the station does goes through the room.
  bool UseRoom() const;
  void Accion();
  void Apply(const TrainLevel& level, float status);
  void ShowInUse() const;
  void ShowButtons(bool shown) const;
  void ShowScrap() const;
  void FreeControls() const;
  void Free();
  controlador* Control() const;
  const Item* Scrap() const;

  DroppedCalls dropped_;
};

}  // namespace cumbre
