#pragma once
// The game manager of a map scene: its creation hook starts the game (single-player or online),
// applies the scene's game-mode switches, places and spawns the local character and reads the
// room's values; afterwards it is the hub through which components reach the scene's shared
// components (ManageGame::mg). Online it keeps the network views of every player's character,
// closes and reopens the room as it fills, and forwards the room service's callbacks to the
// event hub.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Context.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomCallbacks.h"
#include "frame/Eventos.h"

namespace engine::net {
class RoomClient;
}

namespace cumbre {

class pausa;
class myJoystick;
class Metodos;
class inputMobile;
class playerHealth;
class Posicionar;
class SoundManager;
class ControlRising;
class ManagePostProcessing;
class ManageObjects;
struct DataBaseInventory;
class Inventario;
class LocomotoraUpgrade;
class PointerManage;
class Cronometro;
class TrainAttachPassenger;
class RigCameraControl;
class PlayerReplication;

// A game-mode switch: objects to enable, disable and destroy in single-player or online games.
struct ObjGameMode {
  std::vector<engine::Ref<engine::Transform>> DestroyObj;
  std::vector<engine::Ref<engine::Transform>> EnableObj;
  std::vector<engine::Ref<engine::Transform>> DisableObj;
  // Applies to online games when true, to single-player games when false.
  bool ModoMultijugador = false;

  // Enables, then disables, then destroys; empty entries are skipped.
  void AplicarCambios() const;

  static void Describe(engine::StructBuilder<ObjGameMode>& s);
};

class ManageGame : public engine::Component, public engine::net::RoomCallbacks {
 public:
  // After the event hub, before everything else.
  static constexpr int kExecutionOrder = -100;

  // What `playerName` holds in single-player.
  static constexpr std::string_view kOfflineName = "unknow";

  static inline engine::ClientStatic<engine::Ref<ManageGame>> mg;

  engine::Ref<pausa> ps;
  engine::Ref<myJoystick> joystick;
  engine::Ref<Metodos> mt;
  engine::Ref<cumbre::inputMobile> inputMobile;
  engine::Ref<playerHealth> ph;
  engine::Ref<Posicionar> posicionar;
  engine::Ref<SoundManager> sm;
  engine::Ref<ControlRising> cr;
  engine::Ref<ManagePostProcessing> mpp;
  engine::Ref<ManageObjects> mobj;
  engine::AssetRef<DataBaseInventory> dataBaseIv;
  engine::Ref<Inventario> iv;
  engine::Ref<LocomotoraUpgrade> locomotora;
  engine::Ref<PointerManage> pointerM;
  engine::Ref<Cronometro> cronometro;
  engine::Ref<TrainAttachPassenger> passenger;
  engine::Ref<RigCameraControl> rigCameraControl;
  engine::Ref<engine::Object> jugador;
  engine::Ref<engine::Transform> MainCamara;
  std::vector<engine::Ref<engine::net::NetworkView>> jugadores;
  std::vector<engine::Ref<engine::Object>> jugadoresClone;
  engine::Ref<PlayerReplication> dataMultiplayerMine;
  std::string playerName;
  int randomIndex = 0;
  int ourPointId = 0;
  engine::Ref<engine::Transform> papel;
  engine::Ref<engine::Object> textClone;
  std::vector<ObjGameMode> objGameMode;
  int startGame = 0;
  int EnemigoID = 0;
  int ColorTrain = 0;
  engine::Vec3 localPosForClone{0, 0, 0};
  bool EndGame = false;
  bool IsMultiplayer = false;
  engine::Ref<Eventos> catchLedge;
  engine::Ref<Eventos> ClimbLedgeMale;
  engine::Ref<Eventos> ClimbLedgeFemale;

  // Single-player: the local character, whatever the name. Online: the first live character
  // whose owner has that nickname; null when there is none.
  engine::Transform* GetPlayerByName(std::string_view name) const;
  int CantidadDeJugadores() const { return static_cast<int>(jugadores.size()); }
  // Appends a character's view (an empty one is ignored) and raises PlayerCounter.
  void AddPlayer(engine::net::NetworkView* view);
  // Removes the leaver's entry, and the vanished entries met before it; raises PlayerCounter.
  void UpdateListStatus(const engine::net::Player& player);

  // Shows one message line under `papel`, unless the same text is on screen already. A timed
  // line goes by itself after `timeToDestroy` seconds and `line` stays empty; an unlimited one
  // is handed back in `line` for the caller to destroy.
  void ShowText(engine::Ref<engine::Object>& line, const std::string& texto, float timeToDestroy,
                bool unlimited);
  // Online master client only: writes one room property.
  void UpdateCustomProperties(const std::string& key, int32_t value);
  // Online: re-raises every player's "Weapon" for the character copies to show it.
  void UpdatePlayerProperties();
  // Online master client only: closes the room, or reopens it while the game has not started.
  void RoomStatus(bool close);

  void OnCreate() override;
  void OnDestroy() override;

  void OnPlayerEnteredRoom(const engine::net::Player& player) override;
  void OnPlayerLeftRoom(const engine::net::Player& player) override;
  void OnPlayerPropertiesUpdate(const engine::net::Player& player,
                                const engine::PropertyTable& changed) override;
  void OnRoomPropertiesUpdate(const engine::PropertyTable& changed) override;
  void OnMasterClientSwitched(const engine::net::Player& newMaster) override;

  static void Describe(engine::TypeBuilder<ManageGame>& t);

 private:
  // The room client when this game is online and in a room; null otherwise.
  engine::net::RoomClient* Room() const;
  bool IsMasterOnline() const;
  void ResetInventory();
  void ApplyGameMode();
  void AssignStartPoint();
  engine::Object* CharacterTemplate() const;
  void SpawnCharacter();
  void ReadRoomValues();
  void CloseWhenFull();
  bool TextOnScreen(const std::string& texto) const;

  engine::net::RoomClient* callbacksOn_ = nullptr;
};

// The current client's game manager; null while its scene has none.
inline ManageGame* Game() {
  return ManageGame::mg.get().get();
}

}  // namespace cumbre
