/*
 * Drives the lobby: it connects to the room service, lets the player start a random game, join a
 * room or create one, and loads the map once inside. Buttons call the public methods, these send
 * requests to the room client, and the answers come back as On... callbacks that switch panels.
 * Enter records which of the three ways was taken, and the later callbacks branch on it. Two flags
 * steer the panels: fullServer_ makes a disconnect read as a full service, and createFormHeld_
 * keeps the lobby panel from covering the create form's error. Both must be set before the room
 * call whose callback reads them.
 */
#include "multiplayer/MenuMultiplayer.h"

#include <charconv>
#include <cstdint>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/net/Limits.h"
#include "engine/net/RoomClient.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "frame/PropertyKeys.h"
#include "frame/SaveLoad.h"
#include "multiplayer/LobbyReturn.h"
#include "player/Jugador.h"

namespace cumbre {

namespace {

using engine::net::DisconnectCause;

constexpr const char* kStatus = "Status";
constexpr const char* kPanelGame = "PanelGame";
constexpr const char* kSearch = "Search";
constexpr const char* kCreateGame = "CreateGame";
constexpr const char* kSettings = "Settings";
constexpr const char* kServidorFull = "ServidorFull";
constexpr const char* kServidorSinServicio = "ServidorSinServicio";

// The three digits every nickname ends with: a in 0..199 plus b in 300..799.
constexpr int kSuffixA = 199;
constexpr int kSuffixBMin = 300;
// The sum runs from 0 + 300 = 300 to 199 + 799 = 998, so it has three digits whatever is drawn and
// kSuffixBytes holds.
constexpr int kSuffixBMax = 799;
constexpr size_t kSuffixBytes = 3;

// Any index other than 1 or 2, negative ones included, gives "us".
std::string RegionCode(int index) {
  switch (index) {
    case 1:
      return "eu";
    case 2:
      return "asia";
    default:
      return "us";
  }
}

// Whether a region takes one more player while `players` are on the whole service.
bool Admits(std::string_view region, int players) {
  // The limits are exclusive: "eu" still admits with 14 players on the service and refuses with
  // 15. A region code not listed here is refused outright.
  if (region == "eu") return players < 15;
  if (region == "us") return players < 35;
  if (region == "asia") return players < 50;
  return false;
}

// A dropdown option's text as an unsigned 8-bit number; 0 (no limit) when it is not one.
int PlayerLimit(std::string_view text) {
  unsigned value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "8" gives 8, while "8 players", "300" and an empty text give
  // 0.
  if (fault != std::errc() || end != text.data() + text.size() || value > UINT8_MAX) return 0;
  return static_cast<int>(value);
}

// Characters, not bytes, of UTF-8 text.
size_t Characters(std::string_view text) {
  size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "ñ", two bytes long,
  // counts as one character.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

bool LongEnough(std::string_view name) {
  return Characters(name) >= MenuMultiplayer::kMinNameCharacters;
}

// `text` cut to at most `bytes` bytes, never inside a character.
std::string CutAt(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // If the first byte left out is a continuation byte, the cut would split a character, so the end
  // moves back to that character's start. Cutting "añb" at 2 bytes finds the second byte of "ñ"
  // there and returns "a".
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string OptionText(const engine::Dropdown* dropdown) {
  if (!dropdown) return {};
  const auto& options = dropdown->options();
  const int chosen = dropdown->value();
  // A chosen index outside the option list reads as empty text, which PlayerLimit turns into 0.
  return chosen >= 0 && chosen < static_cast<int>(options.size()) ? options[chosen].text : "";
}

std::string TextOf(const engine::InputField* field) {
  return field ? field->text() : std::string();
}

void Show(const engine::Ref<engine::Object>& object, bool shown) {
  if (engine::Object* o = object.get()) o->SetActive(shown);
}

void ShowPanel(const Panel& panel, bool shown) {
  Show(panel.panel, shown);
  for (const auto& object : panel.paneles) Show(object, shown);
}

SaveLoad* Saved() {
  return SaveLoad::Save.get().get();
}

}  // namespace

void Panel::Describe(engine::StructBuilder<Panel>& s) {
  s.Field("id", &Panel::id).Field("panel", &Panel::panel).Field("paneles", &Panel::paneles);
}

// Sets the region by its dropdown index. The code and the index are both saved: Conectarse reads
// the index back, while the static servidor is what the connection and the admission check use.
void MenuMultiplayer::Region(int amount) {
  const std::string code = RegionCode(amount);
  if (SaveLoad* save = Saved()) {
    save->SaveData("servidor", code);
    // Stored explicitly as int32_t, the one type Conectarse accepts when it reads "region".
    save->SaveData("region", int32_t{amount});
  } else {
    engine::log::Warn(
        "'{}' MenuMultiplayer: no saved settings (SaveLoad); region \"{}\" holds "
        "for this run only",
        object().name(), code);
  }
  SaveLoad::servidor.get() = code;
}

void MenuMultiplayer::IntroducirNombre(std::string name) {
  // A name that is too short is not saved, yet it still becomes the name of this run below.
  if (LongEnough(name)) {
    if (SaveLoad* save = Saved()) save->SaveData("nombre", name);
  }
  CheckPlayButton(nullptr);
  // Moved last, because the saving above still needs the text.
  SaveLoad::nombre.get() = std::move(name);
}

void MenuMultiplayer::RoomName(std::string name) {
  Show(botonCrear, LongEnough(name));
}

void MenuMultiplayer::UpdateNameRoom() {
  RoomName(TextOf(roomName.get()));
}

void MenuMultiplayer::RoonNameJoin(std::string name) {
  Show(botonUnirse, LongEnough(name));
}

void MenuMultiplayer::UpdateNameRoomJoion() {
  RoonNameJoin(TextOf(roomNameJoin.get()));
}

// Decides whether the play buttons show. A non-null jugador is remembered as the chosen one; null
// only repeats the check with the earlier choice, as IntroducirNombre does after a name change.
void MenuMultiplayer::CheckPlayButton(const Jugador* jugador) {
  if (jugador) jugador_ = jugador->idName;
  if (!jugador_) return SetPlayButtons(false);
  // Outside multiplayer a chosen player is enough; in multiplayer the text in the name field must
  // be long enough too.
  SetPlayButtons(!SaveLoad::multijugador.get() || LongEnough(TextOf(playerName.get())));
}

void MenuMultiplayer::SetPlayButtons(bool shown) {
  for (const auto& button : botonJugar) Show(button, shown);
}

// Connects with the saved region and a nickname made of the saved name plus a random three-digit
// suffix. The suffix makes equal names unlikely to clash but does not rule it out: "Ana" with
// draws of 20 and 450 becomes "Ana470".
void MenuMultiplayer::Conectarse() {
  int32_t index = 0;
  if (SaveLoad* save = Saved()) {
    auto saved = save->GetData("region");
    if (saved && std::holds_alternative<int32_t>(*saved)) index = std::get<int32_t>(*saved);
  }
  // Must run before ss.region is filled, since it refreshes servidor from the index. With nothing
  // saved, index 0 selects "us".
  Region(index);
  SaveLoad::multijugador.get() = true;
  // Cut so that the suffix fits the service's limit on names.
  const std::string name =
      CutAt(SaveLoad::nombre.get(), engine::net::kMaxNameLength - kSuffixBytes);
  ss.nickname = name + std::to_string(Draw(0, kSuffixA) + Draw(kSuffixBMin, kSuffixBMax));
  ss.region = SaveLoad::servidor.get();
  // Cleared first: a connection that fails at once must not read as refused by the cap.
  fullServer_ = false;
  createFormHeld_ = false;
  // A connection that fails at once has shown its panel already.
  if (Room().Connect(ss)) ControlPanel(kStatus, false);
}

void MenuMultiplayer::Desconectarse() {
  Room().Disconnect();
}

void MenuMultiplayer::BackToPanel() {
  createFormHeld_ = false;
  // Leaving the lobby is asked for only while in it; the panel changes either way.
  if (Room().InLobby()) Room().LeaveLobby();
  ControlPanel(kPanelGame, false);
}

void MenuMultiplayer::ClickButtonJoinGame() {
  // The parity of the counter shows the advertisement on every other click.
  if (timeJoin_ % 2 == 0) engine::Platform::Of(context()).advertising().ShowInterstitial();
  ++timeJoin_;
}

void MenuMultiplayer::RandomGame() {
  engine::Platform::Of(context()).advertising().ShowInterstitial();
  // Recorded before the request, because OnJoinRoomFailed reads the entry to choose where to go
  // back.
  Enter(Entry::Random);
  ControlPanel(kSearch, false);
  if (!Room().JoinRandomOrCreate({}, Options(true, kRandomRoomPlayers, {}))) {
    engine::log::Warn(
        "'{}' MenuMultiplayer: the random game was not asked for; back to the "
        "lobby panel",
        object().name());
    return ControlPanel(kPanelGame, false);
  }
  engine::log::Info("random game");
}

void MenuMultiplayer::JoinGame() {
  Enter(Entry::Join);
  // A request refused on the spot gets the same form error as a failure reported later through
  // OnJoinRoomFailed.
  if (!Room().JoinRoom(TextOf(roomNameJoin.get()))) ShowJoinFailure();
}

void MenuMultiplayer::CreateGame() {
  createFormHeld_ = false;
  ControlPanel(kCreateGame, false);
}

void MenuMultiplayer::CreatingGame() {
  Enter(Entry::Create);
  const int maxPlayers = PlayerLimit(OptionText(MaxPlayers.get()));
  // Option 0 of the dropdown means a visible room, and so does a missing dropdown.
  const bool visible = !Partida || Partida->value() == 0;
  const std::string name = TextOf(roomName.get());
  engine::PropertyTable byName{{std::string(keys::kCreatedByName), int32_t{1}}};
  if (!Room().CreateRoom(name, Options(visible, maxPlayers, byName))) return ShowCreateFailure();
  engine::log::Info("{} {}", engine::LogText(name), maxPlayers);
}

// Adds the saved choices of the Hashtable kind to the room properties, each under its own property
// name with its extraId as the value. Without saved settings it adds nothing.
void MenuMultiplayer::GetDataFromCustomize(engine::PropertyTable& roomProps) const {
  SaveLoad* save = Saved();
  if (!save) return;
  for (const CustomizeObjs& choice : save->customizeObj) {
    if (choice.typeData != TypeData::Hashtable) continue;
    if (choice.HashtableName.empty()) {
      engine::log::Warn(
          "'{}' MenuMultiplayer: the choice \"{}\" of pack \"{}\" has no room "
          "property name; the room goes without it",
          object().name(), choice.idObj, choice.idPack);
      continue;
    }
    roomProps.emplace(choice.HashtableName, int32_t{choice.extraId});
  }
}

// Shows the panel with this id. With onlyActive false the others are hidden; with true they are
// left as they are, which lays a notice over the panel already on screen.
void MenuMultiplayer::ControlPanel(std::string_view id, bool onlyActive) {
  const Panel* shown = nullptr;
  for (const Panel& panel : paneles) {
    if (panel.id == id) {
      shown = &panel;
    } else if (!onlyActive) {
      ShowPanel(panel, false);
    }
  }
  // Shown after the loop has hidden the rest, so an object listed by both this panel and another
  // ends up visible. An unknown id with onlyActive false leaves every panel hidden.
  if (shown) ShowPanel(*shown, true);
}

bool MenuMultiplayer::Internet() const {
  return engine::Platform::Of(context()).reachability().Current() !=
         engine::NetworkReachability::NotReachable;
}

void MenuMultiplayer::OnConnectedToMaster() {
  // The room client announces the master server only outside rooms.
  Room().JoinLobby();
}

void MenuMultiplayer::OnJoinedLobby() {
  const int players = Room().PlayersOnService();
  engine::log::Info("ccu {}", players);
  if (Admits(SaveLoad::servidor.get(), players)) return ShowLobbyPanel();
  engine::log::Warn(
      "lobby: region \"{}\" takes no one with {} players on the service; "
      "disconnected, the service-full panel shows",
      engine::LogText(SaveLoad::servidor.get()), players);
  // Set first: the disconnect callback runs inside Disconnect.
  fullServer_ = true;
  Room().Disconnect();
}

void MenuMultiplayer::OnDisconnected(DisconnectCause cause) {
  // Releases the hold on the create form, so the lobby panel can show again after the next
  // connection.
  createFormHeld_ = false;
  ShowDisconnected(cause);
}

void MenuMultiplayer::ShowDisconnected(DisconnectCause cause) {
  engine::log::Info("{}", engine::net::CauseName(cause));
  ControlPanel(kSettings, false);
  // The settings panel is the base, and at most one notice goes over it. fullServer_ is tested
  // because a refusal by Admits disconnects from this side and does not arrive as MaxCcuReached. A
  // disconnect by client or server logic otherwise shows no notice.
  if (cause == DisconnectCause::MaxCcuReached || fullServer_) {
    ControlPanel(kServidorFull, true);
  } else if (cause != DisconnectCause::DisconnectByServerLogic &&
             cause != DisconnectCause::DisconnectByClientLogic) {
    ControlPanel(kServidorSinServicio, true);
  }
}

// Picks the level once inside a room, which only the master client does; the others return early
// and rely on the scene sync switched on in OnStart. A room not entered through CreatingGame gets
// the default map, a created one the map from the saved choices.
void MenuMultiplayer::OnJoinedRoom() {
  engine::log::Info("join sucess");
  engine::net::RoomClient& room = Room();
  if (!room.IsMasterClient()) {
    engine::log::Info("no soy master client");
    return;
  }
  if (!creandoSala_) {
    room.LoadLevel(kDefaultMap);
    engine::log::Info("cargamos escena {}", kDefaultMap);
    return;
  }
  const SaveLoad* save = Saved();
  const CustomizeObjs* map = save ? save->GetHashtable(keys::kMap) : nullptr;
  const auto& buildList = engine::SceneManager::Of(context()).buildList();
  // The saved index is checked against the build list: with 5 scenes, 0 to 4 load and anything
  // else goes to the error path below.
  if (map && map->extraId >= 0 && map->extraId < static_cast<int>(buildList.size())) {
    room.LoadLevel(map->extraId);
    return;
  }
  engine::log::Error("no podemos cargar mapa");
  engine::log::Error(
      "'{}' MenuMultiplayer: room \"{}\" has no map to load ({}); left, the create "
      "form shows its error",
      object().name(), engine::LogText(room.Room().name),
      map ? fmt::format("build index {} is not in the build list", map->extraId)
          : std::string("no \"MAP\" choice"));
  // Set first: leaving the room would show the lobby panel over the form.
  createFormHeld_ = true;
  room.LeaveRoom();
  ShowCreateFailure();
}

void MenuMultiplayer::OnLeftRoom() {
  engine::log::Info("left Room");
  ShowLobbyPanel();
}

void MenuMultiplayer::OnJoinRoomFailed(int16_t code, const std::string& message) {
  engine::log::Info("lobby: joining a room failed ({}): {}", code, engine::LogText(message));
  // Done for each kind of failed join, before the entry flags choose between the lobby panel and
  // the join form's error.
  if (Room().InLobby()) Room().LeaveLobby();
  if (random_) return ControlPanel(kPanelGame, false);
  if (join_) ShowJoinFailure();
}

void MenuMultiplayer::OnJoinRandomFailed(int16_t code, const std::string& message) {
  OnJoinRoomFailed(code, message);
}

void MenuMultiplayer::OnCreateRoomFailed(int16_t code, const std::string& message) {
  engine::log::Info("lobby: creating a room failed ({}): {}", code, engine::LogText(message));
  ShowCreateFailure();
}

void MenuMultiplayer::ShowJoinFailure() {
  Show(msmJoin, false);
  Show(errorJoin, true);
  Show(botonAtrasJoin, true);
  // The join button is set again from the text still in the field, so the player can retry without
  // typing.
  UpdateNameRoomJoion();
}

void MenuMultiplayer::ShowCreateFailure() {
  Show(MsmCreando, false);
  Show(error, true);
  Show(botonAtras, true);
  UpdateNameRoom();
}

void MenuMultiplayer::ShowLobbyPanel() {
  // Both OnJoinedLobby and OnLeftRoom come through here, so one flag holds the create form against
  // either callback.
  if (!createFormHeld_) ControlPanel(kPanelGame, false);
}

void MenuMultiplayer::OnActivate() {
  // Installs the return to the lobby while the menu is active, so it is already listening when a
  // map is loaded and the connection drops there.
  LobbyReturn::Of(context());
  Room().AddCallbackTarget(this);
}

void MenuMultiplayer::OnDeactivate() {
  Room().RemoveCallbackTarget(this);
}

void MenuMultiplayer::OnStart() {
  // Lets the clients of a room follow the level that its master client loads in OnJoinedRoom.
  Room().SetAutomaticallySyncScene(true);
  // Back from a map (or a loading screen) that lost the connection.
  if (auto cause = LobbyReturn::Of(context()).TakePending()) ShowDisconnected(*cause);
}

void MenuMultiplayer::Tick() {
  // Copies the entry flags into SaveLoad's statics on each tick, where code outside this component
  // can read them. A flag changed between ticks is seen there only after the next one.
  SaveLoad::random.get() = random_;
  SaveLoad::create.get() = creandoSala_;
  SaveLoad::join.get() = join_;
  const engine::Input& input = engine::Input::Of(context());
  if (input.GetKeyDown("p")) engine::log::Info("players {}", Room().PlayersOnService());
  if (input.GetKeyDown("r")) engine::log::Info("rooms {}", Room().RoomCount());
}

engine::net::RoomClient& MenuMultiplayer::Room() const {
  return engine::net::RoomClient::Of(context());
}

int MenuMultiplayer::Draw(int min, int max) const {
  // Both bounds are included. The context's Range leaves out its upper bound, hence max + 1:
  // Draw(0, 1) gives 0 or 1. pick_, when set, replaces the random source and receives the bounds
  // unchanged.
  return pick_ ? pick_(min, max) : context().random().Range(min, max + 1);
}

// Exactly one of the three flags is true afterwards. Callers run it before their request, and a
// new attempt also drops any hold on the create form.
void MenuMultiplayer::Enter(Entry entry) {
  creandoSala_ = entry == Entry::Create;
  random_ = entry == Entry::Random;
  join_ = entry == Entry::Join;
  createFormHeld_ = false;
}

// Builds the options shared by random and created rooms: a start property of 0, a variant drawn as
// 0 or 1 for each call, the caller's extra properties and then the saved choices. A maxPlayers of
// 0 means no limit.
engine::net::RoomOptions MenuMultiplayer::Options(bool visible, int maxPlayers,
                                                  const engine::PropertyTable& extra) const {
  engine::net::RoomOptions options;
  options.visible = visible;
  options.maxPlayers = maxPlayers;
  options.properties.emplace(keys::kGameStarted, int32_t{0});
  options.properties.emplace(keys::kRandomVariant, int32_t{Draw(0, 1)});
  options.properties.insert(extra.begin(), extra.end());
  GetDataFromCustomize(options.properties);
  return options;
}

void MenuMultiplayer::Describe(engine::TypeBuilder<MenuMultiplayer>& t) {
  t.Field("paneles", &MenuMultiplayer::paneles)
      .Field("MaxPlayers", &MenuMultiplayer::MaxPlayers)
      .Field("Partida", &MenuMultiplayer::Partida)
      .Field("playerName", &MenuMultiplayer::playerName)
      .Field("botonJugar", &MenuMultiplayer::botonJugar)
      .Field("roomName", &MenuMultiplayer::roomName)
      .Field("botonCrear", &MenuMultiplayer::botonCrear)
      .Field("botonAtras", &MenuMultiplayer::botonAtras)
      .Field("MsmCreando", &MenuMultiplayer::MsmCreando)
      .Field("error", &MenuMultiplayer::error)
      .Field("roomNameJoin", &MenuMultiplayer::roomNameJoin)
      .Field("botonUnirse", &MenuMultiplayer::botonUnirse)
      .Field("botonAtrasJoin", &MenuMultiplayer::botonAtrasJoin)
      .Field("msmJoin", &MenuMultiplayer::msmJoin)
      .Field("errorJoin", &MenuMultiplayer::errorJoin);
  // These names are the keys the methods are registered under, so the odd spellings, such as
  // "UpdateNameRoomJoion", have to match whatever binds to them by name.
  t.Method("Region", &MenuMultiplayer::Region)
      .Method("IntroducirNombre", &MenuMultiplayer::IntroducirNombre)
      .Method("RoomName", &MenuMultiplayer::RoomName)
      .Method("UpdateNameRoom", &MenuMultiplayer::UpdateNameRoom)
      .Method("RoonNameJoin", &MenuMultiplayer::RoonNameJoin)
      .Method("UpdateNameRoomJoion", &MenuMultiplayer::UpdateNameRoomJoion)
      .Method("Conectarse", &MenuMultiplayer::Conectarse)
      .Method("Desconectarse", &MenuMultiplayer::Desconectarse)
      .Method("BackToPanel", &MenuMultiplayer::BackToPanel)
      .Method("ClickButtonJoinGame", &MenuMultiplayer::ClickButtonJoinGame)
      .Method("RandomGame", &MenuMultiplayer::RandomGame)
      .Method("JoinGame", &MenuMultiplayer::JoinGame)
      .Method("CreateGame", &MenuMultiplayer::CreateGame)
      .Method("CreatingGame", &MenuMultiplayer::CreatingGame);
}

}  // namespace cumbre
