/*
 * Builds a map scene in the caller's context and wires the train's parts to one another and to the
 * map's ManageGame, so that a test can call them directly. The lever's listener, the station and
 * the passenger attacher all hold the same locomotive. After construction a test sets its scrap,
 * steps the context, and reads journal records back through the sink installed in the constructor.
 * The context must outlive the scene, whose destructor still reaches its journal.
 */
#pragma once
// A single-player map scene with a train: a square loop for the locomotive, its cab lever
// (which toggles it), the upgrade station with a health, a speed and an armour level, the
// passenger attacher, the player's health, and the creatures' view of the train.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/SplineLocomotive.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frame/playerHealth.h"
#include "tests/frame/MapScene.h"
#include "train/LocomotoraLever.h"
#include "train/LocomotoraUpgrade.h"
#include "train/TrainAttachPassenger.h"
#include "train/Tren.h"
#include "world/Inventario.h"

namespace cumbre::test {

class TrainScene {
 public:
  static constexpr int kStationLayer = 9;

  explicit TrainScene(engine::Context& ctx) : ctx_(ctx), scope_(ctx) {
    // Installed before MapScene is built, so that records written during its construction are kept
    // too.
    ctx.journal().SetSink([this](const nlohmann::json& r) { records.push_back(r); });
    map = std::make_unique<MapScene>(ctx);
    engine::World& world = ctx.world();
    engine::World::Construction construction(world);
    loco = world.CreateObject("Locomotive")->AddComponent<engine::SplineLocomotive>();
    // Four sides of 20, so a progress of 0.25 is the corner at (20, 0, 0).
    loco->points = {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}};
    loco->maxSpeed = 6;
    lever = world.CreateObject("Lever")->AddComponent<LocomotoraLever>();
    lever->object().SetLayer(kStationLayer);
    lever->Evento.AddListener([this] {
      ++pulls;
      loco->Toggle();
    });
    station = world.CreateObject("Station")->AddComponent<LocomotoraUpgrade>();
    station->object().SetLayer(kStationLayer);
    station->baseLocomotive = loco;
    station->TrainHealth = Ui<engine::Image>(world, "TrainHealth");
    station->scrapCount = Ui<engine::Text>(world, "ScrapCount");
    station->UIPanel = &world.CreateObject("Panel")->transform();
    station->UIPanel->object().SetActive(false);
    station->msm = {"is using the station", "usa la estacion"};
    // Arguments are id, scrap needed and scrap held: health starts at 5 of 10, half full, while
    // speed (2) and armour (4) start empty. There is no id 3.
    station->trainLevel = {Level(world, 1, 10, 5), Level(world, 2, 4, 0), Level(world, 4, 5, 0)};
    passenger = world.CreateObject("Passengers")->AddComponent<TrainAttachPassenger>();
    passenger->train = loco;
    passenger->clonePlayerLocal = &world.CreateObject("Marker")->transform();
    // As a child of the locomotive, the marker is carried along when the train moves or turns.
    passenger->clonePlayerLocal->SetParent(&loco->transform());
    health = world.CreateObject("Health")->AddComponent<playerHealth>();
    // Shares the station's image, so the bar that strikes lower is also the one that shields a
    // rider.
    health->barHealTrain = station->TrainHealth;
    tren = world.CreateObject("Tren")->AddComponent<Tren>();
    tren->passenger = passenger;
    tren->upgrade = station;
    iv = world.CreateObject("Inventory")->AddComponent<Inventario>();
    map->game->iv = iv;
    map->game->ph = health;
    map->game->locomotora = station;
    map->game->passenger = passenger;
  }

  // The journal outlives the scene: it stops writing here first.
  ~TrainScene() { ctx_.journal().SetSink({}); }
  // The journal sink and the lever's listener capture this, so a copy would leave both pointing at
  // the first scene.
  TrainScene(const TrainScene&) = delete;
  TrainScene& operator=(const TrainScene&) = delete;

  ManageGame* game() const { return map->game; }
  // The local player holds `n` scrap, in one inventory slot.
  void GiveScrap(int n) {
    Item* scrap = map->items->GetObjFromList(LocomotoraUpgrade::kScrapId);
    iv->diccionario.clear();
    scrap->amount = n;
    std::vector<int> views;
    for (int i = 1; i <= n; ++i) views.push_back(i);
    // With no scrap there is no slot at all, rather than a slot with an empty list of views.
    if (n > 0) iv->diccionario.emplace_back(1, scrap->id, views, nullptr, scrap, nullptr);
  }
  // Reads the item's amount, not the slot, so the two can be made to disagree.
  int Scrap() const { return map->items->GetObjFromList(LocomotoraUpgrade::kScrapId)->amount; }
  // Steps the world `seconds` of game time in frames of 20 ms.
  void Run(float seconds) {
    // A part frame is run whole: Run(0.05f) takes three steps, 60 ms.
    for (float t = 0; t < seconds; t += 0.02f) ctx_.Step(0.02f);
  }
  // Asking for "message" returns the text of the messages shown; another name is matched against
  // the record's "what" field and returns the whole record as JSON text.
  std::vector<std::string> Journaled(const std::string& what) const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : records) {
      if (r.value("kind", "") == "message shown" && what == "message") {
        out.push_back(r.value("text", ""));
      } else if (r.value("what", "") == what) {
        out.push_back(r.dump());
      }
    }
    return out;
  }

  std::vector<nlohmann::json> records;
  std::unique_ptr<MapScene> map;
  engine::SplineLocomotive* loco = nullptr;
  LocomotoraLever* lever = nullptr;
  LocomotoraUpgrade* station = nullptr;
  TrainAttachPassenger* passenger = nullptr;
  playerHealth* health = nullptr;
  Inventario* iv = nullptr;
  Tren* tren = nullptr;
  int pulls = 0;

 private:
  // A HUD element: a rect transform and `T`.
  template <class T>
  static T* Ui(engine::World& world, const std::string& name) {
    engine::Object* o = world.CreateObject(name);
    o->AddComponent<engine::RectTransform>();
    return o->AddComponent<T>();
  }
  static TrainLevel Level(engine::World& world, int id, int needed, int amount) {
    TrainLevel level;
    level.name = "level " + std::to_string(id);
    level.id = id;
    level.scrapNeeded = needed;
    level.actualAmount = amount;
    level.pressSucces = {0, 1, 0, 1};
    level.pressFail = {1, 0, 0, 1};
    level.complete = {0, 0, 1, 1};
    std::string name = "Level" + std::to_string(id);
    level.button = Ui<engine::Button>(world, name + "Button");
    level.bar = Ui<engine::Image>(world, name + "Bar");
    return level;
  }

  engine::Context& ctx_;
  // Initialised before the constructor body, so all the wiring runs inside this scope.
  engine::ContextScope scope_;
};

}  // namespace cumbre::test
