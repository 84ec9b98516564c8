/*
 * Sets up a game scene, then relays the room's callbacks to the event hub. Creation runs in a
 * fixed order: the online flag, the room callbacks, inventory, game mode, start point, character
 * and room values, with later steps reading what earlier ones set. After that it keeps the player
 * list, shows message lines and, on the master client, opens or closes the room. The room methods
 * ask Room() first and do nothing when it gives null.
 */
#include "frame/ManageGame.h"

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObjects.h"
#include "engine/net/RoomClient.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Text.h"
#include "frame/ControlRising.h"
#include "frame/DataBaseInventory.h"
#include "frame/ManageEvent.h"
#include "frame/PlayerReplication.h"
#include "frame/PropertyKeys.h"
#include "frame/SaveLoad.h"

namespace cumbre {

namespace {

// Seconds between creation and the repeat of the players' weapon properties.
constexpr float kRebroadcastDelay = 1.0f;
constexpr std::string_view kStartPack = "start";

// Live views only: a view whose player left the room is detached before its object goes.
bool Vanished(const engine::Ref<engine::net::NetworkView>& view) {
  // An empty reference counts as vanished too, so testing this first makes the view fit to
  // dereference.
  return !view || !view->attached();
}

// Players are matched by nickname alone. A view without an owner matches nobody.
bool OwnedBy(const engine::net::NetworkView& view, std::string_view nickname) {
  const engine::net::Player* owner = view.ownerPlayer();
  return owner && owner->nickname == nickname;
}

void SetActive(const engine::Ref<engine::Transform>& entry, bool active) {
  if (entry) entry->object().SetActive(active);
}

}  // namespace

// ---- game-mode switches ----

void ObjGameMode::AplicarCambios() const {
  // The lists run in this order, so an object that is in both the enable and the disable list ends
  // up inactive.
  for (const auto& entry : EnableObj) SetActive(entry, true);
  for (const auto& entry : DisableObj) SetActive(entry, false);
  for (const auto& entry : DestroyObj) {
    if (entry) entry->world().Destroy(&entry->object());
  }
}

void ObjGameMode::Describe(engine::StructBuilder<ObjGameMode>& s) {
  s.Field("DestroyObj", &ObjGameMode::DestroyObj)
      .Field("EnableObj", &ObjGameMode::EnableObj)
      .Field("DisableObj", &ObjGameMode::DisableObj)
      .Field("ModoMultijugador", &ObjGameMode::ModoMultijugador);
}

// ---- start-up ----

void ManageGame::OnCreate() {
  // Has to come first, because Room() returns null while this flag is false.
  IsMultiplayer = SaveLoad::multijugador.get();
  mg = engine::Ref<ManageGame>(this);
  engine::net::RoomClient* room = Room();
  if (IsMultiplayer && !room) {
    engine::log::Error("'{}': an online game without a room; its online paths do nothing",
                       object().name());
  }
  if (room) {
    room->AddCallbackTarget(this);
    // Remembers which client holds the registration, so that OnDestroy can take it back from that
    // one.
    callbacksOn_ = room;
  }
  playerName =
      room && room->LocalPlayer() ? room->LocalPlayer()->nickname : std::string(kOfflineName);
  if (!IsMultiplayer) engine::Platform::Of(context()).advertising().ShowInterstitial();
  // The item database outlives scenes, so without this the amounts of the last game would carry
  // over.
  ResetInventory();
  ApplyGameMode();
  // Must precede SpawnCharacter, which looks up the place by `ourPointId`.
  AssignStartPoint();
  SpawnCharacter();
  ReadRoomValues();
  CallLater("UpdatePlayerProperties", kRebroadcastDelay, [this] { UpdatePlayerProperties(); });
}

void ManageGame::OnDestroy() {
  // The pointer is only compared here. It is used once the context still returns the same client,
  // since the old one may be gone by now.
  if (callbacksOn_ && context().Find<engine::net::RoomClient>() == callbacksOn_) {
    callbacksOn_->RemoveCallbackTarget(this);
  }
  callbacksOn_ = nullptr;
}

void ManageGame::ResetInventory() {
  if (!dataBaseIv) return;
  for (Item& item : dataBaseIv->listaObjetos) item.amount = 0;
}

// Applies the first entry whose flag equals the current mode. Later matches are ignored, and with
// no match the scene stays as it was built.
void ManageGame::ApplyGameMode() {
  auto it = std::find_if(objGameMode.begin(), objGameMode.end(), [&](const ObjGameMode& mode) {
    return mode.ModoMultijugador == IsMultiplayer;
  });
  if (it != objGameMode.end()) it->AplicarCambios();
}

void ManageGame::AssignStartPoint() {
  if (!cr) {
    engine::log::Error("'{}': no start points (cr); the local player keeps point {}",
                       object().name(), ourPointId);
    return;
  }
  // Online, the point is not chosen in this method; it only asks `cr` to update its data.
  if (IsMultiplayer) {
    cr->UpdateData();
    return;
  }
  if (cr->points.empty()) {
    engine::log::Error("'{}': the start points have no ids; the local player keeps point {}",
                       object().name(), ourPointId);
    return;
  }
  // Offline the first point is taken and marked as no longer available.
  cr->points.front().disponible = false;
  ourPointId = cr->points.front().idPoint;
}

// Tries the template named like the saved PlayerId, then the first template that is set, with a
// warning. Null means that the list holds no usable template.
engine::Object* ManageGame::CharacterTemplate() const {
  // Without a save the wanted name is empty.
  const std::string wanted = SaveLoad::Save.get() ? SaveLoad::Save.get()->PlayerId : "";
  auto named =
      std::find_if(jugadoresClone.begin(), jugadoresClone.end(),
                   [&](const engine::Ref<engine::Object>& t) { return t && t->name() == wanted; });
  if (named != jugadoresClone.end()) return named->get();
  auto first = std::find_if(jugadoresClone.begin(), jugadoresClone.end(),
                            [](const engine::Ref<engine::Object>& t) { return bool(t); });
  if (first == jugadoresClone.end()) return nullptr;
  engine::log::Warn("'{}': no character template named \"{}\"; spawning \"{}\"", object().name(),
                    wanted, (*first)->name());
  return first->get();
}

void ManageGame::SpawnCharacter() {
  engine::Object* original = CharacterTemplate();
  if (!original) {
    engine::log::Error("'{}': no character templates (jugadoresClone); nobody spawns",
                       object().name());
    return;
  }
  // The lookup falls back in steps: the point with our id, the first point of the pack, then the
  // origin. A bad id therefore still gives a character.
  RisingPoint* spawn = cr ? cr->GetPointByID(kStartPack, ourPointId) : nullptr;
  if (!spawn && cr) {
    engine::log::Error("'{}': the \"start\" pack has no point {}; using its first point",
                       object().name(), ourPointId);
    spawn = cr->FirstPoint(kStartPack);
  }
  // A point may name a separate transform as its place; otherwise its own transform serves.
  engine::Transform* at =
      spawn ? (spawn->point ? spawn->point.get() : &spawn->transform()) : nullptr;
  if (!at) engine::log::Error("'{}': no start place; spawning at the origin", object().name());
  const engine::Vec3 position = at ? at->position() : engine::Vec3(0);
  const engine::Quat rotation = at ? at->rotation() : engine::kIdentity;

  engine::Object* character = nullptr;
  if (IsMultiplayer) {
    if (auto* objects = engine::net::NetworkObjects::Of(context())) {
      // Online the character is requested by template name, offline it is copied from the template
      // object directly.
      character = objects->Instantiate(original->name(), position, rotation, 0, {});
    }
  } else {
    character = world().Instantiate(*original, position, rotation);
  }
  // Both references are empty when nothing was spawned, so users of them must check.
  jugador = engine::Ref<engine::Object>(character);
  dataMultiplayerMine = engine::Ref<PlayerReplication>(
      character ? character->GetComponent<PlayerReplication>() : nullptr);
}

void ManageGame::ReadRoomValues() {
  if (engine::net::RoomClient* room = Room()) {
    const engine::PropertyTable& props = room->Room().properties;
    auto read = [&](std::string_view key) {
      auto it = props.find(std::string(key));
      // A key the room has not set reads as 0.
      return it == props.end() ? 0 : it->second.AsInt();
    };
    startGame = read(keys::kGameStarted);
    randomIndex = read(keys::kRandomVariant);
    return;
  }
  // Without a room the game counts as not started, and the variant is drawn locally instead of
  // read from the shared properties.
  startGame = 0;
  randomIndex = context().random().Range(0, 2);
}

// ---- players ----

engine::Transform* ManageGame::GetPlayerByName(std::string_view name) const {
  // Offline there is one player, so the name is ignored.
  if (!IsMultiplayer) return jugador ? &jugador->transform() : nullptr;
  for (const auto& view : jugadores) {
    if (view && OwnedBy(*view, name)) return &view->transform();
  }
  return nullptr;
}

// Does not look for a view that is already listed, so a caller adding the same view twice gets it
// counted twice.
void ManageGame::AddPlayer(engine::net::NetworkView* view) {
  if (!view) return;
  jugadores.emplace_back(view);
  ManageEvent::Emit(&ManageEvent::PlayerCounter, "PlayerCounter", CantidadDeJugadores());
}

// Drops the views that have vanished on the way to the leaving player's view, then that view, and
// stops. With A vanished, B the leaver and C still playing, A and B are erased and C is not
// visited. The count is raised even when nothing was removed.
void ManageGame::UpdateListStatus(const engine::net::Player& player) {
  for (auto it = jugadores.begin(); it != jugadores.end();) {
    if (Vanished(*it)) {
      // erase returns the next element, so the loop must not advance again here.
      it = jugadores.erase(it);
      continue;
    }
    if (OwnedBy(**it, player.nickname)) {
      jugadores.erase(it);
      break;
    }
    ++it;
  }
  ManageEvent::Emit(&ManageEvent::PlayerCounter, "PlayerCounter", CantidadDeJugadores());
}

// ---- message lines ----

bool ManageGame::TextOnScreen(const std::string& texto) const {
  // Reads `papel` unchecked; ShowText has tested it before calling.
  for (engine::Object* child : papel->object().children()) {
    const auto* text = child->GetComponentInChildren<engine::Text>(true);
    if (text && text->text == texto) return true;
  }
  return false;
}

void ManageGame::ShowText(engine::Ref<engine::Object>& line, const std::string& texto,
                          float timeToDestroy, bool unlimited) {
  // Cleared before any early return, so the caller holds a line only when this call made an
  // unlimited one. The old object is not destroyed by this.
  line.reset();
  if (texto.empty()) return;
  if (!papel || !textClone) {
    engine::log::Error("'{}': no message container (papel) or line (textClone) for \"{}\"",
                       object().name(), texto);
    return;
  }
  // A text that is already showing is not added again, and its remaining time is not extended.
  if (TextOnScreen(texto)) return;
  engine::Object* copy = world().Instantiate(*textClone, &papel->object());
  copy->transform().SetLocalScale(engine::Vec3(1));
  if (auto* text = copy->GetComponentInChildren<engine::Text>(true)) text->SetText(texto);
  context().journal().Record("message shown", {{"text", texto}});
  // An unlimited line ignores `timeToDestroy` and is handed back through `line`, as nothing here
  // removes it. Other lines are scheduled for destruction and leave `line` empty.
  if (unlimited) {
    line = engine::Ref<engine::Object>(copy);
  } else {
    world().Destroy(copy, timeToDestroy);
  }
}

// ---- room ----

engine::net::RoomClient* ManageGame::Room() const {
  // Null offline, without a client, or while the client is not in a room. The result can change
  // between calls, so ask again instead of storing it.
  if (!IsMultiplayer) return nullptr;
  auto* room = context().Find<engine::net::RoomClient>();
  return room && room->InRoom() ? room : nullptr;
}

bool ManageGame::IsMasterOnline() const {
  const engine::net::RoomClient* room = Room();
  return room && room->IsMasterClient();
}

void ManageGame::UpdateCustomProperties(const std::string& key, int32_t value) {
  // Only the master client writes room properties; on other clients the call is silently dropped.
  // Passing this test also means Room() is not null below.
  if (!IsMasterOnline()) return;
  Room()->SetRoomProperties({{key, engine::Value(value)}});
}

// Raises the update event again for each player with a weapon set, using values the room already
// holds. Nothing is sent to the room.
void ManageGame::UpdatePlayerProperties() {
  engine::net::RoomClient* room = Room();
  if (!room) return;
  const std::string weapon(keys::kWeapon);
  for (const engine::net::Player& player : room->Players()) {
    auto it = player.properties.find(weapon);
    if (it == player.properties.end()) continue;
    // The table carries the weapon key alone, in the same form as a real change, so listeners need
    // no second path.
    ManageEvent::Emit(&ManageEvent::UpdatePlayerProperties, "UpdatePlayerProperties", player,
                      engine::PropertyTable{{weapon, it->second}});
  }
  if (!SaveLoad::create.get()) engine::Platform::Of(context()).advertising().ShowInterstitial();
}

void ManageGame::RoomStatus(bool close) {
  if (!IsMasterOnline()) return;
  if (close) {
    Room()->SetRoomOpen(false);
  } else if (startGame != 1) {
    // Reopening is refused once `startGame` is 1, while closing is allowed at any time.
    Room()->SetRoomOpen(true);
  }
}

// A maximum of 0 means the room has no limit, so it is never full.
void ManageGame::CloseWhenFull() {
  const engine::net::RoomClient* room = Room();
  if (!room) return;
  const int32_t max = room->Room().maxPlayers;
  // With a maximum of 4, the fourth player closes the room, and a drop to 3 asks to open it again.
  RoomStatus(max > 0 && static_cast<int32_t>(room->Players().size()) >= max);
}

void ManageGame::OnPlayerEnteredRoom(const engine::net::Player& player) {
  ManageEvent::Emit(&ManageEvent::PlayerEnterRoom, "PlayerEnterRoom", player);
  CloseWhenFull();
}

void ManageGame::OnPlayerLeftRoom(const engine::net::Player& player) {
  // Listeners hear of the departure while the player's view may still be in `jugadores`; the list
  // shrinks and the new count goes out afterwards.
  ManageEvent::Emit(&ManageEvent::PlayerLeftRoom, "PlayerLeftRoom", player);
  UpdateListStatus(player);
  // The freed place may let the room reopen.
  CloseWhenFull();
}

void ManageGame::OnPlayerPropertiesUpdate(const engine::net::Player& player,
                                          const engine::PropertyTable& changed) {
  // The same event as the delayed repeat in UpdatePlayerProperties, but with whatever keys
  // changed.
  ManageEvent::Emit(&ManageEvent::UpdatePlayerProperties, "UpdatePlayerProperties", player,
                    changed);
}

void ManageGame::OnRoomPropertiesUpdate(const engine::PropertyTable& changed) {
  ManageEvent::Emit(&ManageEvent::RoomPropertiesUpdate, "RoomPropertiesUpdate", changed);
}

void ManageGame::OnMasterClientSwitched(const engine::net::Player& newMaster) {
  ManageEvent::Emit(&ManageEvent::SwitchMasterClient, "SwitchMasterClient", newMaster);
}

}  // namespace cumbre
