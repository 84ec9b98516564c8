// The game manager online: the start-up of a map scene on two and three clients, the list of
// characters, the room's capacity around the start, the forwarded room callbacks and the
// delayed re-broadcast of what every player holds.
#include <gtest/gtest.h>

#include "frame/PropertyKeys.h"
#include "tests/frame/OnlineGame.h"

namespace cumbre::test {
namespace {

using engine::net::Player;
using engine::net::RoomOptions;

// The tests read the two properties back through the game manager: "G" arrives in startGame and
// "R" in randomIndex. "G" begins at 0, which stands for a game that has not started.
RoomOptions Options(int maxPlayers, int random = 1) {
  RoomOptions options;
  options.maxPlayers = maxPlayers;
  options.properties = {{"G", 0}, {"R", random}};
  return options;
}

// The nickname of the owner of each entry of a client's character list.
std::vector<std::string> Owners(const GameClient& c) {
  // Several clients live side by side in one test, so the client's own context is made current
  // while its views are queried.
  engine::ContextScope scope(*c.ctx);
  std::vector<std::string> owners;
  for (const auto& view : c.game()->jugadores) {
    // An empty reference or a view without an owner still yields an entry, so a stale item shows
    // up as "?" and does not silently shorten the list.
    owners.push_back(view && view->ownerPlayer() ? view->ownerPlayer()->nickname : "?");
  }
  return owners;
}

// A free point gives an empty string, so an entry's position in the result is also the position of
// its point.
std::vector<std::string> PointOwners(const GameClient& c) {
  std::vector<std::string> owners;
  for (const Points& p : c.game()->cr->points) owners.push_back(p.owner);
  return owners;
}

TEST(OnlineStartUp, TwoClientsSpawnAtTheirOwnStartPoints) {
  OnlineGame net;
  GameClient& a = net.Join("Ana123", Options(4));
  GameClient& b = net.Join("Bruno456");
  net.LoadMap(a);

  for (GameClient* c : {&a, &b}) {
    ManageGame& game = *c->game();
    SCOPED_TRACE(c->nickname());
    EXPECT_TRUE(game.IsMultiplayer);
    EXPECT_EQ(game.playerName, c->nickname());
    EXPECT_EQ(game.startGame, 0);
    EXPECT_EQ(game.randomIndex, 1);
    // Three points for two players: the third stays free, and both clients must hold the same
    // assignment.
    EXPECT_EQ(PointOwners(*c), (std::vector<std::string>{"Ana123", "Bruno456", ""}));
    ASSERT_TRUE(game.jugador);
    EXPECT_TRUE(game.jugador->GetComponent<engine::net::NetworkView>()->isMine());
    EXPECT_EQ(game.dataMultiplayerMine.get(), game.jugador->GetComponent<DataMultiplayer>());
    // One count per arriving character: 1 for the client's own, then 2 when the other player's
    // copy joins.
    EXPECT_EQ(c->counts(), (std::vector<int>{1, 2}));
    // Online, no interstitial at the start.
    EXPECT_EQ(c->ads->interstitialsShown, 0);
  }
  EXPECT_EQ(a.game()->ourPointId, 1);
  EXPECT_EQ(b.game()->ourPointId, 2);
  // Each client's copy of each character stands at its owner's start place, facing its way.
  for (GameClient* c : {&a, &b}) {
    engine::ContextScope scope(*c->ctx);
    // The start places lie at x = 10 × point id, so point 1 gives 10 and point 2 gives 20.
    EXPECT_EQ(c->game()->GetPlayerByName("Ana123")->position(), engine::Vec3(10, 0, 0));
    EXPECT_NEAR(c->game()->GetPlayerByName("Ana123")->eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(c->game()->GetPlayerByName("Bruno456")->position(), engine::Vec3(20, 0, 0));
    EXPECT_EQ(c->game()->GetPlayerByName("Nobody"), nullptr);
    // The beginning of a nickname is not enough; the look-up needs the whole name.
    EXPECT_EQ(c->game()->GetPlayerByName("Ana"), nullptr);
  }
  // In order of arrival: each client's own character first.
  EXPECT_EQ(Owners(a), (std::vector<std::string>{"Ana123", "Bruno456"}));
  EXPECT_EQ(Owners(b), (std::vector<std::string>{"Bruno456", "Ana123"}));
}

TEST(OnlineStartUp, ThreeClientsAgreeOnThePointsInPlayerListOrder) {
  OnlineGame net;
  // "R" is 0 here and 1 in the test above, so randomIndex has to follow the room's value in both
  // cases.
  GameClient& a = net.Join("Ana123", Options(4, 0));
  GameClient& b = net.Join("Bruno456");
  GameClient& c = net.Join("Caro789");
  net.LoadMap(a);

  const std::vector<std::string> order{"Ana123", "Bruno456", "Caro789"};
  int expectedId = 1;
  // The clients are visited in the order they joined, so the expected id rises with each one:
  // Caro789 comes third, gets point 3 and stands at x = 30.
  for (GameClient* x : {&a, &b, &c}) {
    SCOPED_TRACE(x->nickname());
    ManageGame& game = *x->game();
    EXPECT_EQ(PointOwners(*x), order);
    EXPECT_EQ(game.ourPointId, expectedId);
    EXPECT_EQ(game.jugador->transform().position(), engine::Vec3(10.0f * expectedId, 0, 0));
    EXPECT_EQ(game.randomIndex, 0);
    EXPECT_EQ(game.CantidadDeJugadores(), 3);
    EXPECT_EQ(x->counts(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Owners(*x)[0], x->nickname());
    ++expectedId;
  }
}

// "G" and "R" are whatever the room's creator wrote: numbers no int can hold read as unset.
TEST(OnlineStartUp, RoomValuesPastTheIntRangeReadAsUnset) {
  OnlineGame net;
  RoomOptions options;
  options.maxPlayers = 4;
  // Converting a float outside the range of int is undefined behaviour in C++, so the manager has
  // to check the range before it converts. The room keeps the raw number, as the check on "G"
  // below shows; only the fields read from it fall back to 0.
  options.properties = {{"G", 1e30f}, {"R", -1e30f}};
  GameClient& a = net.Join("Ana123", options);
  GameClient& b = net.Join("Bruno456");
  net.LoadMap(a);
  for (GameClient* c : {&a, &b}) {
    SCOPED_TRACE(c->nickname());
    EXPECT_EQ(c->room->Room().properties.at("G"), engine::Value(1e30f));
    EXPECT_EQ(c->game()->startGame, 0);
    EXPECT_EQ(c->game()->randomIndex, 0);
  }
}

TEST(OnlineStartUp, ALateJoinerStartsAStartedGameAndSeesWhatEveryoneHolds) {
  OnlineGame net;
  GameClient& a = net.Join("Ana123", Options(4));
  net.LoadMap(a);
  // The weapon and the start are both set before Bruno456 joins, so he has to pick them up from
  // the state of the room and its players, not from a change he witnesses.
  a.room->SetLocalPlayerProperties({{std::string(keys::kWeapon), 3}});
  a.game()->UpdateCustomProperties(std::string(keys::kGameStarted), 1);
  net.Run(200);
  EXPECT_EQ(a.room->Room().properties.at("G"), engine::Value(1));

  GameClient& b = net.Join("Bruno456");
  b.room->SetLocalPlayerProperties({{std::string(keys::kWeapon), 5}});
  ASSERT_TRUE(net.RunUntil([&] { return net.EveryoneSeesEveryone(); }));
  EXPECT_EQ(b.game()->startGame, 1);
  EXPECT_EQ(Owners(b), (std::vector<std::string>{"Bruno456", "Ana123"}));

  std::vector<std::string> heard;
  {
    engine::ContextScope scope(*b.ctx);
    // Each line holds the nickname, the weapon and the size of the table. The closing 1 shows that
    // the re-broadcast hands over a single property per player.
    b.hub()->UpdatePlayerProperties.AddListener(
        [&](const Player& p, const engine::PropertyTable& t) {
          heard.push_back(p.nickname + " " + engine::Value(t.at("Weapon")).ToString() + " " +
                          std::to_string(t.size()));
        });
  }
  heard.clear();
  net.Run(1200);
  EXPECT_EQ(heard, (std::vector<std::string>{"Ana123 3 1", "Bruno456 5 1"}));
  // Not created by name: the re-broadcast asks for an interstitial.
  EXPECT_EQ(b.ads->interstitialsShown, 1);
}

TEST(OnlineStartUp, ARoomCreatedByNameShowsNoInterstitialAfterTheRebroadcast) {
  OnlineGame net;
  GameClient& a = net.Join("Ana123", Options(4));
  {
    engine::ContextScope scope(*a.ctx);
    // Set in this client's own context and before the map loads. The flag is what separates this
    // test from the one above, where the same wait ends with one interstitial.
    SaveLoad::create.get() = true;
  }
  net.LoadMap(a);
  net.Run(1200);
  EXPECT_EQ(a.ads->interstitialsShown, 0);
}

// ---- room capacity ----

TEST(OnlineRoom, ClosesWhenFullAndReopensOnlyBeforeTheStart) {
  OnlineGame net;
  // With a maximum of 2 the room is full once Bruno456 joins. When he leaves, one of two places is
  // taken and the room opens again, because startGame is still 0.
  GameClient& a = net.Join("Ana123", Options(2));
  net.LoadMap(a);
  GameClient& b = net.Join("Bruno456");
  net.Run(300);
  EXPECT_FALSE(a.room->Room().open);
  EXPECT_FALSE(b.room->Room().open);

  net.Leave(b);
  EXPECT_TRUE(a.room->Room().open);

  // The game starts (the race status sets startGame and "G"); a leaver then keeps it closed.
  GameClient& c = net.Join("Caro789");
  net.Run(300);
  EXPECT_FALSE(a.room->Room().open);
  // From here on the same departure, from two players to one, must no longer reopen the room.
  a.game()->startGame = 1;
  a.game()->UpdateCustomProperties("G", 1);
  net.Leave(c);
  EXPECT_FALSE(a.room->Room().open);
  // An explicit request to open is refused as well once the game has started.
  a.game()->RoomStatus(false);
  net.Run(100);
  EXPECT_FALSE(a.room->Room().open);
}

TEST(OnlineRoom, AMaximumOfZeroNeverCloses) {
  OnlineGame net;
  // A maximum of 0 means no limit. A plain comparison of the player count with the maximum would
  // call this room full from the first player on.
  GameClient& a = net.Join("Ana123", Options(0));
  net.LoadMap(a);
  net.Join("Bruno456");
  net.Join("Caro789");
  net.Run(300);
  EXPECT_TRUE(a.room->Room().open);
}

TEST(OnlineRoom, OnlyTheMasterClientWritesAndClosesThroughTheManager) {
  OnlineGame net;
  GameClient& a = net.Join("Ana123", Options(4));
  GameClient& b = net.Join("Bruno456");
  net.LoadMap(a);
  // Ana123 joined first and is the master client, so both calls from Bruno456 must leave the room
  // as it was. The same RoomStatus call from her then takes effect and is checked on his copy of
  // the room.
  b.game()->UpdateCustomProperties("G", 1);
  b.game()->RoomStatus(true);
  net.Run(200);
  EXPECT_EQ(a.room->Room().properties.at("G"), engine::Value(0));
  EXPECT_TRUE(a.room->Room().open);
  a.game()->RoomStatus(true);
  net.Run(200);
  EXPECT_FALSE(b.room->Room().open);
}

// ---- departures and forwarded callbacks ----

TEST(OnlineRoom, ALeaverLeavesTheListAndTheOthersGetNewPointsBeforeTheStart) {
  OnlineGame net;
  GameClient& a = net.Join("Ana123", Options(4));
  GameClient& b = net.Join("Bruno456");
  GameClient& c = net.Join("Caro789");
  net.LoadMap(a);
  std::vector<std::string> heard;
  {
    // Listens on Caro789's client because she is the one who stays to the end and sees both
    // departures.
    engine::ContextScope scope(*c.ctx);
    ManageEvent* hub = c.hub();
    hub->PlayerLeftRoom.AddListener(
        [&](const Player& p) { heard.push_back("left " + p.nickname); });
    hub->SwitchMasterClient.AddListener(
        [&](const Player& p) { heard.push_back("master " + p.nickname); });
    hub->RoomPropertiesUpdate.AddListener([&](const engine::PropertyTable& t) {
      for (const auto& [k, v] : t) heard.push_back("room " + k + "=" + v.ToString());
    });
  }

  net.Leave(b);
  for (GameClient* x : {&a, &c}) {
    SCOPED_TRACE(x->nickname());
    EXPECT_EQ(x->game()->CantidadDeJugadores(), 2);
    EXPECT_EQ(x->counts().back(), 2);
    engine::ContextScope scope(*x->ctx);
    EXPECT_EQ(x->game()->GetPlayerByName("Bruno456"), nullptr);
    EXPECT_NE(x->game()->GetPlayerByName("Caro789"), nullptr);
    // The points are dealt out again from the remaining players in list order, so Caro789 moves up
    // from point 3 to point 2 and the third becomes free.
    EXPECT_EQ(PointOwners(*x), (std::vector<std::string>{"Ana123", "Caro789", ""}));
  }
  EXPECT_EQ(c.game()->ourPointId, 2);

  // The master client leaves this time. Caro789 must hear of the new master before she hears of
  // the departure, and the list of heard events fixes that order.
  net.Leave(a);
  a.game()->UpdateCustomProperties("G", 1);  // no longer in the room: nothing
  c.game()->UpdateCustomProperties("G", 1);  // the new master writes
  net.Run(200);
  // A single "room G=1" appears although two clients called for the write, so the call from
  // Ana123, who had already left, had no effect.
  EXPECT_EQ(heard, (std::vector<std::string>{"left Bruno456", "master Caro789", "left Ana123",
                                             "room G=1"}));
  EXPECT_EQ(Owners(c), std::vector<std::string>{"Caro789"});
}

TEST(OnlineRoom, AVanishedCharacterIsPrunedWhenAnotherPlayerLeaves) {
  OnlineGame net;
  GameClient& a = net.Join("Ana123", Options(4));
  GameClient& b = net.Join("Bruno456");
  GameClient& c = net.Join("Caro789");
  net.LoadMap(a);
  {
    engine::ContextScope scope(*a.ctx);
    // Destroys Bruno456's character in Ana123's world only. He is still in the room, and his own
    // client keeps its list intact.
    a.ctx->world().Destroy(&a.game()->GetPlayerByName("Bruno456")->object());
  }
  net.Run(50);
  // A vanished entry still counts until a departure walks the list.
  EXPECT_EQ(a.game()->CantidadDeJugadores(), 3);
  // The departure of Caro789 removes her entry and the dead one in the same pass, so Ana123's
  // count drops from 3 straight to 1. On Bruno456's client only Caro789 goes.
  net.Leave(c);
  EXPECT_EQ(Owners(a), std::vector<std::string>{"Ana123"});
  EXPECT_EQ(a.counts().back(), 1);
  EXPECT_EQ(Owners(b), (std::vector<std::string>{"Bruno456", "Ana123"}));
}

TEST(OnlineRoom, AfterTheStartALeaversPointStaysAssigned) {
  OnlineGame net;
  GameClient& a = net.Join("Ana123", Options(4));
  GameClient& b = net.Join("Bruno456");
  GameClient& c = net.Join("Caro789");
  net.LoadMap(a);
  // Sets the local field on each client without writing "G", so the room property plays no part in
  // what follows.
  for (GameClient* x : {&a, &b, &c}) x->game()->startGame = 1;
  net.Leave(b);
  // Dealing the points out again would move Caro789 to point 2 in the middle of a running game.
  // The leaver's name therefore stays on his point, while the count of characters does fall to 2.
  EXPECT_EQ(PointOwners(c), (std::vector<std::string>{"Ana123", "Bruno456", "Caro789"}));
  EXPECT_EQ(c.game()->ourPointId, 3);
  EXPECT_EQ(c.game()->CantidadDeJugadores(), 2);
}

TEST(OnlineRoom, PlayerPropertyChangesReachTheHubWithTheChangedKeys) {
  OnlineGame net;
  GameClient& a = net.Join("Ana123", Options(4));
  GameClient& b = net.Join("Bruno456");
  net.LoadMap(a);
  std::vector<std::string> heard;
  {
    engine::ContextScope scope(*a.ctx);
    a.hub()->UpdatePlayerProperties.AddListener(
        [&](const Player& p, const engine::PropertyTable& t) {
          // Flattens each table into separate lines, so the result does not depend on whether the
          // two keys arrive in one update or in two.
          for (const auto& [k, v] : t) heard.push_back(p.nickname + " " + k + "=" + v.ToString());
        });
  }
  b.room->SetLocalPlayerProperties({{"Status", 1}, {"Time", 93}});
  net.Run(200);
  EXPECT_EQ(heard, (std::vector<std::string>{"Bruno456 Status=1", "Bruno456 Time=93"}));
}

}  // namespace
}  // namespace cumbre::test
