// Networked objects in each client's world: instantiation on every client, late joiners, a
// leaver's objects, and the room's levels through the scene manager.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/net/NetClients.h"
#include "tests/support/RoughLink.h"

namespace cumbre::test {
namespace {

// Runs several clients against one in-process room and compares what each world holds afterwards.
// A test seats its clients in a set order, which fixes the actor numbers it expects, acts on one
// of them, then runs frames so the server can carry the result to the others. Evidence comes from
// the views and avatars looked up by id on each client, and from the per-context log that avatars
// write in their hooks. The level tests also give clients a build list and compare active scenes.
TEST(Instantiation, BuildsTheTemplateOnEveryClientWithItsOwnerBeforeAnyHookRuns) {
  NetClients net;
  NetClient& a = net.Seat("a");
  NetClient& b = net.Seat("b");
  NetClient& c = net.Seat("c");
  int32_t viewId = 0;
  {
    // Instantiate needs a's context current. Spawn does the same, but it passes no group or data,
    // so the call is spelled out here.
    ContextScope scope(a.ctx);
    Object* copy = a.objects->Instantiate("Avatar", {1, 2, 3}, FromEuler({0, 90, 0}), 4,
                                          {Value(7), Value("red")});
    ASSERT_NE(copy, nullptr);
    viewId = copy->GetComponent<NetworkView>()->viewId();
  }
  // a is actor 1 and this is its first object, hence 1001. In the leaving test the first object of
  // b, actor 2, is 2001.
  EXPECT_EQ(viewId, 1001);
  net.Run(200);
  for (NetClient* client : {&a, &b, &c}) {
    SCOPED_TRACE(client->ctx.name());
    NetworkView* view = client->View(viewId);
    ASSERT_NE(view, nullptr);
    // Owner, controller and creator are the same on each client; isMine is the one value that
    // depends on who asks.
    EXPECT_EQ(view->owner(), 1);
    EXPECT_EQ(view->controller(), 1);
    EXPECT_EQ(view->creator(), 1);
    EXPECT_EQ(view->ownerPlayer()->nickname, "a");
    EXPECT_EQ(view->isMine(), client == &a);
    EXPECT_EQ(view->group(), 4);
    EXPECT_EQ(view->instantiationData(), (ValueList{Value(7), Value("red")}));
    EXPECT_NEAR(view->transform().position().y, 2, 1e-5);
    EXPECT_NEAR(view->transform().eulerAngles().y, 90, 1e-3);
    // The avatar's creation hook already saw the view's id and owner.
    EXPECT_EQ(client->Lines("create"),
              (std::vector<std::string>{fmt::format("create Avatar 1001 mine={}", client == &a)}));
  }
}

TEST(Instantiation, ATemplateWithoutAViewGetsOneAndAnUnknownTemplateIsNamed) {
  NetClients net;
  NetClient& a = net.Seat("a");
  NetClient& b = net.Seat("b");
  // Spawn reads the id off the copy's NetworkView, so a non-zero id shows that Instantiate added
  // the view the template lacks.
  int32_t bare = net.Spawn(a, "Bare");
  ASSERT_NE(bare, 0);
  log::Capture capture;
  // The failed spawn uses up no id: the bare object took 1001 and the next avatar gets 1002, the
  // id named in the message below.
  EXPECT_EQ(net.Spawn(a, "Ghost"), 0);
  EXPECT_TRUE(capture.Contains("no template named \"Ghost\" to instantiate"));
  {
    ContextScope scope(b.ctx);
    // Each client has its own asset registry, so a can still spawn an Avatar that b can no longer
    // build.
    AssetRegistry::Of(b.ctx).RemoveTemplate("Avatar");
  }
  int32_t avatar = net.Spawn(a, "Avatar");
  net.Run(200);
  ASSERT_NE(b.View(bare), nullptr);
  EXPECT_FALSE(b.View(bare)->isMine());
  EXPECT_EQ(b.View(avatar), nullptr);
  EXPECT_TRUE(
      capture.Contains("view 1002 of actor 1 is a \"Avatar\", a template this client does "
                       "not have"));
}

TEST(LateJoiner, BuildsTheLiveObjectsAndRunsTheBufferedCallsInTheirOrder) {
  NetClients net(testsupport::RoughLink(), 5);
  NetClient& a = net.Seat("a");
  NetClient& b = net.Seat("b");
  int32_t first = net.Spawn(a);
  // Delivery times vary on a rough link, so wait for the view itself. After a fixed time View
  // could still be null and the call on it would crash.
  ASSERT_TRUE(net.RunUntil([&] { return b.View(first) != nullptr; }));
  b.View(first)->Rpc("Hit", RpcTarget::AllBuffered, 1);
  a.View(first)->Rpc("Hit", RpcTarget::Others, 2);  // not buffered: gone for later joiners
  net.Run(1000);
  int32_t second = net.Spawn(b);
  ASSERT_TRUE(net.RunUntil([&] { return a.View(second) != nullptr; }));
  a.View(second)->Rpc("Hit", RpcTarget::OthersBuffered, 3);
  a.View(first)->Rpc("Wave", RpcTarget::AllBufferedViaServer);
  // This object is 1002. The log expected on c has no line for it, neither its creation nor its
  // Wave.
  int32_t gone = net.Spawn(a);
  a.View(gone)->Rpc("Wave", RpcTarget::AllBuffered);
  a.room->Destroy(gone);  // its object and its buffered calls go for later joiners
  net.Run(1000);

  NetClient& c = net.Seat("c");
  ASSERT_TRUE(net.RunUntil([&] { return c.AvatarOf(second) != nullptr; }));
  net.Run(1000);
  // The whole log is compared, not filtered lines, so a stray Hit(2) would fail too. Hit(1) must
  // come before the second creation: calls and objects replay as one sequence.
  EXPECT_EQ(c.Log(),
            (std::vector<std::string>{"create Avatar 1001 mine=false", "Hit(1) on 1001 from 2",
                                      "create Avatar 2001 mine=false", "Hit(3) on 2001 from 1",
                                      "Wave on 1001"}));
}

TEST(Leaving, ALeaversObjectsGoOnEveryClientBeforeItsDepartureIsAnnounced) {
  NetClients net;
  NetClient& a = net.Seat("a");
  NetClient& b = net.Seat("b");
  NetClient& c = net.Seat("c");
  int32_t mine = net.Spawn(a);
  int32_t leavers = net.Spawn(b);
  net.Run(200);
  // Taken while the copy lives. When it turns false below, the object itself is gone, not just its
  // entry among the views.
  Ref<Object> copyOnC(&c.View(leavers)->object());

  // Looks the view up inside the callback, the one moment at which the order of clean-up and
  // announcement can be seen.
  struct Watch : RoomCallbacks {
    NetClient* client = nullptr;
    int32_t viewId = 0;
    std::vector<std::string> seen;
    void OnPlayerLeftRoom(const Player& p) override {
      seen.push_back(
          fmt::format("left {} view {}", p.actor, client->View(viewId) ? "still there" : "gone"));
    }
  } watch;
  watch.client = &c;
  watch.viewId = leavers;
  c.room->AddCallbackTarget(&watch);

  // No frame runs before the next two checks, so b's copies must go within LeaveRoom itself.
  b.room->LeaveRoom();
  EXPECT_EQ(b.View(leavers), nullptr);  // the leaver drops its own copies too
  EXPECT_EQ(b.View(mine), nullptr);
  net.Run(200);
  EXPECT_EQ(watch.seen, (std::vector<std::string>{"left 2 view gone"}));
  EXPECT_FALSE(copyOnC);
  for (NetClient* client : {&a, &b, &c}) {
    SCOPED_TRACE(client->ctx.name());
    std::vector<std::string> expected{"destroy Avatar 2001"};
    if (client == &b) expected = {"destroy Avatar 2001", "destroy Avatar 1001"};  // its own first
    EXPECT_EQ(client->Lines("destroy"), expected);
  }
  EXPECT_NE(c.View(mine), nullptr);
  // watch was declared after net and is destroyed before it, so the client must drop its pointer
  // here.
  c.room->RemoveCallbackTarget(&watch);
}

// A client whose game knows the build list: lobby 0, map 1, from tests/engine/net/data.
void AddBuildList(NetClient& c) {
  ContextScope scope(c.ctx);
  AssetRegistry::Of(c.ctx).SetBaseFolder(std::string(CUMBRE_SOURCE_DIR) + "/tests/engine/net/data");
  SceneManager& scenes = SceneManager::Of(c.ctx);
  // The position in this list is the level number the room passes around, so clients must add the
  // scenes in the same order.
  scenes.AddToBuildList("Lobby", "Lobby.json");
  scenes.AddToBuildList("Map", "Map.json");
  // A failed ASSERT returns from this helper only: syncing would stay off and the calling test
  // would go on.
  ASSERT_TRUE(scenes.LoadScene(0));
  c.room->SetAutomaticallySyncScene(true);
}

std::string ActiveScene(NetClient& c) {
  return SceneManager::Of(c.ctx).activeScene().name;
}

TEST(Levels, EveryClientFollowsAndALateJoinersObjectsLandInTheNewScene) {
  NetClients net;
  NetClient& a = net.Seat("a");
  NetClient& b = net.Seat("b");
  AddBuildList(a);
  AddBuildList(b);
  {
    ContextScope scope(a.ctx);
    ASSERT_TRUE(a.room->LoadLevel(1));
  }
  // Checked before any frame runs: the caller changes scene within LoadLevel, while b needs the
  // network to follow.
  EXPECT_EQ(ActiveScene(a), "Map");
  net.Run(200);
  EXPECT_EQ(ActiveScene(b), "Map");
  int32_t viewId = net.Spawn(a);
  net.Run(100);
  a.View(viewId)->Rpc("Hit", RpcTarget::AllBuffered, 9);
  net.Run(200);

  // This one's scene manager runs ahead of its room client: the level it finds on joining
  // loads at the end of that frame, and what follows must wait for it.
  for (bool scenesFirst : {false, true}) {
    SCOPED_TRACE(scenesFirst ? "scene manager first" : "room client first");
    // Add instead of Seat, because the build list and syncing must be in place before the join,
    // when the client learns the room's level.
    NetClient& late = net.Add(scenesFirst ? "late2" : "late1", scenesFirst);
    AddBuildList(late);
    net.RunUntil([&] { return late.room->IsConnected(); });
    late.room->JoinRoom("r");
    ASSERT_TRUE(net.RunUntil([&] { return late.AvatarOf(viewId) != nullptr; }));
    net.Run(100);
    EXPECT_EQ(ActiveScene(late), "Map");
    // Looked up again ten frames later, to catch an avatar that was built in the old scene and
    // went away with it.
    ASSERT_NE(late.AvatarOf(viewId), nullptr);
    EXPECT_EQ(late.Lines("Hit"), (std::vector<std::string>{"Hit(9) on 1001 from 1"}));
    EXPECT_TRUE(late.ctx.world().Find("MapMarker"));
  }
}

// The master client of a fresh room loads the map from its join callback, as the lobby does: the
// map loads once, not again when the join completes.
TEST(Levels, ALevelLoadedFromTheJoinCallbackLoadsOnce) {
  NetClients net;
  NetClient& m = net.Add("m");
  AddBuildList(m);
  ASSERT_TRUE(net.RunUntil([&] { return m.room->IsConnected(); }));
  struct LoadOnJoin : RoomCallbacks {
    RoomClient* room = nullptr;
    void OnJoinedRoom() override { room->LoadLevel(1); }
  } loader;
  loader.room = m.room;
  m.room->AddCallbackTarget(&loader);
  int maps = 0;
  // Added after AddBuildList has loaded the lobby, and it counts loads of Map alone.
  SceneManager::Of(m.ctx).sceneLoaded.AddListener([&](const std::string& scene) {
    if (scene == "Map") ++maps;
  });
  m.room->CreateRoom("fresh", {});
  net.Run(200);
  EXPECT_EQ(ActiveScene(m), "Map");
  EXPECT_EQ(maps, 1);
  m.room->RemoveCallbackTarget(&loader);
}

TEST(Levels, ALevelOutsideTheBuildListIsReported) {
  NetClients net;
  NetClient& a = net.Seat("a");
  NetClient& b = net.Seat("b");
  AddBuildList(a);
  AddBuildList(b);
  log::Capture capture;
  {
    ContextScope scope(a.ctx);
    // Extra becomes level 2 on a only; b's list ends at 1, so b has nothing to load for that
    // number.
    SceneManager::Of(a.ctx).AddToBuildList("Extra", "Extra.json");
    a.room->LoadLevel(2);
  }
  net.Run(200);
  EXPECT_TRUE(capture.Contains("cannot follow the room to level 2"));
  // The line names who asked for it.
  EXPECT_TRUE(capture.Contains("loaded by actor 1 (\"a\")"));
  EXPECT_EQ(ActiveScene(b), "Lobby");
  // The room goes on: later messages still arrive.
  int32_t viewId = net.Spawn(a);
  net.Run(200);
  EXPECT_NE(b.View(viewId), nullptr);
}

}  // namespace
}  // namespace cumbre::test
