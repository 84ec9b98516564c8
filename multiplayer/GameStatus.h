#pragma once
// The race status of a map scene: it decides when the race starts (the event hub's StartGame;
// online only the master client starts it, the others follow the room property "G"), records
// who has finished (the hub's FinishGame on this client; the others' "Status" and "Time" player
// properties) and who has left, and decides when the race is over: every player of the score
// list finished or left, and the local player done celebrating. It also shows the room's
// notices (joined, left, waiting for players, room closed, finished) and the start overlay.
//
// Every finish and the start are written to the client's journal ("race start", "finish"), and
// the end of the race with its ranked board ("race over").
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/core/fwd.h"
#include "engine/net/RoomTypes.h"

namespace engine::net {
class RoomClient;
}

namespace cumbre {

class Eventos;

// One player of the race.
struct PlayerScore {
  std::string name;
  // Order of entry into the list, from 1.
  int posicion = 0;
  bool termino = false;
  bool abandono = false;
  // Seconds on the player's stopwatch at the finish.
  int tiempo = 0;

  PlayerScore() = default;
  PlayerScore(std::string nickname, int position) : name(std::move(nickname)), posicion(position) {}

  static void Describe(engine::StructBuilder<PlayerScore>& s);
};

// One row of the final board.
struct BoardRow {
  int place = 0;
  std::string nickname;
  int tiempo = 0;
  bool finished = false;
};

class GameStatus : public engine::Component {
 public:
  // Seconds each notice stays: room closed, a player finished, the waiting notice's given time
  // (it stays until removed).
  static constexpr float kCloseRoomSeconds = 3.7f;
  static constexpr float kFinishSeconds = 3.5f;
  static constexpr float kWaitSeconds = 3.5f;

  engine::Ref<Eventos> EmpezoElJuego;
  engine::Ref<Eventos> eventoEspectador;
  engine::Ref<Eventos> Celebrar;
  engine::Ref<Eventos> FinalizarOnline;
  engine::Ref<Eventos> FinalizarOffline;
  engine::Ref<engine::Object> UIVesker;
  engine::Ref<engine::Transform> rootCanva;
  std::vector<std::string> msmEnter;
  std::vector<std::string> msmExit;
  std::vector<std::string> waitForPlayers;
  std::vector<std::string> closeRoom;
  std::vector<std::string> finish;
  bool wasShowCloseRoom = false;
  bool wasShowVesker = false;
  std::vector<PlayerScore> score;
  std::vector<std::string> ListPlayerfinish;
  std::vector<std::string> ListPlayerLeft;
  bool isCelebrating = false;

  // Listener of the hub's StartGame: starts the race (online: the master client only).
  void StartGame();
  // Listener of the hub's FinishGame: the local player finishes (once).
  void FinishGame();
  // Bound at the end of the celebration: ends the race, or makes the local player a spectator.
  void CheckEspectator();

  // The race is over (the final sequence ran).
  bool over() const { return over_; }
  // The waiting notice on screen, while it is there.
  engine::Object* waitingNotice() const { return textClone_.get(); }
  // The final board: the finishers by their time (equal times by nickname), so every client of
  // the room ranks alike whatever order the finishes reached it in; then the players who left,
  // newest first.
  std::vector<BoardRow> Board() const;

  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<GameStatus>& t);

 private:
  template <class Event, class Method>
  void Follow(Event& event, Method method, bool on);
  void Listen(bool on);
  engine::net::RoomClient* Room() const;
  bool Online() const;
  void Begin();
  void BuildScore();
  void ManageTextWaitPlayers();
  void ShowOverlay();
  void RemoveWaitingNotice();
  void PlayerJoined(const engine::net::Player& player);
  void PlayerLeft(const engine::net::Player& player);
  void RoomPropertiesChanged(const engine::PropertyTable& changed);
  void PlayerPropertiesChanged(const engine::net::Player& player,
                               const engine::PropertyTable& changed);
  void OtherFinished(const std::string& nickname);
  void LockLocalPlayer() const;
  void UpdateScore(const std::string& name, int end, int time);
  void CheckScore();

  engine::Ref<engine::Object> textClone_;
  bool finished_ = false;
  bool over_ = false;
  bool listening_ = false;
};

}  // namespace cumbre
