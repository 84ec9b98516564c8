/*
 * Steps clients and one in-process service from a single loop, so a test decides how much
 * simulated time passes and then reads what each client saw. Callbacks and hooks leave text lines
 * and recorded views behind, which tests compare with expected strings. A request such as a join
 * only starts something: its effect shows after frames have run, so a test issues calls, runs
 * frames and then checks. Each client's room keeps pointers into that client, which therefore must
 * not move in memory while it is in use.
 */
#pragma once
// Several room clients on the in-process service, stepped together frame by frame.
#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/RoomClient.h"
#include "server/InProcessService.h"

namespace cumbre::test {

using namespace engine;
using namespace engine::net;

// Records remote calls and stream values that reach one view on one client.
class RecordingView : public ViewHandler {
 public:
  void OnRemoteCall(const std::string& method, const ValueList& args, const Sender& s) override {
    // The arguments print as one list, so a call of Ring with 1 from actor 2, "bo", reads
    // `Ring([1]) from 2 bo`, with " master" appended when the sender is the master client.
    calls.push_back(fmt::format("{}({}) from {} {}{}", method, Value(args).ToString(), s.actor,
                                s.nickname, s.isMaster ? " master" : ""));
  }
  void OnSerialize(StateStream& stream, const Sender*) override {
    // The same callback serves both directions. A view whose `outgoing` is nil writes nothing, so
    // views stay silent until a test gives them a value.
    if (stream.IsWriting()) {
      if (!outgoing.IsNil()) stream.SendNext(outgoing);
      return;
    }
    // Takes one value per update, so a non-empty `received` is enough to tell that an update
    // arrived.
    received.push_back(stream.ReceiveNext().AsInt());
  }
  std::vector<std::string> calls;
  std::vector<int> received;
  Value outgoing;
};

// Every callback as one line, in order.
class Recorder : public RoomCallbacks {
 public:
  void OnConnectedToMaster() override { Add("connected"); }
  void OnDisconnected(DisconnectCause c) override {
    Add(fmt::format("disconnected {}", CauseName(c)));
  }
  void OnJoinedLobby() override { Add("joined lobby"); }
  void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override {
    Add(fmt::format("room list {}", rooms.size()));
  }
  void OnCreatedRoom() override { Add("created room"); }
  void OnJoinedRoom() override { Add("joined room"); }
  void OnLeftRoom() override { Add("left room"); }
  void OnCreateRoomFailed(int16_t code, const std::string& m) override {
    Add(fmt::format("create failed {} {}", code, m));
  }
  void OnJoinRoomFailed(int16_t code, const std::string& m) override {
    Add(fmt::format("join failed {} {}", code, m));
  }
  void OnJoinRandomFailed(int16_t code, const std::string& m) override {
    Add(fmt::format("join random failed {} {}", code, m));
  }
  void OnPlayerEnteredRoom(const Player& p) override { Add(fmt::format("entered {}", p.actor)); }
  void OnPlayerLeftRoom(const Player& p) override { Add(fmt::format("left {}", p.actor)); }
  void OnMasterClientSwitched(const Player& p) override { Add(fmt::format("master {}", p.actor)); }
  void OnRoomPropertiesUpdate(const PropertyTable& t) override {
    Add(fmt::format("room props {}", Keys(t)));
  }
  void OnPlayerPropertiesUpdate(const Player& p, const PropertyTable& t) override {
    Add(fmt::format("player {} props {}", p.actor, Keys(t)));
  }
  void OnOwnershipRequest(int32_t viewId, const Player& p) override {
    Add(fmt::format("ownership request {} by {}", viewId, p.actor));
  }
  void OnOwnershipTransferred(int32_t viewId, int32_t owner, int32_t previous) override {
    // The line puts the previous owner first, unlike the parameters: view 5 passing from actor 2
    // to actor 1 reads "owner 5 2->1".
    Add(fmt::format("owner {} {}->{}", viewId, previous, owner));
  }
  void OnRejoining(DisconnectCause c) override { Add(fmt::format("rejoining {}", CauseName(c))); }
  void OnRejoinedRoom() override { Add("rejoined room"); }
  void OnPlayerActiveChanged(const Player& p) override {
    Add(fmt::format("{} {}", p.active ? "active" : "inactive", p.actor));
  }
  void Add(std::string line) { events.push_back(std::move(line)); }
  static std::string Keys(const PropertyTable& t) {
    std::string keys;
    // Despite the name, values are included: a table holding G = 1 gives "G=1", and further
    // entries follow after commas.
    for (const auto& [k, v] : t) keys += (keys.empty() ? "" : ",") + k + "=" + v.ToString();
    return keys;
  }
  bool Has(const std::string& line) const {
    // Matches a whole line, so "left 2" is not found in "left 20". Lines are not cleared here, so
    // this tells whether something has ever happened, not whether it still holds.
    return std::find(events.begin(), events.end(), line) != events.end();
  }
  std::vector<std::string> events;
};

// One client with its recorder and the views its instantiate hook built.
struct TestClient {
  explicit TestClient(std::unique_ptr<ClientTransport> transport) : room(std::move(transport)) {
    room.AddCallbackTarget(&recorder);
    // Captures `this`, as the destroy hook does, so a TestClient must stay at the address where it
    // was built.
    room.SetInstantiateHook([this](const Instantiation& i) {
      auto& view = views[i.viewId];
      view = std::make_unique<RecordingView>();
      room.RegisterView(i.viewId, view.get());
      objects.push_back(fmt::format("+{} {}", i.viewId, i.templateName));
    });
    room.SetDestroyHook([this](int32_t viewId) {
      auto it = views.find(viewId);
      // The room holds a raw pointer to the view, so it has to be unregistered before the erase
      // below frees it. An id without a view still leaves its "-id" line.
      if (it != views.end()) room.UnregisterView(viewId, it->second.get());
      views.erase(viewId);
      objects.push_back(fmt::format("-{}", viewId));
    });
  }
  // Throws std::out_of_range for an id this client has not built, so wait for `views.contains(id)`
  // first.
  RecordingView& View(int32_t viewId) { return *views.at(viewId); }

  RoomClient room;
  Recorder recorder;
  std::map<int32_t, std::unique_ptr<RecordingView>> views;
  std::vector<std::string> objects;
};

class Harness {
 public:
  explicit Harness(uint64_t seed = 1, LinkConditions conditions = {},
                   server::ServerConfig config = {})
      : service(seed, conditions, config) {}

  // Only starts connecting; run frames until IsConnected() before asking for a room. The reference
  // stays valid as more clients are added, because the vector holds pointers.
  TestClient& Add(const std::string& nickname, const std::string& region = "us") {
    clients.push_back(std::make_unique<TestClient>(service.CreateClient()));
    TestClient& c = *clients.back();
    c.room.Connect({region, "1", nickname});
    return c;
  }
  TestClient& Add(const std::string& nickname, const LinkConditions& conditions) {
    clients.push_back(std::make_unique<TestClient>(service.CreateClient(conditions)));
    TestClient& c = *clients.back();
    c.room.Connect({"us", "1", nickname});
    return c;
  }
  // Frames of `frameMs` for `ms` of simulated time: every client runs its frame, then the
  // network moves on.
  void Run(int64_t ms, int64_t frameMs = 10) {
    // Whole frames only, so the time is rounded up: 25 ms in frames of 10 runs three frames and
    // moves the clock 30 ms.
    for (int64_t t = 0; t < ms; t += frameMs) {
      for (auto& c : clients) c->room.Service();
      service.Advance(frameMs);
    }
  }
  // Runs frames until `done` holds, for at most `maxMs`.
  template <class F>
  bool RunUntil(F done, int64_t maxMs = 5000) {
    // `done` is tested before each frame, so a condition that already holds costs no time, and
    // once more after the last frame.
    for (int64_t t = 0; t < maxMs && !done(); t += 10) Run(10);
    return done();
  }
  // The view of a `templateName` that `owner` instantiates at the origin, once every client has
  // had the time to build it.
  int32_t Spawn(TestClient& owner, const std::string& templateName) {
    int32_t view = owner.room.Instantiate(templateName, {}, kIdentity);
    Run(200);
    return view;
  }
  // A connected client seated in a room by name (created by the first to ask).
  TestClient& Seat(const std::string& nickname, const std::string& room, RoomOptions options = {}) {
    TestClient& c = Add(nickname);
    RunUntil([&] { return c.room.IsConnected(); });
    c.room.JoinRandomOrCreate({}, options, room);
    RunUntil([&] { return c.room.InRoom(); });
    // Lets the other clients learn of the newcomer before the caller goes on. Tests also count on
    // seating order for actor numbers: the first seated is 1, the second 2.
    Run(100);
    return c;
  }

  // Declared before `clients` so that it is destroyed after them; their transports come from this
  // service.
  server::InProcessService service;
  std::vector<std::unique_ptr<TestClient>> clients;
};

}  // namespace cumbre::test
