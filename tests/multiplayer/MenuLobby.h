/*
 * Drives lobby clients, the room service and its network in one process and one thread, with time
 * moving only when a test asks. Add builds a context, fills its build list, installs the room
 * client and loads the menu; Online goes on to name the player, connect and step until PanelGame
 * shows. Frame is the one place where clients and service advance, and Run and RunUntil are loops
 * over it. LobbyClient wraps a context and enters its scope before touching per-client values,
 * because these resolve against whichever context is current.
 */
#pragma once
// Clients of one in-process room service, each in the lobby's menu scene
// (tests/fixtures/multiplayer/lobby: build list Menu, Load, Other, Map), and bare room clients
// that only fill the service. Frames are stepped by hand with the network pumped in between.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/net/RoomClient.h"
#include "engine/platform/Platform.h"
#include "frame/SaveLoad.h"
#include "multiplayer/LobbyReturn.h"
#include "multiplayer/MenuMultiplayer.h"
#include "server/InProcessService.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {

// The order matters: Panels() reports in this order and the tests compare whole vectors, so
// {"Settings", "ServidorFull"} matches while the reverse would not.
inline const std::vector<std::string> kLobbyPanels{
    "Status",       "PanelGame",          "Search", "CreateGame", "Settings",
    "ServidorFull", "ServidorSinServicio"};

// `peer` stays 0 when Add was given a transport of its own, so such a client has no link to cut on
// the service's network.
struct LobbyClient {
  std::unique_ptr<engine::Context> ctx;
  engine::net::RoomClient* room = nullptr;
  engine::net::PeerId peer = 0;

  // Looked up afresh on each call because tests switch scenes; null when the world holds no lobby.
  MenuMultiplayer* menu() const {
    auto found = ctx->world().FindComponents<MenuMultiplayer>();
    return found.empty() ? nullptr : found.front();
  }
  // Runs `f(menu)` with this client current.
  template <class F>
  void Do(F f) const {
    engine::ContextScope scope(*ctx);
    MenuMultiplayer* m = menu();
    // A failed assertion returns from Do alone: `f` is skipped, but the calling test carries on.
    ASSERT_NE(m, nullptr) << ctx->name() << " has no lobby";
    f(*m);
  }
  // The scene object of that name, shown or hidden.
  engine::Object* Obj(const std::string& name) const {
    for (const auto& o : ctx->world().objects()) {
      if (o->name() == name && !o->isTemplate()) return o.get();
    }
    return nullptr;
  }
  // Reads the object's own flag, not its parents'; a name that is not in the scene counts as
  // hidden.
  bool Shown(const std::string& name) const {
    engine::Object* o = Obj(name);
    return o && o->activeSelf();
  }
  // The object must exist in the current scene, unlike in Shown, since the result of Obj is used
  // directly.
  void Set(const std::string& name, bool shown) const {
    engine::ContextScope scope(*ctx);
    Obj(name)->SetActive(shown);
  }
  // The panels shown, in the fixture's order.
  std::vector<std::string> Panels() const {
    std::vector<std::string> shown;
    for (const std::string& p : kLobbyPanels) {
      if (Shown(p)) shown.push_back(p);
    }
    return shown;
  }
  std::string Scene() const { return engine::SceneManager::Of(*ctx).activeScene().name; }
  engine::PrefsStore& prefs() const { return ctx->prefs(); }
  SaveLoad* save() const {
    engine::ContextScope scope(*ctx);
    return SaveLoad::Save.get().get();
  }
  template <class T>
  T Static(const ClientValue<T>& value) const {
    engine::ContextScope scope(*ctx);
    return value.get();
  }
  int interstitials() const {
    engine::ContextScope scope(*ctx);
    auto& ads = engine::Platform::Of(*ctx).advertising();
    // The cast holds because Add installs a ScriptedAdvertising in each context it builds.
    return static_cast<engine::ScriptedAdvertising&>(ads).interstitialsShown;
  }
  void SetChoices(std::vector<CustomizeObjs> choices) const { save()->customizeObj = choices; }
};

class MenuLobby : public ::testing::Test {
 public:
  static constexpr int64_t kFrameMs = 10;

  explicit MenuLobby(server::ServerConfig config = {}) : service_(7, {}, config) {}

  // A client in the menu scene, its room client on the service, not connected yet.
  // `transport`: the room client's own instead of the service's.
  LobbyClient& Add(const std::string& name, int savedRegion = -1,
                   std::unique_ptr<engine::net::ClientTransport> transport = nullptr) {
    auto client = std::make_unique<LobbyClient>();
    client->ctx = std::make_unique<engine::Context>(name, clients_.size() + 1);
    engine::Context& ctx = *client->ctx;
    engine::ContextScope scope(ctx);
    RegisterTypes();
    engine::Platform::Of(ctx).SetAdvertising(std::make_unique<engine::ScriptedAdvertising>());
    engine::AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
    engine::SceneManager& scenes = engine::SceneManager::Of(ctx);
    // The position in this list is the build index: Menu 0, Load 1, Other 2, Map 3. "Menu" becomes
    // "menu.json" through the lower-casing below.
    for (const char* scene : {"Menu", "Load", "Other", "Map"}) {
      std::string file = std::string(scene);
      for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      scenes.AddToBuildList(scene, "tests/fixtures/multiplayer/lobby/" + file + ".json");
    }
    // Written before the menu scene loads, so the lobby finds it from its start; -1 leaves the key
    // unset.
    if (savedRegion >= 0) ctx.prefs().SetInt("region", savedRegion);
    if (!transport) {
      // Counted once per CreateClient call, here and in Fill, to keep `peer` in step with the ids
      // the service's network uses. A client created without counting would shift the later ones.
      client->peer = NextPeer();
      transport = service_.CreateClient();
    }
    client->room = &engine::net::RoomClient::Install(ctx, std::move(transport));
    // Well under RunUntil's default of 5000 ms, so a cut link is noticed before the wait gives up.
    client->room->SetTimeoutMs(1000);
    EXPECT_TRUE(scenes.LoadScene(0));
    ctx.Step(kFrameMs / 1000.0f);
    clients_.push_back(std::move(client));
    // The vector holds pointers, so this reference stays valid when later clients make it grow.
    return *clients_.back();
  }
  // A client connected and admitted to the lobby.
  LobbyClient& Online(const std::string& name, int savedRegion = -1) {
    LobbyClient& c = Add(name, savedRegion);
    c.Do([&](MenuMultiplayer& m) {
      m.IntroducirNombre(name);
      m.Conectarse();
    });
    EXPECT_TRUE(RunUntil([&] { return c.Shown("PanelGame"); })) << name << " not admitted";
    return c;
  }
  // Bare room clients on the service, connected in `region`.
  void Fill(int count, const std::string& region = "us") {
    for (int i = 0; i < count; ++i) {
      NextPeer();
      fillers_.push_back(std::make_unique<engine::net::RoomClient>(service_.CreateClient()));
      fillers_.back()->Connect({region, "1", "filler" + std::to_string(fillers_.size())});
    }
    // Waits for the fillers of earlier calls too, as the list is shared.
    ASSERT_TRUE(RunUntil([&] {
      for (const auto& f : fillers_) {
        if (!f->IsConnected()) return false;
      }
      return true;
    }));
  }
  engine::net::RoomClient& filler(size_t i) { return *fillers_.at(i); }
  void DropFillers() {
    for (auto& f : fillers_) f->Disconnect();
    Run(100);
  }

  // Clients and fillers run before the service advances, by the same 10 ms. Fillers have no
  // context to step them, so they are serviced by hand.
  void Frame() {
    for (auto& c : clients_) c->ctx->Step(kFrameMs / 1000.0f);
    for (auto& f : fillers_) f->Service();
    service_.Advance(kFrameMs);
  }
  // Rounds up to whole frames: Run(15) steps two, which is 20 ms.
  void Run(int64_t ms) {
    for (int64_t t = 0; t < ms; t += kFrameMs) Frame();
  }
  // `done` is tested before the first frame and once more after the loop, so it must bear repeated
  // calls; a condition that already holds costs no frame.
  template <class F>
  bool RunUntil(F done, int64_t maxMs = 5000) {
    for (int64_t t = 0; t < maxMs && !done(); t += kFrameMs) Frame();
    return done();
  }

  server::InProcessService& service() { return service_; }

 private:
  engine::net::PeerId NextPeer() { return ++peers_; }

  // Declared before the clients and fillers so that it is destroyed after them, while their
  // transports may still refer to it.
  server::InProcessService service_;
  engine::net::PeerId peers_ = 0;
  std::vector<std::unique_ptr<LobbyClient>> clients_;
  std::vector<std::unique_ptr<engine::net::RoomClient>> fillers_;
};

}  // namespace cumbre::test
