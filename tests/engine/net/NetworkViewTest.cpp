// A network view across clients: remote calls by name and through handlers with the real
// sender, the state stream of its observed components, scene views and ownership.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/net/NetClients.h"

namespace cumbre::test {
namespace {

// Checks network views across clients: who may call what, what a refusal logs, who writes the
// state stream and who owns a view. Room3 gives most tests their start. Its net member must come
// first, since members are initialised in declaration order, and seating a, b and c in turn makes
// them actors 1, 2 and 3, with a as master. A test then acts through one client's copy of a view,
// runs frames, and reads each client's log or received values. A log capture hears all clients, so
// its counts add up over the receivers.
struct Room3 {
  Room3() : a(net.Seat("a")), b(net.Seat("b")), c(net.Seat("c")) {}
  NetClients net;
  NetClient& a;
  NetClient& b;
  NetClient& c;
};

TEST(RemoteCalls, NamedMethodsGetTheCallWithTheRealSender) {
  Room3 r;
  int32_t viewId = r.net.Spawn(r.a);
  r.net.Run(200);
  // b calls on its copy of a's character.
  EXPECT_TRUE(r.b.View(viewId)->Rpc("Hit", RpcTarget::Others, 5));
  EXPECT_TRUE(r.b.View(viewId)->Rpc("Wave", RpcTarget::All));
  r.net.Run(200);
  for (NetClient* client : {&r.a, &r.c}) {
    EXPECT_EQ(client->Lines("Hit"), (std::vector<std::string>{"Hit(5) on 1001 from 2"}));
    EXPECT_EQ(client->Lines("Wave"), (std::vector<std::string>{"Wave on 1001"}));
  }
  EXPECT_TRUE(r.b.Lines("Hit").empty());
  EXPECT_EQ(r.b.Lines("Wave"), (std::vector<std::string>{"Wave on 1001"}));
  // currentCall is set only while a call runs. Hit takes its sender from there, so a leftover
  // pointer would give a later local call a wrong sender.
  EXPECT_EQ(r.a.View(viewId)->currentCall(), nullptr);
}

// Scene methods are for scenes, buttons and animation events: no peer reaches them, the owner
// neither, and each dropped call is named once with its sender and view.
TEST(RemoteCalls, ASceneMethodIsNoRemoteCallAndItsDropIsNamedOnce) {
  Room3 r;
  int32_t viewId = r.net.Spawn(r.a);
  r.net.Run(200);
  log::Capture capture;
  // Four rounds of the same calls: only the first of each may be logged by a receiver, yet each
  // one must be dropped.
  for (int i = 0; i < 4; ++i) {
    r.b.View(viewId)->Rpc("Move", RpcTarget::Others, Vec3(5, 0, 0));
    r.a.View(viewId)->Rpc("Move", RpcTarget::All, Vec3(7, 0, 0));
    // The name carries an escape character and a line break, which must not reach the log as they
    // are; the expected text has a question mark for each.
    r.c.View(viewId)->Rpc("Move\x1b[2J\n", RpcTarget::Others);
    r.net.Run(50);
  }
  r.net.Run(200);
  for (NetClient* client : {&r.a, &r.b, &r.c}) {
    SCOPED_TRACE(client->ctx.name());
    EXPECT_TRUE(client->Lines("Move").empty());
    // Move would have put x at 5 or 7, so a zero position shows that the method did not run.
    EXPECT_EQ(client->AvatarOf(viewId)->transform().position(), Vec3(0));
  }
  const std::string dropped = "view 1001 on 'Avatar': remote call \"Move\" with 1 argument(s) ";
  // One line per receiver. b sent to Others, so a and c report it: 2. a sent to All, itself
  // included: 3. c's calls reach a and b: 2.
  EXPECT_EQ(capture.Count(dropped + "from actor 2 ('b') reaches no receiver of remote calls"), 2u);
  EXPECT_EQ(capture.Count(dropped + "from actor 1 ('a') reaches no receiver of remote calls"), 3u);
  EXPECT_EQ(capture.Count("remote call \"Move?[2J?\" with 0 argument(s) from actor 3 ('c')"), 2u);
  for (const log::Entry& entry : capture.entries()) {
    EXPECT_EQ(entry.text.find_first_of("\x1b\n"), std::string::npos) << entry.text;
  }
}

// A player character's view takes calls only from its owner; a call that anyone may send
// opts in where it is registered, as a handler or as a remote method.
TEST(RemoteCalls, AnOwnerOnlyViewTakesOthersCallsOnlyWhereTheyOptedIn) {
  Room3 r;
  int32_t viewId = r.net.Spawn(r.a, "Guarded");
  r.net.Run(200);
  // Writes to the log of the context it runs in, so the receiving client gets the line.
  auto note = [](const RpcCall& call) {
    Note(fmt::format("{} from {}", call.method, call.sender.actor));
  };
  for (NetClient* client : {&r.a, &r.b, &r.c}) {
    // The flag is not set here: Avatar's creation hook copied it from the template's field to the
    // view on each client.
    ASSERT_TRUE(client->View(viewId)->ownerOnly());
    // Handlers are local to a client's copy of the view, so each client registers its own. Aim
    // follows the view's rule, while Target opens itself to all senders.
    client->View(viewId)->OnRpc("Aim", note);
    client->View(viewId)->OnRpc("Target", note, nullptr, RemoteSenders::Anyone);
  }
  struct Send {
    NetClient* from;
    const char* method;
    ValueList args;
    const char* line;  // what a receiver notes; null: refused
  };
  // Hit and Poke are named methods, Aim and Target handlers. Hit and Aim pass only from a, the
  // owner; Poke and Target opted in and pass from b and c too.
  const std::vector<Send> sends = {
      {&r.a, "Hit", {Value(1)}, "Hit(1) on 1001 from 1"},
      {&r.b, "Hit", {Value(2)}, nullptr},
      {&r.c, "Hit", {Value(3)}, nullptr},
      {&r.b, "Poke", {}, "Poke from 2"},
      {&r.a, "Aim", {}, "Aim from 1"},
      {&r.b, "Aim", {}, nullptr},
      {&r.c, "Target", {}, "Target from 3"},
  };
  log::Capture capture;
  constexpr size_t kRounds = 5;
  for (size_t round = 0; round < kRounds; ++round) {
    for (const Send& send : sends)
      send.from->View(viewId)->SendRpc(send.method, RpcTarget::Others, send.args);
    r.net.Run(20);
  }
  r.net.Run(200);
  for (const Send& send : sends) {
    for (NetClient* client : {&r.a, &r.b, &r.c}) {
      // The calls go to Others, so the sender has no line of its own to compare.
      if (client == send.from) continue;
      SCOPED_TRACE(
          fmt::format("{} from {} on {}", send.method, send.from->ctx.name(), client->ctx.name()));
      std::vector<std::string> lines = client->Lines(send.method);
      // Lines picks by method name alone, so calls from other senders are in the result. For b's
      // Hit row, c's log holds five times "Hit(1) on 1001 from 1"; these lack "from 2" and are
      // removed, which leaves none, as expected.
      std::erase_if(lines, [&](const std::string& line) {
        return line.find(fmt::format("from {}", send.from->room->LocalActor())) ==
               std::string::npos;
      });
      // An accepted call must show up once per round, five equal lines; a refused one gives an
      // empty list, where the filler string is not used.
      EXPECT_EQ(lines,
                std::vector<std::string>(send.line ? kRounds : 0, send.line ? send.line : ""));
    }
    if (send.line) continue;
    EXPECT_EQ(capture.Count(fmt::format(
                  "view 1001 on 'Guarded': remote call \"{}\" from actor {} ('{}') refused: the "
                  "view takes calls only from its owner (actor 1)",
                  send.method, send.from->room->LocalActor(), send.from->ctx.name())),
              2u)
        << send.method << " from " << send.from->ctx.name();
  }
  // Three refused rows with two receivers each make 6. Logging each refusal in all five rounds
  // would give 30.
  EXPECT_EQ(capture.Count("refused"), 6u);  // once per sender, call name and receiver
}

// A call that fits no remote method, by its name or by its number of arguments. The name field
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct MismatchCase {
  const char* name;
  const char* method;
  ValueList args;
};

class RemoteCallMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(RemoteCallMismatch, IsNamedAndReachesNoMethod) {
  Room3 r;
  int32_t viewId = r.net.Spawn(r.a);
  r.net.Run(200);
  log::Capture capture;
  // SendRpc takes the arguments as a ready list, so a case can hold any number of them as data;
  // Rpc takes them one by one.
  r.b.View(viewId)->SendRpc(GetParam().method, RpcTarget::Others, GetParam().args);
  r.net.Run(200);
  EXPECT_TRUE(r.a.Lines("Hit").empty());
  EXPECT_TRUE(r.a.Lines("Wave").empty());
  EXPECT_TRUE(
      capture.Contains(fmt::format("view 1001 on 'Avatar': remote call \"{}\" with {} "
                                   "argument(s) from actor 2 ('b') reaches no receiver",
                                   GetParam().method, GetParam().args.size())));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteCallMismatch,
                         ::testing::Values(MismatchCase{"Unknown", "Jump", {}},
                                           MismatchCase{"MissingArgument", "Hit", {}},
                                           MismatchCase{"ExtraArgument", "Wave", {Value(1)}},
                                           MismatchCase{
                                               "SeveralArguments", "Hit", {Value(1), Value(2)}}),
                         [](const auto& info) { return info.param.name; });

TEST(RemoteCalls, HandlersSeeEveryArgumentAndViaServerReachesTheSenderInOneOrder) {
  Room3 r;
  int32_t viewId = r.net.Spawn(r.a);
  r.net.Run(200);
  std::map<NetClient*, std::vector<std::string>> seen;
  for (NetClient* client : {&r.a, &r.b, &r.c}) {
    // The handler keeps this reference. Adding further keys to a std::map does not move its
    // existing values, so it stays valid through the loop.
    auto& lines = seen[client];
    client->View(viewId)->OnRpc("PickupRpc", [&lines](const RpcCall& call) {
      lines.push_back(fmt::format("{} {} from {} {} own={}", call.method,
                                  Value(call.args).ToString(), call.sender.actor,
                                  call.sender.nickname, call.view.isMine()));
    });
  }
  // c calls first and b 50 ms later. The expected order is the same on all three clients, the
  // callers included, since even their own calls come back through the server.
  for (NetClient* client : {&r.c, &r.b}) {
    client->View(viewId)->Rpc("PickupRpc", RpcTarget::AllViaServer, ValueList{Value(3), Value(8)},
                              "data");
    r.net.Run(50);
  }
  r.net.Run(200);
  for (NetClient* client : {&r.a, &r.b, &r.c}) {
    SCOPED_TRACE(client->ctx.name());
    // The list travels as one argument beside the string, so the arguments print as a list within
    // a list. own is true on a alone, whichever client called.
    EXPECT_EQ(seen[client],
              (std::vector<std::string>{
                  fmt::format("PickupRpc [[3, 8], \"data\"] from 3 c own={}", client == &r.a),
                  fmt::format("PickupRpc [[3, 8], \"data\"] from 2 b own={}", client == &r.a)}));
  }
}

TEST(RemoteCalls, AHandlerGoesWithItsOwner) {
  Room3 r;
  int32_t viewId = r.net.Spawn(r.a);
  r.net.Run(200);
  int calls = 0;
  {
    ContextScope scope(r.b.ctx);
    Object* listener = r.b.ctx.world().CreateObject("Listener");
    // The last argument ties the handler to the listener object: destroying that object is all it
    // takes to remove the handler.
    r.b.View(viewId)->OnRpc(
        "Hit", [&calls](const RpcCall&) { ++calls; }, listener);
    r.a.View(viewId)->Rpc("Hit", RpcTarget::Others, 1);
    r.net.Run(100);
    // The handler took this call in place of the named method, which is why b's log at the end has
    // no Hit(1).
    EXPECT_EQ(calls, 1);
    r.b.ctx.world().DestroyImmediate(listener);
  }
  r.a.View(viewId)->Rpc("Hit", RpcTarget::Others, 2);
  r.net.Run(100);
  EXPECT_EQ(calls, 1);
  // Without its handler, the call reaches the named method again.
  EXPECT_EQ(r.b.Lines("Hit"), (std::vector<std::string>{"Hit(2) on 1001 from 1"}));
}

TEST(RemoteCalls, ACallTheServerWouldRejectIsRefusedHereAndSparesTheRest) {
  Room3 r;
  int32_t viewId = r.net.Spawn(r.a);
  r.net.Run(200);
  log::Capture capture;
  NetworkView* view = r.b.View(viewId);
  // Three calls that cannot be sent: a string of 5000 characters, a list of 300 values and a
  // target outside the enum. Each must return false and log a line on b, without reaching the
  // server.
  EXPECT_FALSE(view->Rpc("Hit", RpcTarget::Others, std::string(5000, 'x')));
  EXPECT_FALSE(view->Rpc("Hit", RpcTarget::Others, ValueList(300, Value(1))));
  EXPECT_FALSE(view->Rpc("Hit", static_cast<RpcTarget>(42), 1));
  // An ordinary call right after them still goes through, and b keeps its seat in the room.
  EXPECT_TRUE(view->Rpc("Hit", RpcTarget::Others, 4));
  EXPECT_EQ(capture.Count("room client: Rpc not sent: "), 3u);
  r.net.Run(200);
  EXPECT_EQ(r.a.Lines("Hit"), (std::vector<std::string>{"Hit(4) on 1001 from 2"}));
  EXPECT_TRUE(r.b.room->InRoom());
}

TEST(RemoteCalls, OutsideARoomAViewRunsAloneAndSendsNothing) {
  Context ctx;
  ContextScope scope(ctx);
  RegisterTestTypes();
  Object* o = ctx.world().CreateObject("Solo");
  auto* view = o->AddComponent<NetworkView>();
  // Without a room the view has no owner, yet it counts as mine, so game code that acts only on
  // its own objects also works offline.
  EXPECT_TRUE(view->isMine());
  EXPECT_EQ(view->owner(), 0);
  log::Capture capture;
  EXPECT_FALSE(view->Rpc("Hit", RpcTarget::Others, 1));
  EXPECT_TRUE(
      capture.Contains("network view on 'Solo': remote call \"Hit\" not sent: the view is "
                       "not in a room"));
}

TEST(StateStreams, CopiesFollowTheOwnerAndNeverGoBackUnderReordering) {
  // Updates may be lost, doubled or overtaken on this link. A copy may therefore skip counter
  // values, but must not read one twice or go back to an older one. The fixed seed 11 is passed on
  // to the service.
  LinkConditions rough;
  rough.latencyMs = 20;
  rough.jitterMs = 60;
  rough.loss = 0.1;
  rough.duplicate = 0.2;
  rough.reorder = 0.4;
  NetClients net(rough, 11);
  NetClient& a = net.Seat("a");
  NetClient& b = net.Seat("b");
  NetClient& c = net.Seat("c");
  int32_t viewId = net.Spawn(a);
  ASSERT_TRUE(net.RunUntil([&] { return b.View(viewId) && c.View(viewId); }));
  Avatar* owner = a.AvatarOf(viewId);
  // 100 moves of 20 ms take two seconds and end at x = 99. At about 10 updates a second that is
  // some 20 updates, so asking for more than 10 below leaves room for losses.
  for (int i = 0; i < 100; ++i) {
    owner->transform().SetPosition({static_cast<float>(i), 0, 0});
    net.Run(20);
  }
  // The avatar stands still now, but goes on streaming. Several more updates carry x = 99, so
  // losing one does not leave a copy behind.
  net.Run(500);
  for (NetClient* client : {&b, &c}) {
    SCOPED_TRACE(client->ctx.name());
    Avatar* copy = client->AvatarOf(viewId);
    ASSERT_GT(copy->received.size(), 10u);
    // Finds the first neighbours where the earlier value is not smaller, such as 3, 3 or 5, 4.
    // Finding none means the values strictly rise; a gap as in 1, 2, 4 is allowed.
    EXPECT_EQ(
        std::adjacent_find(copy->received.begin(), copy->received.end(), std::greater_equal<>()),
        copy->received.end());
    EXPECT_EQ(copy->senders, std::vector<int32_t>(copy->senders.size(), 1));
    EXPECT_NEAR(copy->transform().position().x, 99, 1e-5);
    // Both observed components read every update that arrived.
    EXPECT_EQ(copy->GetComponent<Tally>()->reads, static_cast<int32_t>(copy->received.size()));
  }
  // The owner only writes its stream and reads nothing back.
  EXPECT_TRUE(owner->received.empty());
}

TEST(StateStreams, AComponentThatWritesNothingSkipsOnlyItsOwnPart) {
  Room3 r;
  int32_t viewId = r.net.Spawn(r.a);
  r.net.Run(100);
  r.a.AvatarOf(viewId)->silent = true;
  // Updates sent before the avatar fell silent may still be under way; they must arrive before the
  // counts are taken.
  r.net.Run(500);
  Avatar* copy = r.b.AvatarOf(viewId);
  size_t before = copy->received.size();
  int32_t tally = copy->GetComponent<Tally>()->reads;
  r.net.Run(500);
  EXPECT_EQ(copy->received.size(), before);
  // Each update adds 1, so 500 ms bring about 5; asking for 4 allows for where the window falls
  // between two updates.
  EXPECT_GE(copy->GetComponent<Tally>()->reads, tally + 4);  // 10 a second
}

// Every client builds the same scene object with a view of a fixed id.
Avatar* AddSceneView(NetClient& c, int32_t viewId, OwnershipMode mode) {
  ContextScope scope(c.ctx);
  // Holds back the creation hooks until the end of the function. The view's id, mode and observed
  // list are set after the view is added, and the avatar it observes is added last, so hooks run
  // at once would see neither.
  World::Construction construction(c.ctx.world());
  Object* o = c.ctx.world().CreateObject(fmt::format("Scene{}", viewId));
  auto* view = o->AddComponent<NetworkView>();
  // No message creates these objects: the same id on each client is what joins their views into
  // one.
  view->sceneViewId = viewId;
  view->ownership = mode;
  view->observed = {{nullptr, "TestAvatar"}};
  return o->AddComponent<Avatar>();
}

TEST(SceneViews, TheMasterControlsThemUntilATakeoverAndTheStreamFollowsTheController) {
  Room3 r;
  std::map<NetClient*, Avatar*> train;
  std::map<NetClient*, std::vector<std::string>> transfers;
  for (NetClient* client : {&r.a, &r.b, &r.c}) {
    train[client] = AddSceneView(*client, 7, OwnershipMode::Takeover);
    auto& lines = transfers[client];
    train[client]->view().ownershipTransferred.AddListener([&lines](int32_t now, int32_t before) {
      lines.push_back(fmt::format("{}->{}", before, now));
    });
  }
  // No frame has run since the views were added: a view created in a room knows at once whether it
  // is controlled here. a is the master, so it is mine there.
  EXPECT_EQ(r.a.Lines("create"), (std::vector<std::string>{"create Scene7 7 mine=true"}));
  EXPECT_EQ(r.b.Lines("create"), (std::vector<std::string>{"create Scene7 7 mine=false"}));
  r.net.Run(300);
  EXPECT_FALSE(train[&r.b]->received.empty());
  EXPECT_TRUE(train[&r.a]->received.empty());
  EXPECT_EQ(train[&r.b]->view().controller(), 1);
  // Owner 0 means that no player owns the view; the controller is then the master, actor 1, and
  // only its client writes the stream.
  EXPECT_EQ(train[&r.b]->view().owner(), 0);

  // In Takeover mode the request is enough: nobody listens for it here, and b still becomes the
  // owner.
  EXPECT_TRUE(train[&r.b]->view().RequestOwnership());
  r.net.Run(300);
  for (NetClient* client : {&r.a, &r.b, &r.c}) {
    SCOPED_TRACE(client->ctx.name());
    EXPECT_EQ(train[client]->view().owner(), 2);
    EXPECT_EQ(train[client]->view().isMine(), client == &r.b);
    // Each client hears of the change exactly once, the new owner included.
    EXPECT_EQ(transfers[client], (std::vector<std::string>{"0->2"}));
  }
  // a read nothing while it controlled the view. Its count must grow from here, with b, actor 2,
  // as the sender.
  size_t readByA = train[&r.a]->received.size();
  r.net.Run(300);
  EXPECT_GT(train[&r.a]->received.size(), readByA);
  EXPECT_EQ(train[&r.a]->senders.back(), 2);
}

TEST(SceneViews, AFixedViewRefusesAndARequestViewLetsTheGameDecide) {
  Room3 r;
  std::map<NetClient*, Avatar*> fixed, asked;
  for (NetClient* client : {&r.a, &r.b, &r.c}) {
    fixed[client] = AddSceneView(*client, 8, OwnershipMode::Fixed);
    asked[client] = AddSceneView(*client, 9, OwnershipMode::Request);
  }
  std::vector<int32_t> requests;
  NetworkView& onMaster = asked[&r.a]->view();
  // Only a, which controls the view as master, listens for requests. It grants actor 3 and leaves
  // actor 2 without an answer, so b's request changes nothing.
  onMaster.ownershipRequested.AddListener([&](int32_t actor) {
    requests.push_back(actor);
    if (actor == 3) onMaster.TransferOwnership(actor);
  });
  log::Capture capture;
  fixed[&r.b]->view().RequestOwnership();
  asked[&r.b]->view().RequestOwnership();
  asked[&r.c]->view().RequestOwnership();
  r.net.Run(300);
  EXPECT_TRUE(capture.Contains("view 8 has a fixed owner; the request of actor 2 is refused"));
  // Both requests reach the game, in the order they were made; whether one is granted is up to the
  // listener.
  EXPECT_EQ(requests, (std::vector<int32_t>{2, 3}));
  for (NetClient* client : {&r.a, &r.b, &r.c}) {
    // The fixed view stays without an owner on each client, while the other goes to actor 3
    // everywhere.
    EXPECT_EQ(fixed[client]->view().owner(), 0);
    EXPECT_EQ(asked[client]->view().owner(), 3);
  }
}

TEST(SceneViews, AnUnusableIdIsNamed) {
  NetClients net;
  NetClient& a = net.Seat("a");
  log::Capture capture;
  AddSceneView(a, 5, OwnershipMode::Fixed);
  // The first view keeps id 5 and the second is reported. Both objects are called Scene5, so the
  // message names Scene5 twice.
  AddSceneView(a, 5, OwnershipMode::Fixed);
  // Scene views have ids 1 to 999; 1500 lies among the ids of spawned objects, which start at 1001
  // for actor 1.
  AddSceneView(a, 1500, OwnershipMode::Fixed);
  EXPECT_TRUE(
      capture.Contains("network view on 'Scene5': scene view id 5 is taken by view 5 on "
                       "'Scene5'"));
  EXPECT_TRUE(
      capture.Contains("network view on 'Scene1500': field 'viewId' is 1500, not a scene "
                       "view id (1..999)"));
}

TEST(SceneViews, ObservedComponentsAreCheckedWhenTheViewIsCreated) {
  Context ctx;
  ContextScope scope(ctx);
  RegisterTestTypes();
  log::Capture capture;
  NetworkView* view = nullptr;
  Tally* tally = nullptr;
  {
    // The observed list is checked when this scope ends, so the Tally is found although it is
    // added after the list is set.
    World::Construction construction(ctx.world());
    Object* o = ctx.world().CreateObject("Lamp");
    view = o->AddComponent<NetworkView>();
    // One entry of each kind: the first is found, the second names a component the object lacks,
    // and the third is on the object but is no stream observer. The two bad entries are reported
    // by name and do not stop the first from being observed.
    view->observed = {{nullptr, "TestTally"}, {nullptr, "TestAvatar"}, {nullptr, "NetworkView"}};
    tally = o->AddComponent<Tally>();
  }
  EXPECT_TRUE(view->Observes(*tally));
  EXPECT_TRUE(
      capture.Contains("network view on 'Lamp': field 'observed[1]': object 'Lamp' has no "
                       "component 'TestAvatar'"));
  EXPECT_TRUE(capture.Contains("component 'NetworkView' on 'Lamp' cannot be observed"));
}

}  // namespace
}  // namespace cumbre::test
