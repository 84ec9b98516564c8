#pragma once
// A small map scene built in code, as a map scene file would lay it out: the event hub, the
// saved settings, start and revival points, a message container and line, character templates
// and the game manager. The character template carries a probe that stands in for the player
// controller: its creation hook adds the character's view to the game manager.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/net/NetTypes.h"
#include "engine/net/NetworkView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "frame/ControlRising.h"
#include "frame/DataBaseInventory.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/RisingPoint.h"
#include "frame/SaveLoad.h"
#include "multiplayer/DataMultiplayer.h"

namespace cumbre::test {

// Stands in for the player controller, which registers its character online.
class SpawnProbe : public engine::Component {
 public:
  void OnCreate() override {
    ManageGame* game = ManageGame::mg.get().get();
    if (game && game->IsMultiplayer) game->AddPlayer(GetComponent<engine::net::NetworkView>());
  }
};

// Records what the scene's hub events hand it.
class HubProbe : public engine::Component {
 public:
  void Count(int players) { counts.push_back(players); }
  std::vector<int> counts;

  static void Describe(engine::TypeBuilder<HubProbe>& t) { t.Method("Count", &HubProbe::Count); }
};

inline void RegisterTypes() {
  RegisterGameTypes();
  engine::RegisterUiTypes();
  engine::net::RegisterNetTypes();
  engine::Registry::Global().Register<DataMultiplayer>();
  engine::Registry::Global().Register<SpawnProbe>();
  engine::Registry::Global().Register<HubProbe>();
}

struct SceneOptions {
  int pointCount = 3;
  // The characters a scene offers; each template's name is a character id.
  std::vector<std::string> characters{"Knight", "Ranger"};
  std::string playerId = "Ranger";
  std::vector<ObjGameMode> modes{};
  bool withPoints = true;
  // Changes the scene before its hooks run.
  std::function<void(class MapScene&)> configure{};
};

// Every id has a "start" place at x = 10 × id and a "rising" place at x = 100 × id.
class MapScene {
 public:
  explicit MapScene(engine::Context& ctx, SceneOptions options = {}) {
    RegisterTypes();
    engine::World& world = ctx.world();
    engine::World::Construction construction(world);
    hub = world.CreateObject("Hub")->AddComponent<ManageEvent>();
    save = world.CreateObject("Save")->AddComponent<SaveLoad>();
    save->PlayerId = options.playerId;
    if (options.withPoints) rising = BuildPoints(world, options.pointCount);
    papel = &world.CreateObject("Papel")->transform();
    textClone = world.CreateTemplate("Line");
    textClone->AddComponent<engine::RectTransform>();
    textClone->AddComponent<engine::Text>();
    for (const std::string& id : options.characters) {
      engine::Object* t = world.CreateTemplate(id);
      t->AddComponent<engine::net::NetworkView>();
      t->AddComponent<DataMultiplayer>();
      t->AddComponent<SpawnProbe>();
      engine::AssetRegistry::Of(ctx).AddTemplate(t);
      templates.push_back(t);
    }
    items = std::make_shared<DataBaseInventory>();
    items->listaObjetos.resize(2);
    items->listaObjetos[0].id = 1;
    items->listaObjetos[0].amount = 4;
    items->listaObjetos[1].id = 2;
    items->listaObjetos[1].amount = 7;
    game = world.CreateObject("Game")->AddComponent<ManageGame>();
    game->cr = rising;
    game->papel = papel;
    game->textClone = textClone;
    game->objGameMode = std::move(options.modes);
    game->dataBaseIv = engine::AssetRef<DataBaseInventory>("items", items);
    for (engine::Object* t : templates) game->jugadoresClone.emplace_back(t);
    if (options.configure) options.configure(*this);
  }

  engine::Vec3 StartOf(int id) const { return {10.0f * id, 0, 0}; }

  ManageEvent* hub = nullptr;
  SaveLoad* save = nullptr;
  ControlRising* rising = nullptr;
  engine::Transform* papel = nullptr;
  engine::Object* textClone = nullptr;
  std::vector<engine::Object*> templates;
  std::shared_ptr<DataBaseInventory> items;
  ManageGame* game = nullptr;

 private:
  static ControlRising* BuildPoints(engine::World& world, int count) {
    auto* control = world.CreateObject("Points")->AddComponent<ControlRising>();
    PackPoints start{"start", {}};
    PackPoints revive{"rising", {}};
    for (int id = 1; id <= count; ++id) {
      control->points.push_back(Points{id, true, ""});
      start.points.emplace_back(Place(world, "start", id, 10.0f * id));
      revive.points.emplace_back(Place(world, "rising", id, 100.0f * id));
    }
    control->packPoints = {start, revive};
    return control;
  }
  static RisingPoint* Place(engine::World& world, const std::string& pack, int id, float x) {
    engine::Object* o = world.CreateObject(pack + std::to_string(id));
    o->transform().SetPosition({x, 0, 0});
    auto* point = o->AddComponent<RisingPoint>();
    point->idPoint = id;
    point->point = &o->transform();
    return point;
  }
};

}  // namespace cumbre::test
