/*
 * Runs the course of a race from the waiting notice to the final sequence, driven by events of the
 * shared hub. Online, the master client starts the race and publishes a room property, and the
 * other clients start when that property reaches them. Finishes travel the same way, as player
 * properties, and end up with departures in one score list keyed by nickname. The race is over
 * once the listed players have finished or left, but that check is held back while the local
 * player celebrates, until CheckEspectator releases it.
 */
#include "multiplayer/GameStatus.h"

#include <algorithm>
#include <utility>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/RoomClient.h"
#include "frame/Cronometro.h"
#include "frame/Eventos.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/PropertyKeys.h"
#include "frame/pausa.h"
#include "multiplayer/PlayersStatus.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "player/myJoystick.h"

namespace cumbre {

namespace {

void Run(const engine::Ref<Eventos>& sequence) {
  if (sequence) sequence->Accion();
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A player property as a whole number; nothing when it is absent or of another type.
std::optional<int32_t> IntProperty(const engine::PropertyTable& table, std::string_view key) {
  auto it = table.find(std::string(key));
  // The type is tested before the value is read, so a property of another type counts as absent
  // instead of reaching AsInt.
  if (it == table.end() || !it->second.Is<int32_t>()) return std::nullopt;
  return it->second.AsInt();
}

void Record(std::string_view kind, nlohmann::json fields) {
  engine::Context::Current().journal().Record(kind, std::move(fields));
}

}  // namespace

void PlayerScore::Describe(engine::StructBuilder<PlayerScore>& s) {
  s.Field("name", &PlayerScore::name)
      .Field("posicion", &PlayerScore::posicion)
      .Field("termino", &PlayerScore::termino)
      .Field("abandono", &PlayerScore::abandono)
      .Field("tiempo", &PlayerScore::tiempo);
}

// ---- hooks ----

void GameStatus::OnStart() {
  if (Online()) ManageTextWaitPlayers();
}

void GameStatus::OnActivate() {
  Listen(true);
}

void GameStatus::OnDeactivate() {
  Listen(false);
}

// Adding and removing go through one function, so that Listen names each event and handler pair
// once and the two directions cannot drift apart.
template <class Event, class Method>
void GameStatus::Follow(Event& event, Method method, bool on) {
  if (on) {
    event.AddListener(this, method);
  } else {
    event.RemoveListener(this, method);
  }
}

void GameStatus::Listen(bool on) {
  ManageEvent* hub = ManageEvent::Hub();
  // Without this guard a repeated call would add the handlers twice. With no hub the flag stays as
  // it was, so a later call can still subscribe.
  if (!hub || listening_ == on) return;
  Follow(hub->StartGame, &GameStatus::StartGame, on);
  Follow(hub->FinishGame, &GameStatus::FinishGame, on);
  Follow(hub->PlayerEnterRoom, &GameStatus::PlayerJoined, on);
  Follow(hub->PlayerLeftRoom, &GameStatus::PlayerLeft, on);
  Follow(hub->RoomPropertiesUpdate, &GameStatus::RoomPropertiesChanged, on);
  Follow(hub->UpdatePlayerProperties, &GameStatus::PlayerPropertiesChanged, on);
  listening_ = on;
}

// Null covers both a client that does not exist and one that is outside a room, so callers need a
// single test.
engine::net::RoomClient* GameStatus::Room() const {
  auto* room = context().Find<engine::net::RoomClient>();
  return room && room->InRoom() ? room : nullptr;
}

bool GameStatus::Online() const {
  const ManageGame* game = Game();
  return game && game->IsMultiplayer;
}

// ---- start ----

void GameStatus::StartGame() {
  ManageGame* game = Game();
  if (!game || game->startGame != 0) return;
  const bool online = Online();
  const engine::net::RoomClient* room = Room();
  // Online, a client that is not the master stops here and begins in RoomPropertiesChanged
  // instead, once the master's property arrives.
  if (online && !(room && room->IsMasterClient())) return;
  Run(EmpezoElJuego);
  if (online) {
    game->RoomStatus(true);
    game->UpdateCustomProperties(std::string(keys::kGameStarted), 1);
  }
  Begin();
}

void GameStatus::RoomPropertiesChanged(const engine::PropertyTable& changed) {
  const engine::net::RoomClient* room = Room();
  // The master has already begun in StartGame, and its own property change must not take it
  // through the start again.
  if (room && room->IsMasterClient()) return;
  ManageGame* game = Game();
  // An absent or mistyped property yields an empty optional, which never equals 1, so unrelated
  // room changes do not start the race. The startGame test keeps a repeated property from starting
  // it twice.
  if (game && game->startGame == 0 && IntProperty(changed, keys::kGameStarted) == 1) {
    Run(EmpezoElJuego);
    Begin();
  }
  BuildScore();
}

void GameStatus::Begin() {
  engine::log::Info("comenzo el juego");
  // Both callers have checked that Game() is not null. The value is set before
  // ManageTextWaitPlayers runs, because that method reads it to choose between the waiting notice
  // and the started state.
  Game()->startGame = 1;
  BuildScore();
  Record("race start", {{"players", score.size()}});
  ManageTextWaitPlayers();
}

// Only adds players whose nickname is not listed yet, so it can run again in mid-race without
// losing recorded finishes or departures. Offline the list holds a single entry, the local player.
void GameStatus::BuildScore() {
  const ManageGame* game = Game();
  if (!game) return;
  if (!Online()) {
    if (score.empty()) score.emplace_back(game->playerName, 1);
    return;
  }
  const engine::net::RoomClient* room = Room();
  if (!room) return;
  int position = 0;
  for (const engine::net::Player& player : room->Players()) {
    const bool listed = std::any_of(score.begin(), score.end(), [&](const PlayerScore& s) {
      return s.name == player.nickname;
    });
    if (!listed) score.emplace_back(player.nickname, ++position);
  }
}

// ---- notices ----

void GameStatus::ManageTextWaitPlayers() {
  ManageGame* game = Game();
  if (!game) return;
  // Comes before the online test because an offline race shows the overlay too.
  if (game->startGame == 1) ShowOverlay();
  if (!Online()) return;
  if (game->startGame == 1) {
    if (!wasShowCloseRoom) {
      // A throwaway reference is passed here rather than textClone_, so RemoveWaitingNotice does
      // not take this notice away.
      engine::Ref<engine::Object> none;
      game->ShowText(none, InLanguage(closeRoom), kCloseRoomSeconds, false);
      wasShowCloseRoom = true;
    }
    return RemoveWaitingNotice();
  }
  const engine::net::RoomClient* room = Room();
  // Having no room counts as being alone, so the waiting notice also shows before the room is
  // joined.
  const bool alone = !room || room->Players().size() <= 1;
  if (!alone) return RemoveWaitingNotice();
  if (!textClone_) game->ShowText(textClone_, InLanguage(waitForPlayers), kWaitSeconds, true);
}

void GameStatus::ShowOverlay() {
  if (wasShowVesker) return;
  // Set before the references are checked: a missing prefab or canvas is not tried again later.
  wasShowVesker = true;
  if (!UIVesker || !rootCanva) return;
  engine::Object* overlay = world().Instantiate(*UIVesker, &rootCanva->object());
  overlay->transform().SetLocalScale(engine::Vec3(1));
}

void GameStatus::RemoveWaitingNotice() {
  if (!textClone_) return;
  world().Destroy(textClone_.get());
  // Clearing the reference lets ManageTextWaitPlayers show the notice again if the player is left
  // alone before the start.
  textClone_.reset();
}

void GameStatus::PlayerJoined(const engine::net::Player& player) {
  ShowPlayerNotice(player.nickname, msmEnter, kRoomNoticeSeconds);
  ManageTextWaitPlayers();
}

void GameStatus::PlayerLeft(const engine::net::Player& player) {
  for (PlayerScore& entry : score) {
    if (entry.name != player.nickname) continue;
    // A player who finished keeps that result after leaving and does not enter ListPlayerLeft; one
    // already marked as gone is not listed twice.
    if (entry.termino || entry.abandono) break;
    entry.abandono = true;
    ListPlayerLeft.push_back(entry.name);
    Record("left", {{"nickname", entry.name}});
    // The entry is marked first, since this departure may be the last result the race was waiting
    // for.
    CheckScore();
    break;
  }
  const ManageGame* game = Game();
  // Before the start any departure is announced. Afterwards only players listed as having left
  // are, so a finisher who goes leaves silently.
  if ((game && game->startGame == 0) || Contains(ListPlayerLeft, player.nickname)) {
    ShowPlayerNotice(player.nickname, msmExit, kRoomNoticeSeconds);
  }
  ManageTextWaitPlayers();
}

// ---- finishes ----

void GameStatus::FinishGame() {
  ManageGame* game = Game();
  if (!game || finished_) return;
  finished_ = true;
  game->EndGame = true;
  const int time = game->cronometro ? game->cronometro->StoreTime() : 0;
  LockLocalPlayer();
  if (engine::net::RoomClient* room = Room()) {
    room->SetLocalPlayerProperties(
        {{std::string(keys::kStatus), int32_t{1}}, {std::string(keys::kTime), int32_t{time}}});
  }
  // The local result is entered directly, because PlayerPropertiesChanged skips the local player's
  // own properties.
  UpdateScore(game->playerName, 1, time);
  // Must be set before the sequence runs: it makes CheckScore wait, so the final sequence cannot
  // cut into the celebration even if the others are done.
  isCelebrating = true;
  Run(Celebrar);
}

// The controls end locked: the reset comes first, then the pause closes, the buttons block and
// the stick locks.
void GameStatus::LockLocalPlayer() const {
  ManageGame* game = Game();
  auto* player = game->jugador ? game->jugador->GetComponent<controlador>() : nullptr;
  if (player) player->Reset();
  if (game->ps) game->ps->Paused(false);
  if (game->inputMobile) {
    game->inputMobile->block = true;
    game->inputMobile->Correr(false);
  }
  if (game->joystick) game->joystick->Lock();
  if (player) {
    player->haciendo1 = false;
    player->mascara = false;
    player->haciendo = true;
  }
  if (game->inputMobile) game->inputMobile->SetActivePack(true, -1);
}

void GameStatus::PlayerPropertiesChanged(const engine::net::Player& player,
                                         const engine::PropertyTable& changed) {
  if (player.isLocal) return;
  const std::optional<int32_t> status = IntProperty(changed, keys::kStatus);
  const ManageGame* game = Game();
  if (status && game && game->startGame == 0) {
    engine::log::Warn("'{}': a finish reported before the race started; ignored",
                      engine::LogText(player.nickname));
    return;
  }
  if (!status) {
    // Tells a status of the wrong type, which is logged, from an update that does not carry one,
    // which is normal and passes quietly.
    if (changed.contains(std::string(keys::kStatus))) {
      engine::log::Warn("'{}': a \"Status\" of {} that is not a whole number; ignored",
                        engine::LogText(player.nickname),
                        changed.at(std::string(keys::kStatus)).ToString());
    }
    return;
  }
  int time = 0;
  if (*status == 1) {
    OtherFinished(player.nickname);
    // A missing or mistyped time becomes 0, and so does a negative one: a reported -5 is stored as
    // 0.
    time = std::max(IntProperty(changed, keys::kTime).value_or(0), 0);
  }
  UpdateScore(player.nickname, *status, time);
  CheckScore();
}

void GameStatus::OtherFinished(const std::string& nickname) {
  ManageGame* game = Game();
  if (!game) return;
  ShowPlayerNotice(nickname, finish, kFinishSeconds);
  engine::Transform* character = game->GetPlayerByName(nickname);
  auto* player = character ? character->GetComponent<controlador>() : nullptr;
  if (!player) return;
  player->ThisPlayerHasFinish = true;
  if (player->posCamEspectador) player->posCamEspectador->object().SetActive(false);
}

// A finish is final: a later report of the same player changes nothing, so the player is listed
// once, with the time of its finish.
void GameStatus::UpdateScore(const std::string& name, int end, int time) {
  if (Contains(ListPlayerfinish, name)) return;
  for (PlayerScore& entry : score) {
    if (entry.name != name) continue;
    entry.tiempo = time;
    entry.termino = end == 1;
  }
  // A status other than 1 updates the entry but does not list the player as a finisher, so a later
  // finish still counts.
  if (end != 1) return;
  ListPlayerfinish.push_back(name);
  Record("finish", {{"nickname", name}, {"seconds", time}});
}

// ---- end of the race ----

// Only a race that has started can be over.
void GameStatus::CheckScore() {
  const ManageGame* game = Game();
  if (isCelebrating || over_ || !game || game->startGame == 0) return;
  const bool done = std::all_of(score.begin(), score.end(),
                                [](const PlayerScore& s) { return s.termino || s.abandono; });
  if (!done) return;
  // Set before the sequences run, so that later departures or finishes cannot end the race a
  // second time.
  over_ = true;
  if (eventoEspectador) eventoEspectador->Detener();
  Record("race over", {{"players", score.size()}});
  Run(Online() ? FinalizarOnline : FinalizarOffline);
}

void GameStatus::CheckEspectator() {
  isCelebrating = false;
  CheckScore();
  // If the check above has just ended the race, the spectator sequence must not start over the
  // final one.
  if (!over_) Run(eventoEspectador);
}

// Finishers come first, by time and then nickname, followed by those who left, the latest first.
// With Ana at 90, Beto and Caro at 75, and Dani leaving before Eva, the places are Beto 1, Caro 2,
// Ana 3, Eva 4, Dani 5.
std::vector<BoardRow> GameStatus::Board() const {
  std::vector<BoardRow> rows;
  for (const std::string& name : ListPlayerfinish) {
    auto entry = std::find_if(score.begin(), score.end(),
                              [&](const PlayerScore& s) { return s.name == name; });
    rows.push_back({0, name, entry == score.end() ? 0 : entry->tiempo, true});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const BoardRow& a, const BoardRow& b) {
    return a.tiempo != b.tiempo ? a.tiempo < b.tiempo : a.nickname < b.nickname;
  });
  for (auto it = ListPlayerLeft.rbegin(); it != ListPlayerLeft.rend(); ++it) {
    auto entry = std::find_if(score.begin(), score.end(),
                              [&](const PlayerScore& s) { return s.name == *it; });
    rows.push_back({0, *it, entry == score.end() ? 0 : entry->tiempo, false});
  }
  // Places are numbered last, over the joined list, so the 0 in each row is only provisional.
  // Equal times still get different places.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].place = static_cast<int>(i) + 1;
  return rows;
}

void GameStatus::Describe(engine::TypeBuilder<GameStatus>& t) {
  t.Field("EmpezoElJuego", &GameStatus::EmpezoElJuego)
      .Field("eventoEspectador", &GameStatus::eventoEspectador)
      .Field("Celebrar", &GameStatus::Celebrar)
      .Field("FinalizarOnline", &GameStatus::FinalizarOnline)
      .Field("FinalizarOffline", &GameStatus::FinalizarOffline)
      .Field("UIVesker", &GameStatus::UIVesker)
      .Field("rootCanva", &GameStatus::rootCanva)
      .Field("msmEnter", &GameStatus::msmEnter)
      .Field("msmExit", &GameStatus::msmExit)
      .Field("waitForPlayers", &GameStatus::waitForPlayers)
      .Field("closeRoom", &GameStatus::closeRoom)
      .Field("finish", &GameStatus::finish)
      .Field("wasShowCloseRoom", &GameStatus::wasShowCloseRoom)
      .Field("wasShowVesker", &GameStatus::wasShowVesker);
  // Registered by name as the step that ends the hold FinishGame places on CheckScore.
  t.Method("CheckEspectator", &GameStatus::CheckEspectator);
}

}  // namespace cumbre
