#pragma once
// The lobby of the menu scene: everything between choosing online play and the first frame of a
// multiplayer map. It picks the region, makes the nickname, connects to the room service, keeps
// each region under its cap of players on the whole service, and enters a room in one of three
// ways (random join or create, create by name, join by name) with the room options and room
// properties a new room carries. It answers every connection and matchmaking failure by
// switching the lobby screen's panels, and when this client is the master client of the room it
// enters it loads the map, which every other client follows.
//
// It takes the room client's callbacks while it is active. The operations without callers in
// code are bound to the lobby screen's buttons, text fields and dropdowns in the scene.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/core/fwd.h"
#include "engine/net/RoomCallbacks.h"

namespace engine {
class Dropdown;
class InputField;
namespace net {
class RoomClient;
}
}  // namespace engine

namespace cumbre {

struct Jugador;

// A panel of the lobby screen: its id, its object, and further objects shown and hidden with it.
// Any of the objects may be empty.
struct Panel {
  std::string id;
  engine::Ref<engine::Object> panel;
  std::vector<engine::Ref<engine::Object>> paneles;

  static void Describe(engine::StructBuilder<Panel>& s);
};

class MenuMultiplayer : public engine::Component, public engine::net::RoomCallbacks {
 public:
  // The map that rooms entered at random or joined by name load.
  static constexpr int kDefaultMap = 3;
  // Seats of a room made by random matchmaking.
  static constexpr int kRandomRoomPlayers = 4;
  // Names (nickname, room) are taken from this many characters on.
  static constexpr size_t kMinNameCharacters = 3;

  // A uniform integer in [min, max]; by default from the client's random source.
  using Pick = std::function<int(int min, int max)>;

  // What the next connection uses: the region and the nickname are set by Conectarse.
  engine::net::ConnectSettings ss;

  // Scene fields.
  std::vector<Panel> paneles;
  engine::Ref<engine::Dropdown> MaxPlayers;
  engine::Ref<engine::Dropdown> Partida;
  engine::Ref<engine::InputField> playerName;
  std::vector<engine::Ref<engine::Object>> botonJugar;
  engine::Ref<engine::InputField> roomName;
  engine::Ref<engine::Object> botonCrear;
  engine::Ref<engine::Object> botonAtras;
  engine::Ref<engine::Object> MsmCreando;
  engine::Ref<engine::Object> error;
  engine::Ref<engine::InputField> roomNameJoin;
  engine::Ref<engine::Object> botonUnirse;
  engine::Ref<engine::Object> botonAtrasJoin;
  engine::Ref<engine::Object> msmJoin;
  engine::Ref<engine::Object> errorJoin;

  // ---- bound to the lobby screen ----
  // Region dropdown index to region code: 1 "eu", 2 "asia", any other "us"; saved both ways.
  void Region(int amount);
  // Saves a name of 3 characters or more; the name is used for this run in any case.
  void IntroducirNombre(std::string name);
  void RoomName(std::string name);
  void UpdateNameRoom();
  void RoonNameJoin(std::string name);
  void UpdateNameRoomJoion();
  // Shows the play buttons once a character is chosen (null keeps the last one) and, online,
  // the name is long enough. Called by the character selection.
  void CheckPlayButton(const Jugador* jugador);
  void Conectarse();
  void Desconectarse();
  void BackToPanel();
  // An interstitial on the first, third, fifth... press.
  void ClickButtonJoinGame();
  void RandomGame();
  void JoinGame();
  void CreateGame();
  void CreatingGame();

  // Adds the customization choices that travel as room properties, in list order (the first
  // choice of a key wins).
  void GetDataFromCustomize(engine::PropertyTable& roomProps) const;
  // Shows the panel `id` (the last of that id) and, unless `onlyActive`, hides the others.
  void ControlPanel(std::string_view id, bool onlyActive);
  bool Internet() const;

  // ---- room client callbacks ----
  void OnConnectedToMaster() override;
  void OnJoinedLobby() override;
  void OnDisconnected(engine::net::DisconnectCause cause) override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;
  void OnJoinRoomFailed(int16_t code, const std::string& message) override;
  void OnJoinRandomFailed(int16_t code, const std::string& message) override;
  void OnCreateRoomFailed(int16_t code, const std::string& message) override;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnStart() override;
  void Tick() override;

  // How the room is being entered (at most one holds).
  bool creandoSala() const { return creandoSala_; }
  bool random() const { return random_; }
  bool join() const { return join_; }
  bool fullServer() const { return fullServer_; }
  // Replaces the random draws (nickname suffix, "R"), for tests.
  void SetPick(Pick pick) { pick_ = std::move(pick); }

  static void Describe(engine::TypeBuilder<MenuMultiplayer>& t);

 private:
  enum class Entry { Random, Create, Join };

  engine::net::RoomClient& Room() const;
  int Draw(int min, int max) const;
  void Enter(Entry entry);
  // Room options with "G", "R", the extra properties and the customization choices.
  engine::net::RoomOptions Options(bool visible, int maxPlayers,
                                   const engine::PropertyTable& extra) const;
  void ShowJoinFailure();
  void ShowCreateFailure();
  // The lobby screen after the lobby admitted this client, or after it left a room.
  void ShowLobbyPanel();
  void ShowDisconnected(engine::net::DisconnectCause cause);
  void SetPlayButtons(bool shown);

  int timeJoin_ = 0;
  bool fullServer_ = false;
  bool creandoSala_ = false;
  bool random_ = false;
  bool join_ = false;
  // The create form stays up, with its error, after a room left for want of a map.
  bool createFormHeld_ = false;
  // The chosen character's id, once one was chosen.
  std::optional<std::string> jugador_;
  Pick pick_;
};

}  // namespace cumbre
