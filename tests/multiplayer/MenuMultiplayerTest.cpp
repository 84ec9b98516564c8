// The lobby of the menu scene: region and nickname rules, the capacity cap per region with the
// service's own counts, every disconnect cause landing on its panel (also from a map scene),
// the three ways into a room with their failures, the master client loading the map on every
// client, the room's options and properties, and the panel switching.
#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/net/EnetClientTransport.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "frame/PropertyKeys.h"
#include "player/Jugador.h"
#include "tests/multiplayer/MenuLobby.h"

namespace cumbre::test {
namespace {

using engine::net::DisconnectCause;
using Panels = std::vector<std::string>;

// `field` must name an object with an InputField in the loaded scene; neither lookup is checked.
void Type(LobbyClient& c, const std::string& field, const std::string& text) {
  engine::ContextScope scope(*c.ctx);
  c.ctx->world().Find(field)->GetComponent<engine::InputField>()->SetText(text);
}

// `option` is the position in the list, not the number it displays: 0 picks "2" in MaxPlayers.
void Choose(LobbyClient& c, const std::string& dropdown, int option) {
  engine::ContextScope scope(*c.ctx);
  c.ctx->world().Find(dropdown)->GetComponent<engine::Dropdown>()->SetValue(option);
}

// The result is -1 for a missing key, which is also the fallback given to AsInt. The tests expect
// 0 or more, so a property that was never set cannot pass for one that is 0.
int32_t Prop(const engine::net::RoomClient& room, std::string_view key) {
  auto it = room.Room().properties.find(std::string(key));
  return it == room.Room().properties.end() ? -1 : it->second.AsInt(-1);
}

// The 2 is the build index of "Other", so a room that honours this choice is told apart from one
// that loads "Map".
const CustomizeObjs kMapOther{"maps", "other", TypeData::Hashtable, 2, "MAP"};
const CustomizeObjs kEnemy{"enemies", "wolf", TypeData::Hashtable, 1, "ENE"};
// Marked NotHashtable, so it must not turn up among the room's properties.
const CustomizeObjs kSkin{"skins", "red", TypeData::NotHashtable, 5, "SKIN"};

// ---- region and nickname ----

TEST_F(MenuLobby, RegionIndicesMapToCodesSavedBothWays) {
  LobbyClient& c = Add("a");
  // Indices outside 0 to 2 fall back to "us", yet the raw index is what gets saved: Region(5)
  // leaves "us" in "servidor" and 5 in "region".
  const std::vector<std::pair<int, std::string>> table{{0, "us"}, {1, "eu"}, {2, "asia"}, {3, "us"},
                                                       {4, "us"}, {5, "us"}, {-1, "us"}};
  for (const auto& [index, code] : table) {
    SCOPED_TRACE(index);
    c.Do([&](MenuMultiplayer& m) { m.Region(index); });
    EXPECT_EQ(c.prefs().GetString("servidor"), code);
    // The default of 99 is not in the table, so a key that was never written fails the comparison.
    EXPECT_EQ(c.prefs().GetInt("region", 99), index);
    EXPECT_EQ(c.Static(SaveLoad::servidor), code);
  }
}

TEST_F(MenuLobby, ConnectingUsesTheSavedRegionANumberedNicknameAndShowsStatus) {
  struct Case {
    int savedRegion;
    std::deque<int> picks;
    std::string nickname;
    std::string region;
  };
  // The suffix is the sum of the two picks: 0 + 300 gives "Ana300" and 199 + 799 gives "Ana998",
  // the two ends of the possible range. A saved region of -1 means that no preference was written.
  const std::vector<Case> cases{{-1, {0, 300}, "Ana300", "us"}, {1, {199, 799}, "Ana998", "eu"}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.nickname);
    LobbyClient& c = Add("c" + row.nickname, row.savedRegion);
    std::deque<int> picks = row.picks;
    std::vector<std::pair<int, int>> asked;
    c.Do([&](MenuMultiplayer& m) {
      // Replaces the random source with a scripted one and records the bounds requested. The queue
      // holds two numbers, so a third request would read from an empty deque.
      m.SetPick([&](int min, int max) {
        asked.emplace_back(min, max);
        int v = picks.front();
        picks.pop_front();
        return v;
      });
      m.IntroducirNombre("Ana");
      m.Conectarse();
      EXPECT_EQ(m.ss.region, row.region);
      EXPECT_EQ(m.ss.nickname, row.nickname);
      EXPECT_FALSE(m.fullServer());
    });
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 199}, {300, 799}}));
    // Without a saved region, connecting stores index 0, hence max(-1, 0).
    EXPECT_EQ(c.prefs().GetInt("region", 99), std::max(row.savedRegion, 0));
    EXPECT_EQ(c.prefs().GetString("servidor"), row.region);
    EXPECT_TRUE(c.Static(SaveLoad::multijugador));
    // No frame has run since Conectarse, so the Status panel must appear within the call itself.
    EXPECT_EQ(c.Panels(), Panels{"Status"});
    ASSERT_TRUE(RunUntil([&] { return c.Shown("PanelGame"); }));
    EXPECT_EQ(c.room->nickname(), row.nickname);
    // The scripted pick refers to `picks` and `asked`, which end with this iteration, while this
    // client is still stepped during the next one. It has to be removed first.
    c.Do([](MenuMultiplayer& m) { m.SetPick(nullptr); });
  }
}

TEST_F(MenuLobby, ALongNameIsCutSoTheNicknameFitsTheService) {
  LobbyClient& c = Add("a");
  std::string name;
  for (int i = 0; i < 40; ++i) name += "\xC3\xB1";  // 40 two-byte characters
  c.Do([&](MenuMultiplayer& m) {
    // Returning the minimum makes the picks 0 and 300, so the suffix is "300", three bytes long.
    m.SetPick([](int min, int) { return min; });
    m.IntroducirNombre(name);
    m.Conectarse();
  });
  ASSERT_TRUE(RunUntil([&] { return c.Shown("PanelGame"); }));
  // 30 characters (60 bytes) fit with the suffix in the service's 64.
  EXPECT_EQ(c.room->nickname(), name.substr(0, 60) + "300");
  // The cut applies to the nickname alone; the saved name keeps its 40 characters. At 60 + 3 = 63
  // bytes, one more two-byte character would have passed 64.
  EXPECT_EQ(c.Static(SaveLoad::nombre), name);
}

TEST_F(MenuLobby, TheConnectionGoesToTheSavedRegion) {
  LobbyClient& eu = Online("eu", 1);
  Type(eu, "RoomName", "sala");
  // A map choice is needed here: a room created by name without one is left again straight away.
  eu.SetChoices({kMapOther});
  eu.Do([](MenuMultiplayer& m) { m.CreatingGame(); });
  ASSERT_TRUE(RunUntil([&] { return eu.room->InRoom(); }));
  // One filler goes to each region, in this order, so filler(0) is in "us" and filler(1) in "eu".
  // Both ask for the same room name, and finding it shows which region the lobby client really
  // connected to.
  Fill(1, "us");
  Fill(1, "eu");
  filler(0).JoinRoom("sala");
  filler(1).JoinRoom("sala");
  // A refused join leaves no state to wait for, so a fixed time is run before checking that
  // filler(0) stayed out.
  Run(200);
  EXPECT_FALSE(filler(0).InRoom());
  EXPECT_TRUE(filler(1).InRoom());
}

TEST_F(MenuLobby, AConnectionThatFailsAtOnceStaysOnItsFailurePanel) {
  // Region settings that know no "eu": the transport refuses at once.
  engine::net::RegionSettings onlyUs;
  onlyUs.Set("us", {"127.0.0.1", engine::net::kDefaultPort});
  // The saved region 1 stands for "eu", which these settings lack. With a transport of its own the
  // client never touches the in-process service.
  LobbyClient& c =
      Add("a", 1, std::make_unique<engine::net::EnetClientTransport>(std::move(onlyUs)));
  c.Do([](MenuMultiplayer& m) { m.Conectarse(); });
  // Checked without stepping a frame: the failure arrives inside Conectarse, and its panel must
  // not be covered by Status afterwards.
  EXPECT_EQ(c.Panels(), (Panels{"Settings", "ServidorSinServicio"}));
  EXPECT_FALSE(c.room->IsConnected());
}

// ---- the capacity cap ----

TEST_F(MenuLobby, EachRegionAdmitsPlayersBelowItsCapOnTheWholeService) {
  struct Case {
    int region;
    int players;  // on the service with this client
    bool admitted;
  };
  // Each pair sits on either side of a cap: region 1 admits the 14th player and refuses the 15th,
  // region 0 turns at 35 and region 2 at 50. Player counts must rise down the table, because
  // fillers are added and never removed.
  const std::vector<Case> cases{{1, 14, true},  {1, 15, false}, {0, 34, true},
                                {0, 35, false}, {2, 49, true},  {2, 50, false}};
  int filled = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "region " << row.region << ", " << row.players);
    // Adds just the missing fillers, leaving one place for the client under test: 13 for the first
    // row, 14 - 13 = 1 for the second, 33 - 14 = 19 for the third.
    Fill(row.players - 1 - filled);
    filled = row.players - 1;
    LobbyClient& c = Add("p" + std::to_string(row.players), row.region);
    c.Do([](MenuMultiplayer& m) { m.Conectarse(); });
    // Waits for either outcome, so a wrong decision fails on the panels below instead of running
    // into the time limit.
    ASSERT_TRUE(RunUntil([&] { return c.Shown("PanelGame") || c.Shown("Settings"); }));
    if (row.admitted) {
      EXPECT_EQ(c.Panels(), Panels{"PanelGame"});
      EXPECT_EQ(c.room->PlayersOnService(), row.players);
      // An admitted client has to go, or it would be counted in the next row beside the fillers.
      c.Do([](MenuMultiplayer& m) { m.Desconectarse(); });
    } else {
      EXPECT_EQ(c.Panels(), (Panels{"Settings", "ServidorFull"}));
      EXPECT_FALSE(c.room->IsConnected());
    }
    // Gives the service time to notice the departure before the next row counts players.
    Run(100);
  }
}

TEST_F(MenuLobby, AnUnknownRegionCodeIsRefusedAndTheNextConnectionStartsAfresh) {
  for (const char* code : {"", "sa"}) {
    SCOPED_TRACE(code);
    LobbyClient& c = Add(std::string("x") + code);
    // The code is overwritten after Conectarse, which sets it from the saved region; written
    // earlier, it would be lost. The cap is therefore looked up with a code it does not know.
    c.Do([&](MenuMultiplayer& m) {
      m.Conectarse();
      SaveLoad::servidor.get() = code;
    });
    ASSERT_TRUE(RunUntil([&] { return c.Shown("Settings"); }));
    EXPECT_EQ(c.Panels(), (Panels{"Settings", "ServidorFull"}));
    // The flag outlasts the disconnect, as it is what makes the lobby show ServidorFull.
    c.Do([](MenuMultiplayer& m) { EXPECT_TRUE(m.fullServer()); });
    // Connecting again goes through Region, and fullServer no longer holds.
    c.Do([](MenuMultiplayer& m) { m.Conectarse(); });
    ASSERT_TRUE(RunUntil([&] { return c.Shown("PanelGame"); }));
    c.Do([](MenuMultiplayer& m) {
      EXPECT_FALSE(m.fullServer());
      m.Desconectarse();
    });
    // A leftover fullServer would show ServidorFull here too, so Settings alone proves that the
    // refusal was forgotten.
    EXPECT_EQ(c.Panels(), Panels{"Settings"});
  }
}

// ---- disconnects ----

std::optional<DisconnectCause> LastCause(LobbyClient& c) {
  // An optional equals a cause only when it holds one, so a client without a recorded disconnect
  // fails the comparison.
  engine::ContextScope scope(*c.ctx);
  return LobbyReturn::Of(*c.ctx).lastCause();
}

// The expected panels, stated apart from the lobby's own code. Fullness is tested first: with
// `fullServer` set, even DisconnectByClientLogic gives ServidorFull instead of Settings alone.
Panels PanelsFor(DisconnectCause cause, bool fullServer) {
  if (cause == DisconnectCause::MaxCcuReached || fullServer) return {"Settings", "ServidorFull"};
  if (cause == DisconnectCause::DisconnectByServerLogic ||
      cause == DisconnectCause::DisconnectByClientLogic)
    return {"Settings"};
  return {"Settings", "ServidorSinServicio"};
}

TEST_F(MenuLobby, EveryDisconnectCauseLandsOnItsPanel) {
  LobbyClient& c = Add("a");
  for (int value = 0; value < engine::net::kDisconnectCauseCount; ++value) {
    // Values from 0 up to the count must convert to a cause, because the optional is dereferenced
    // unchecked.
    const DisconnectCause cause = *engine::net::CauseFromValue(value);
    SCOPED_TRACE(engine::net::CauseName(cause));
    c.Do([&](MenuMultiplayer& m) {
      // Starts from another panel, so what the previous cause left on screen cannot satisfy the
      // check.
      m.ControlPanel("PanelGame", false);
      m.OnDisconnected(cause);
    });
    EXPECT_EQ(c.Panels(), PanelsFor(cause, false));
    // Not one of kLobbyPanels, so Panels() does not report it and it needs its own check.
    EXPECT_TRUE(c.Shown("SettingsExtra"));
  }
}

TEST_F(MenuLobby, ARealDisconnectLandsOnItsPanel) {
  struct Case {
    const char* name;
    std::function<void(MenuLobby&, LobbyClient&)> cut;
    DisconnectCause cause;
  };
  // The shutdown has to stay last: the rows share one service, and each begins by bringing a new
  // client online.
  const std::vector<Case> cases{
      {"the user leaves",
       [](MenuLobby&, LobbyClient& c) { c.Do([](MenuMultiplayer& m) { m.Desconectarse(); }); },
       DisconnectCause::DisconnectByClientLogic},
      {"the link goes silent",
       [](MenuLobby& t, LobbyClient& c) { t.service().network().SetCut(c.peer, true); },
       DisconnectCause::ClientTimeout},
      {"the server goes away", [](MenuLobby& t, LobbyClient&) { t.service().server().Shutdown(); },
       DisconnectCause::DisconnectByDisconnectMessage},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LobbyClient& c = Online(row.name);
    row.cut(*this, c);
    // The silent link takes longest, as the client has to wait out its 1000 ms timeout.
    ASSERT_TRUE(RunUntil([&] { return !c.room->IsConnected(); }));
    EXPECT_EQ(c.Panels(), PanelsFor(row.cause, false));
    EXPECT_EQ(LastCause(c), row.cause);
  }
}

// A service with a single place. Config is static because it runs as an argument to the base
// constructor, before there is an object to call it on.
class FullService : public MenuLobby {
 protected:
  FullService() : MenuLobby(Config()) {}
  static server::ServerConfig Config() {
    server::ServerConfig config;
    config.maxCcu = 1;
    return config;
  }
};

TEST_F(FullService, TheServicesMaximumOfUsersShowsServiceFull) {
  // Takes the only place, so the refusal comes from the service itself and not from the lobby's
  // cap per region.
  Fill(1);
  LobbyClient& c = Add("late");
  c.Do([](MenuMultiplayer& m) { m.Conectarse(); });
  ASSERT_TRUE(RunUntil([&] { return c.Shown("Settings"); }));
  EXPECT_EQ(c.Panels(), (Panels{"Settings", "ServidorFull"}));
  EXPECT_EQ(LastCause(c), DisconnectCause::MaxCcuReached);
}

// Two clients in a random room on the map (build index 3).
void IntoTheMap(MenuLobby& t, LobbyClient& a, LobbyClient& b) {
  // The first client must be on the map before the second asks, so that a room is there to be
  // joined and both end up in the same one. Both have to be online already.
  a.Do([](MenuMultiplayer& m) { m.RandomGame(); });
  ASSERT_TRUE(t.RunUntil([&] { return a.Scene() == "Map"; }));
  b.Do([](MenuMultiplayer& m) { m.RandomGame(); });
  ASSERT_TRUE(t.RunUntil([&] { return b.Scene() == "Map"; }));
}

TEST_F(MenuLobby, ADisconnectInAMapGoesBackToTheLobbysPanelForItsCause) {
  LobbyClient& a = Online("a");
  LobbyClient& b = Online("b");
  IntoTheMap(*this, a, b);
  service().network().SetCut(a.peer, true);
  ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Load"; }));
  // The way back leads through the loading scene: "Load" is opened with index 0, the menu, as its
  // target.
  EXPECT_EQ(a.save()->SceneToLoadIndex, 0);
  EXPECT_EQ(b.Scene(), "Map");  // the other player plays on

  // The loading scene leads to the menu, whose first tick shows the cause.
  {
    engine::ContextScope scope(*a.ctx);
    engine::SceneManager::Of(*a.ctx).LoadScene(0);
  }
  Frame();
  EXPECT_EQ(a.Panels(), (Panels{"Settings", "ServidorSinServicio"}));
  // Shown once: a later visit to the menu starts clean.
  {
    engine::ContextScope scope(*a.ctx);
    engine::SceneManager::Of(*a.ctx).LoadScene(0);
  }
  Frame();
  EXPECT_EQ(a.Panels(), Panels{"Settings"});

  // The server going away sends the other one back too, with its own cause.
  service().server().Shutdown();
  ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Load"; }));
  EXPECT_EQ(LastCause(b), DisconnectCause::DisconnectByDisconnectMessage);
}

TEST_F(MenuLobby, EveryCauseFromAMapLandsOnItsPanelBackInTheMenu) {
  LobbyClient& c = Add("a");
  for (int value = 0; value < engine::net::kDisconnectCauseCount; ++value) {
    const DisconnectCause cause = *engine::net::CauseFromValue(value);
    SCOPED_TRACE(engine::net::CauseName(cause));
    engine::ContextScope scope(*c.ctx);
    engine::SceneManager& scenes = engine::SceneManager::Of(*c.ctx);
    ASSERT_TRUE(scenes.LoadScene("Map"));
    // Reports the cause directly, so no connection is needed to go through the full set.
    LobbyReturn::Of(*c.ctx).OnDisconnected(cause);
    // The scene changes on the next tick, so a frame is stepped before "Load" is expected.
    Frame();
    ASSERT_EQ(c.Scene(), "Load");
    ASSERT_TRUE(scenes.LoadScene(0));
    Frame();
    EXPECT_EQ(c.Panels(), PanelsFor(cause, false));
  }
}

TEST_F(MenuLobby, ADisconnectOnTheLoadingScreenGoesBackToTheMenu) {
  LobbyClient& a = Online("a");
  {
    engine::ContextScope scope(*a.ctx);
    // Sets up a client on its way to the map, index 3, whose connection drops before it gets
    // there.
    a.save()->SceneToLoadIndex = 3;
    engine::SceneManager::Of(*a.ctx).LoadScene("Load");
  }
  Frame();
  ASSERT_EQ(a.Scene(), "Load");
  // Opened before the cut, so that the message falls within the capture.
  engine::log::Capture log;
  service().network().SetCut(a.peer, true);
  ASSERT_TRUE(RunUntil([&] { return !a.room->IsConnected(); }));
  Frame();
  EXPECT_TRUE(log.Contains("(ClientTimeout); back to the menu"));
  // The scene is already the right one; what changes is its target, from 3 back to 0. Otherwise
  // the client would go on to the map without a connection.
  EXPECT_EQ(a.Scene(), "Load");
  EXPECT_EQ(a.save()->SceneToLoadIndex, 0);
}

// ---- into a room ----

TEST_F(MenuLobby, RandomGamesFillRoomsOfFourAndTheMasterLoadsTheMapOnEveryClient) {
  std::vector<LobbyClient*> clients;
  for (int i = 0; i < 6; ++i) {
    clients.push_back(&Online("p" + std::to_string(i)));
    clients.back()->SetChoices({kMapOther, kSkin, kEnemy});
  }
  for (LobbyClient* c : clients) {
    c->Do([](MenuMultiplayer& m) { m.RandomGame(); });
    EXPECT_EQ(c->Panels(), Panels{"Search"});
    // Each client reaches the map before the next one asks, so the rooms fill in order: clients 0
    // to 3 in the first, 4 and 5 in the second.
    ASSERT_TRUE(RunUntil([&] { return c->Scene() == "Map"; })) << c->ctx->name();
    EXPECT_TRUE(c->Static(SaveLoad::random));
    EXPECT_FALSE(c->Static(SaveLoad::create));
    EXPECT_FALSE(c->Static(SaveLoad::join));
  }
  // Lets the news of later arrivals reach the earlier players before their player lists are
  // compared.
  Run(200);
  EXPECT_EQ(clients[0]->interstitials(), 1);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const engine::net::RoomClient& room = *clients[i]->room;
    EXPECT_EQ(room.Room().name, clients[i < 4 ? 0 : 4]->room->Room().name);
    EXPECT_EQ(room.Players().size(), i < 4 ? 4u : 2u);
    EXPECT_EQ(room.Room().maxPlayers, MenuMultiplayer::kRandomRoomPlayers);
    EXPECT_TRUE(room.Room().visible);
    // The map choice travels as a property with value 2, but a random room loads the default map
    // all the same.
    EXPECT_EQ(room.LoadedLevel(), MenuMultiplayer::kDefaultMap);
    // "G", "R" and the choices that travel as room properties; no "TG".
    std::vector<std::string> keys;
    for (const auto& [key, value] : room.Room().properties) {
      keys.push_back(key);
      EXPECT_TRUE(value.Is<int32_t>()) << key;
    }
    // SKIN is missing because its choice is not of the Hashtable kind; ENE and MAP come from the
    // choices and the other two from the lobby.
    EXPECT_EQ(keys, (std::vector<std::string>{"ENE", "G", "MAP", "R"}));
    EXPECT_EQ(Prop(room, keys::kGameStarted), 0);
    EXPECT_EQ(Prop(room, keys::kMap), 2);
    EXPECT_EQ(Prop(room, keys::kEnemy), 1);
    EXPECT_TRUE(Prop(room, keys::kRandomVariant) == 0 || Prop(room, keys::kRandomVariant) == 1);
  }
}

TEST_F(MenuLobby, TheFirstChoiceOfARoomPropertyWinsAndNamelessChoicesStayOut) {
  LobbyClient& c = Add("a");
  // Two packs share the key MAP, so the later 3 must not replace the 2. The third entry has its
  // own pack name, which lets the log line point at it.
  c.SetChoices({{"maps", "a", TypeData::Hashtable, 2, "MAP"},
                {"maps2", "b", TypeData::Hashtable, 3, "MAP"},
                {"odd", "c", TypeData::Hashtable, 4, ""}});
  engine::PropertyTable props;
  engine::log::Capture log;
  c.Do([&](MenuMultiplayer& m) { m.GetDataFromCustomize(props); });
  EXPECT_EQ(props, (engine::PropertyTable{{"MAP", int32_t{2}}}));
  EXPECT_TRUE(log.Contains("pack \"odd\""));
}

TEST_F(MenuLobby, ARoomCreatedByNameLoadsItsMapOnEveryoneAndRefusesWhatItShould) {
  LobbyClient& a = Online("a");
  a.SetChoices({kMapOther});
  Type(a, "RoomName", "sala");
  // Two places, which the creator and the first joiner will fill; the "full" case below relies on
  // that.
  Choose(a, "MaxPlayers", 0);  // "2"
  Choose(a, "Partida", 1);     // hidden
  a.Do([](MenuMultiplayer& m) { m.CreatingGame(); });
  // Unlike a random game, a room created by name loads the chosen map: 2 is "Other".
  ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Other"; }));
  EXPECT_TRUE(a.Static(SaveLoad::create));
  const engine::net::RoomState& room = a.room->Room();
  EXPECT_EQ(room.maxPlayers, 2);
  EXPECT_FALSE(room.visible);
  EXPECT_EQ(Prop(*a.room, keys::kCreatedByName), 1);
  EXPECT_EQ(Prop(*a.room, keys::kMap), 2);

  // A hidden room is joined by its name; the joiner follows the master's level.
  LobbyClient& b = Online("b");
  Type(b, "RoomNameJoin", "sala");
  b.Do([](MenuMultiplayer& m) { m.JoinGame(); });
  ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Other"; }));
  EXPECT_TRUE(b.Static(SaveLoad::join));

  struct Failure {
    const char* name;
    const char* room;
    bool create;
  };
  // The creator and the joiner are still in "sala", so it is both full for a third player and
  // taken as a name; "nada" was never created.
  for (const Failure& row : {Failure{"full", "sala", false}, Failure{"missing", "nada", false},
                             Failure{"name taken", "sala", true}}) {
    SCOPED_TRACE(row.name);
    LobbyClient& c = Online(std::string("c") + row.name);
    const std::string field = row.create ? "RoomName" : "RoomNameJoin";
    Type(c, field, row.room);
    // The waiting message is put up by hand, so that its disappearance can be credited to the
    // failure handler.
    c.Set(row.create ? "MsmCreando" : "msmJoin", true);
    c.Do([&](MenuMultiplayer& m) { row.create ? m.CreatingGame() : m.JoinGame(); });
    const std::string errorObject = row.create ? "error" : "errorJoin";
    ASSERT_TRUE(RunUntil([&] { return c.Shown(errorObject); }));
    EXPECT_FALSE(c.Shown(row.create ? "MsmCreando" : "msmJoin"));
    EXPECT_TRUE(c.Shown(row.create ? "botonAtras" : "botonAtrasJoin"));
    // The button follows the field's text again.
    EXPECT_TRUE(c.Shown(row.create ? "botonCrear" : "botonUnirse"));
    EXPECT_FALSE(c.room->InRoom());
    EXPECT_EQ(c.Scene(), "Menu");
  }
}

TEST_F(MenuLobby, APlayerLimitThatIsNotANumberMeansNoLimit) {
  // Pairs an option's position with the limit expected of the room: the first two options are
  // numbers, and the other three must give 0.
  const std::vector<std::pair<int, int>> table{{0, 2}, {1, 6}, {2, 0}, {3, 0}, {4, 0}};
  for (const auto& [option, limit] : table) {
    SCOPED_TRACE(option);
    LobbyClient& c = Online("o" + std::to_string(option));
    c.SetChoices({kMapOther});
    Type(c, "RoomName", "room" + std::to_string(option));
    Choose(c, "MaxPlayers", option);
    c.Do([](MenuMultiplayer& m) { m.CreatingGame(); });
    ASSERT_TRUE(RunUntil([&] { return c.room->InRoom(); }));
    EXPECT_EQ(c.room->Room().maxPlayers, limit);
    // "Partida" was left untouched here, so this also checks that a room is visible by default.
    EXPECT_TRUE(c.room->Room().visible);
  }
}

TEST_F(MenuLobby, ARoomCreatedByNameWithoutAMapIsLeftAndTheCreateFormShowsItsError) {
  // The first row has no MAP at all. The second asks for 9, while the build list ends at 3.
  const std::vector<std::pair<const char*, std::vector<CustomizeObjs>>> table{
      {"no map choice", {kEnemy}},
      {"a map outside the build list", {{"maps", "far", TypeData::Hashtable, 9, "MAP"}}}};
  for (const auto& [name, choices] : table) {
    SCOPED_TRACE(name);
    LobbyClient& c = Online(name);
    c.SetChoices(choices);
    Type(c, "RoomName", "sala");
    c.Do([](MenuMultiplayer& m) { m.CreateGame(); });
    // Shown by hand, so that the error path has a message to hide.
    c.Set("MsmCreando", true);
    engine::log::Capture log;
    c.Do([](MenuMultiplayer& m) { m.CreatingGame(); });
    ASSERT_TRUE(RunUntil([&] { return c.Shown("error"); }));
    Run(300);  // back in the lobby: the form stays
    EXPECT_TRUE(log.Contains("no podemos cargar mapa"));
    EXPECT_FALSE(c.room->InRoom());
    EXPECT_TRUE(c.room->InLobby());
    EXPECT_EQ(c.Panels(), Panels{"CreateGame"});
    EXPECT_FALSE(c.Shown("MsmCreando"));
    EXPECT_TRUE(c.Shown("botonAtras"));
    EXPECT_EQ(c.Scene(), "Menu");
    // The abandoned room must be gone; the next row also relies on this, as it creates "sala"
    // again.
    EXPECT_EQ(c.room->RoomCount(), 0);
  }
}

TEST_F(MenuLobby, AFailedRandomGameGoesBackToTheLobbyPanel) {
  LobbyClient& a = Online("a");
  // The room client refuses outside the master server: the request never leaves.
  a.Do([](MenuMultiplayer& m) { m.Desconectarse(); });
  a.Do([](MenuMultiplayer& m) { m.RandomGame(); });
  EXPECT_EQ(a.Panels(), Panels{"PanelGame"});
  // And when the service refuses it.
  LobbyClient& b = Online("b");
  // Both calls share one Do with no frame between them, so the service's real answer cannot arrive
  // before the simulated refusal.
  b.Do([](MenuMultiplayer& m) {
    m.RandomGame();
    m.OnJoinRandomFailed(5, "no room");
  });
  EXPECT_EQ(b.Panels(), Panels{"PanelGame"});
  EXPECT_FALSE(b.room->InLobby());
}

TEST_F(MenuLobby, AClientThatIsNotTheMasterFollowsAndLeavingGoesBackToTheLobbyPanel) {
  LobbyClient& a = Online("a");
  LobbyClient& b = Online("b");
  Type(a, "RoomNameJoin", "r");
  // The failed attempt serves a purpose: it leaves the lobby marked as joining by name. The room
  // is then created through the room client, not the form, so the client enters as master with
  // that mark still set.
  a.Do([](MenuMultiplayer& m) { m.JoinGame(); });  // no such room yet
  ASSERT_TRUE(RunUntil([&] { return a.Shown("errorJoin"); }));
  a.room->CreateRoom("r", {});
  ASSERT_TRUE(RunUntil([&] { return a.room->InRoom(); }));
  // The master entered a room joined by name: it loads the map right away.
  ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map"; }));
  // Opened after the master has entered, so the message can only come from what follows.
  engine::log::Capture log;
  Type(b, "RoomNameJoin", "r");
  b.Do([](MenuMultiplayer& m) { m.JoinGame(); });
  ASSERT_TRUE(RunUntil([&] { return b.room->InRoom(); }));
  EXPECT_TRUE(log.Contains("no soy master client"));
  // It loads nothing itself; it follows the room's level.
  ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Map"; }));

  LobbyClient& c = Online("c");
  c.room->JoinRoom("r");
  {
    engine::ContextScope scope(*c.ctx);
    // Switched off before a frame is stepped, while the join is still on its way; otherwise this
    // client would follow the room to the map and have no lobby to check.
    c.room->SetAutomaticallySyncScene(false);  // stays in the menu to leave from there
  }
  ASSERT_TRUE(RunUntil([&] { return c.room->InRoom(); }));
  EXPECT_EQ(c.Scene(), "Menu");
  c.Do([](MenuMultiplayer& m) { m.ControlPanel("Search", false); });
  c.room->LeaveRoom();
  // The panel must change within LeaveRoom, before the client is back in the lobby, and then stay
  // as it is once the client gets there.
  EXPECT_EQ(c.Panels(), Panels{"PanelGame"});
  ASSERT_TRUE(RunUntil([&] { return c.room->InLobby(); }));
  EXPECT_EQ(c.Panels(), Panels{"PanelGame"});
}

// ---- the lobby screen ----

TEST_F(MenuLobby, PanelSwitchingShowsTheLastMatchAndHidesTheRestUnlessOnlyActive) {
  LobbyClient& c = Add("a");
  engine::ContextScope scope(*c.ctx);
  engine::World& world = c.ctx->world();
  auto obj = [&](const char* name) {
    return engine::Ref<engine::Object>(world.CreateObject(name));
  };
  auto a1 = obj("a1"), a1sub = obj("a1sub"), a2 = obj("a2"), bsub = obj("bsub"), cobj = obj("c");
  MenuMultiplayer* m = c.menu();
  // The empty references are deliberate: the first "A" has one among its extra objects and "B" has
  // no main object, so the switch must cope with both. Two panels are called "A" to test repeated
  // ids.
  m->paneles = {{"A", a1, {a1sub, {}}}, {"B", {}, {bsub}}, {"A", a2, {}}, {"C", cobj, {}}};
  auto shown = [&] {
    std::string s;
    // One digit per object, in the same order as the restore loop below; changing one order
    // without the other would scramble the table.
    for (const auto& o : {a1, a1sub, bsub, a2, cobj}) s += o->activeSelf() ? '1' : '0';
    return s;
  };
  struct Case {
    const char* id;
    bool onlyActive;
    const char* before;
    const char* after;  // a1 a1sub bsub a2 c
  };
  // In the first row "A" from 11111 gives 11010: bsub and c are hidden, a2 is shown, and a1 with
  // its extra object stay on. "Z" matches nothing, so it hides everything, or changes nothing when
  // onlyActive is set.
  const std::vector<Case> cases{
      // The first "A" is neither hidden nor shown: only the last match is.
      {"A", false, "11111", "11010"}, {"A", false, "00000", "00010"}, {"C", true, "00000", "00001"},
      {"B", true, "10001", "10101"},  {"Z", false, "11111", "00000"}, {"Z", true, "10101", "10101"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << row.id << " " << row.onlyActive << " " << row.before);
    int i = 0;
    for (const auto& o : {a1, a1sub, bsub, a2, cobj}) o->SetActive(row.before[i++] == '1');
    m->ControlPanel(row.id, row.onlyActive);
    EXPECT_EQ(shown(), row.after);
  }
}

TEST_F(MenuLobby, PlayButtonsNeedACharacterAndOnlineANameOfThreeCharacters) {
  LobbyClient& c = Add("a");
  Jugador knight;
  knight.idName = "Knight";
  struct Case {
    const char* name;
    bool online;
    const Jugador* chosen;
    bool shown;
  };
  // The order of the rows matters, as the chosen character carries over: the first has none, the
  // second picks the knight, and later null choices keep it. Length is counted in characters: "Ñu"
  // is three bytes in UTF-8 but two characters, so it is too short online, while offline "A" is
  // enough.
  const std::vector<Case> cases{
      {"Ana", false, nullptr, false},                                // no character yet
      {"A", false, &knight, true},    {"Ab", true, nullptr, false},  // the knight is kept
      {"Abc", true, nullptr, true},   {"Ñu", true, nullptr, false}, {"Ñuñ", true, nullptr, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    {
      engine::ContextScope scope(*c.ctx);
      SaveLoad::multijugador.get() = row.online;
    }
    Type(c, "PlayerName", row.name);
    c.Do([&](MenuMultiplayer& m) { m.CheckPlayButton(row.chosen); });
    EXPECT_EQ(c.Shown("playButton1"), row.shown);
    EXPECT_EQ(c.Shown("playButton2"), row.shown);
  }
}

TEST_F(MenuLobby, NamesOfThreeCharactersAreSavedAndShowTheButtons) {
  LobbyClient& c = Add("a");
  const std::vector<std::pair<std::string, bool>> table{
      {"Ab", false}, {"Ñu", false}, {"Abc", true}, {"Ñuñ", true}};
  for (const auto& [name, longEnough] : table) {
    SCOPED_TRACE(name);
    // Removes what an earlier row saved, so that the key's presence depends on this name alone.
    c.prefs().DeleteKey("nombre");
    c.Do([&](MenuMultiplayer& m) {
      m.IntroducirNombre(name);
      m.RoomName(name);
      m.RoonNameJoin(name);
    });
    EXPECT_EQ(c.prefs().HasKey("nombre"), longEnough);
    // A short name is still held in memory; just the saved preference is withheld.
    EXPECT_EQ(c.Static(SaveLoad::nombre), name);
    EXPECT_EQ(c.Shown("botonCrear"), longEnough);
    EXPECT_EQ(c.Shown("botonUnirse"), longEnough);
  }
}

TEST_F(MenuLobby, EveryOtherJoinPressShowsAnInterstitial) {
  LobbyClient& c = Add("a");
  std::vector<int> shown;
  for (int press = 0; press < 5; ++press) {
    c.Do([](MenuMultiplayer& m) { m.ClickButtonJoinGame(); });
    shown.push_back(c.interstitials());
  }
  // The count rises on the first, third and fifth press, so the very first one already shows an
  // advertisement.
  EXPECT_EQ(shown, (std::vector<int>{1, 1, 2, 2, 3}));
}

TEST_F(MenuLobby, TheWayIntoARoomIsOneFlagCopiedToTheSettingsEachFrame) {
  LobbyClient& c = Add("a");
  struct Case {
    const char* name;
    void (MenuMultiplayer::*enter)();
    bool random, create, join;
  };
  // The last row returns to the first way in, which checks that the join flag of the row before is
  // cleared. The client is not connected: the flags must follow the button even if the request
  // cannot be sent.
  const std::vector<Case> cases{{"random", &MenuMultiplayer::RandomGame, true, false, false},
                                {"create", &MenuMultiplayer::CreatingGame, false, true, false},
                                {"join", &MenuMultiplayer::JoinGame, false, false, true},
                                {"random again", &MenuMultiplayer::RandomGame, true, false, false}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    c.Do([&](MenuMultiplayer& m) {
      (m.*row.enter)();
      // The lobby's own flags change within the call; the copies in SaveLoad are checked only
      // after a frame has been stepped.
      EXPECT_EQ(m.random(), row.random);
      EXPECT_EQ(m.creandoSala(), row.create);
      EXPECT_EQ(m.join(), row.join);
    });
    Frame();
    EXPECT_EQ(c.Static(SaveLoad::random), row.random);
    EXPECT_EQ(c.Static(SaveLoad::create), row.create);
    EXPECT_EQ(c.Static(SaveLoad::join), row.join);
  }
}

TEST_F(MenuLobby, BackToThePanelLeavesTheLobbyAndTheDebugKeysLogTheCounts) {
  LobbyClient& c = Online("a");
  Fill(2);
  engine::ScriptedInput* keys = nullptr;
  {
    engine::ContextScope scope(*c.ctx);
    keys = &engine::Input::Of(*c.ctx).UseScripted();
  }
  engine::log::Capture log;
  keys->TapKey("p");
  Run(100);
  // The two fillers and this client make 3.
  EXPECT_TRUE(log.Contains("players 3"));
  keys->TapKey("r");
  Frame();
  // Nobody has created a room, so the count is 0.
  EXPECT_TRUE(log.Contains("rooms 0"));
  c.Do([](MenuMultiplayer& m) {
    // Puts another panel up first, so that finding PanelGame afterwards proves that BackToPanel
    // switched to it.
    m.ControlPanel("Search", false);
    m.BackToPanel();
  });
  EXPECT_FALSE(c.room->InLobby());
  EXPECT_EQ(c.Panels(), Panels{"PanelGame"});
}

TEST_F(MenuLobby, InternetFollowsTheDevicesReachability) {
  LobbyClient& c = Add("a");
  // Held for the whole test because Internet is called on the menu directly and not through Do.
  engine::ContextScope scope(*c.ctx);
  auto& reach = engine::Platform::Of(*c.ctx).SetReachability(
      std::make_unique<engine::ScriptedReachability>());
  for (auto [state, online] : {std::pair{engine::NetworkReachability::NotReachable, false},
                               std::pair{engine::NetworkReachability::ViaCarrier, true},
                               std::pair{engine::NetworkReachability::ViaLocalArea, true}}) {
    // The platform owns the scripted source; `reach` refers to it, so its state can change between
    // calls. Mobile data counts as online just as a local network does.
    reach.Set(state);
    EXPECT_EQ(c.menu()->Internet(), online);
  }
}

}  // namespace
}  // namespace cumbre::test
