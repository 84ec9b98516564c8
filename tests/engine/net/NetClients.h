#pragma once
// Clients that each run in their own context, with the server core in the same process: every
// step runs one frame of every client, then moves the in-process network on by the same time.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/net/NetTypes.h"
#include "engine/net/NetworkObjects.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "server/InProcessService.h"

namespace cumbre::test {

using namespace engine;
using namespace engine::net;

// What happened on one client, one line each, in order.
inline ClientStatic<std::vector<std::string>> clientLog;

inline void Note(std::string line) {
  clientLog->push_back(std::move(line));
}

// A test character: notes its creation, calls and destruction, and streams a counter and its
// position (unless silent). Hit and Wave are remote calls under the view's rule, Poke one that
// anyone may send, Move a scene method only. With ownerOnly, its view takes calls only from its
// owner, as a player character's does.
struct Avatar : Component, StreamObserver {
  bool silent = false;
  bool ownerOnly = false;
  int32_t written = 0;
  std::vector<int32_t> received;
  std::vector<int32_t> senders;  // of the stream updates read

  NetworkView& view() const { return *GetComponent<NetworkView>(); }
  void OnCreate() override {
    view().SetOwnerOnly(ownerOnly);
    Note(fmt::format("create {} {} mine={}", object().name(), view().viewId(), view().isMine()));
  }
  void OnDestroy() override {
    Note(fmt::format("destroy {} {}", object().name(), view().viewId()));
  }
  void Hit(int amount) {
    const RpcCall* call = view().currentCall();
    Note(fmt::format("Hit({}) on {} from {}", amount, view().viewId(),
                     call ? call->sender.actor : 0));
  }
  void Wave() { Note(fmt::format("Wave on {}", view().viewId())); }
  void Poke() {
    const RpcCall* call = view().currentCall();
    Note(fmt::format("Poke from {}", call ? call->sender.actor : 0));
  }
  void Move(Vec3 to) {
    Note(fmt::format("Move on {}", view().viewId()));
    transform().SetPosition(to);
  }
  void OnSerialize(StateStream& stream, const Sender* sender) override {
    if (stream.IsWriting()) {
      if (silent) return;
      stream.SendNext(++written);
      stream.SendNext(transform().position());
      return;
    }
    received.push_back(stream.ReceiveNext().AsInt());
    senders.push_back(sender ? sender->actor : 0);
    transform().SetPosition(stream.ReceiveNext().AsVec3());
  }
  static void Describe(TypeBuilder<Avatar>& t) {
    t.Field("ownerOnly", &Avatar::ownerOnly);
    t.RemoteMethod("Hit", &Avatar::Hit).RemoteMethod("Wave", &Avatar::Wave);
    t.RemoteMethod("Poke", &Avatar::Poke, RemoteSenders::Anyone).Method("Move", &Avatar::Move);
  }
};

// A second observed component that counts what it reads.
struct Tally : Component, StreamObserver {
  int32_t reads = 0;
  void OnSerialize(StateStream& stream, const Sender*) override {
    if (stream.IsWriting()) {
      stream.SendNext(1);
    } else {
      reads += stream.ReceiveNext().AsInt();
    }
  }
};

inline void RegisterTestTypes() {
  RegisterNetTypes();
  Registry::Global().Register<Avatar>("TestAvatar");
  Registry::Global().Register<Tally>("TestTally");
}

struct NetClient {
  NetClient(server::InProcessService& service, const std::string& name, bool scenesFirst)
      : ctx(name) {
    ContextScope scope(ctx);
    RegisterTestTypes();
    // A game that loaded scenes before going online has its scene manager ahead of the room
    // client in the frame: a level the room asks for then loads at the end of that frame.
    if (scenesFirst) SceneManager::Of(ctx);
    room = &RoomClient::Install(ctx, service.CreateClient());
    objects = NetworkObjects::Of(ctx);
    AddAvatarTemplate("Avatar", false);
    AddAvatarTemplate("Guarded", true);
    Object* bare = ctx.world().CreateTemplate("Bare");
    AssetRegistry::Of(ctx).AddTemplate(bare);
  }

  void AddAvatarTemplate(const std::string& name, bool ownerOnly) {
    Object* avatar = ctx.world().CreateTemplate(name);
    auto* view = avatar->AddComponent<NetworkView>();
    view->observed = {{nullptr, "TestAvatar"}, {nullptr, "TestTally"}};
    avatar->AddComponent<Avatar>()->ownerOnly = ownerOnly;
    avatar->AddComponent<Tally>();
    AssetRegistry::Of(ctx).AddTemplate(avatar);
  }

  NetworkView* View(int32_t viewId) const { return objects->Find(viewId); }
  Avatar* AvatarOf(int32_t viewId) const {
    NetworkView* view = View(viewId);
    return view ? view->GetComponent<Avatar>() : nullptr;
  }
  const std::vector<std::string>& Log() {
    ContextScope scope(ctx);
    return *clientLog;
  }
  // The lines of the log that start with `prefix`.
  std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : Log()) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  Context ctx;
  RoomClient* room = nullptr;
  NetworkObjects* objects = nullptr;
};

class NetClients {
 public:
  explicit NetClients(LinkConditions conditions = {}, uint64_t seed = 1)
      : service(seed, conditions) {}

  NetClient& Add(const std::string& name, bool scenesFirst = false) {
    clients.push_back(std::make_unique<NetClient>(service, name, scenesFirst));
    NetClient& c = *clients.back();
    c.room->Connect({"us", "1", name});
    return c;
  }
  // Frames of 10 ms for `ms` of time.
  void Run(int64_t ms) {
    for (int64_t t = 0; t < ms; t += kFrameMs) {
      for (auto& c : clients) c->ctx.Step(kFrameMs / 1000.f);
      service.Advance(kFrameMs);
    }
  }
  template <class F>
  bool RunUntil(F done, int64_t maxMs = 5000) {
    for (int64_t t = 0; t < maxMs && !done(); t += kFrameMs) Run(kFrameMs);
    return done();
  }
  // A client connected and seated in room "r" (created by the first).
  NetClient& Seat(const std::string& name, bool scenesFirst = false) {
    NetClient& c = Add(name, scenesFirst);
    RunUntil([&] { return c.room->IsConnected(); });
    c.room->JoinRandomOrCreate({}, {}, "r");
    RunUntil([&] { return c.room->InRoom(); });
    Run(100);
    return c;
  }
  // Instantiates on `c` with its context current, as game code does.
  int32_t Spawn(NetClient& c, const std::string& templateName = "Avatar", Vec3 position = {}) {
    ContextScope scope(c.ctx);
    Object* copy = c.objects->Instantiate(templateName, position, kIdentity);
    return copy ? copy->GetComponent<NetworkView>()->viewId() : 0;
  }

  static constexpr int64_t kFrameMs = 10;
  server::InProcessService service;
  std::vector<std::unique_ptr<NetClient>> clients;
};

}  // namespace cumbre::test
