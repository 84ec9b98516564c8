#pragma once
// The items fixture (tests/fixtures/world/items.json): pools of scrap and a key in the world,
// the local inventory, a falling platform, a rolling boulder and a waterfall before the main
// camera, around the character templates of assets/templates. The item database is the game's
// own (assets/items/items.json).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/DataAsset.h"
#include "engine/core/JournalFields.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderTypes.h"
#include "frame/DataBaseInventory.h"
#include "frame/ManageGame.h"
#include "tests/fixtures/player/Course.h"
#include "tests/frame/MapScene.h"
#include "world/Inventario.h"
#include "world/ItemPickup.h"
#include "world/ManageObjects.h"

namespace cumbre::test {

inline constexpr const char* kItemsScene = "tests/fixtures/world/items.json";
inline constexpr int kScrapPool = 2;
inline constexpr int kKeyPool = 3;
inline constexpr int kScrap = 2;
inline constexpr int kKey = 3;

// Readies a client's context for the fixture: types, phone input, base folder, the characters'
// controller and the item database.
inline void ReadyForItems(engine::Context& ctx) {
  RegisterTypes();
  engine::Input::Of(ctx).UseScripted().SetPlatform({.isPhone = true, .isTouchScreen = true});
  engine::Platform::Of(ctx).SetAdvertising(std::make_unique<engine::ScriptedAdvertising>());
  LoadCharacterAssets(ctx);
}

// What one client's journal and world say about items.
struct ItemsView {
  engine::Context* ctx = nullptr;
  std::vector<nlohmann::json>* records = nullptr;

  ManageGame* game() const {
    engine::ContextScope scope(*ctx);
    return Game();
  }
  ItemPickup* pickup(int idPool, int idView) const {
    ManageGame* g = game();
    return g && g->mobj ? dynamic_cast<ItemPickup*>(g->mobj->GetObject(idPool, idView)) : nullptr;
  }
  Inventario* inventory() const { return game() ? game()->iv.get() : nullptr; }
  Item* kind(int id) const {
    engine::ContextScope scope(*ctx);
    return game()->dataBaseIv->GetObjFromList(id);
  }
  int amount(int id) const { return kind(id)->amount; }
  // The view ids in the slot of that kind; empty without a slot.
  std::vector<int> slot(int id) const {
    const DiccionarioObjIv* s = inventory()->GetPackByIdData(id);
    return s ? s->lista : std::vector<int>{};
  }
  std::string counter(int id) const {
    const DiccionarioObjIv* s = inventory()->GetPackByIdData(id);
    return s && s->propiedades && s->propiedades->counter ? s->propiedades->counter->text : "";
  }
  // The values of `field` in the records of `kind` (whose "what" is `what`, when given).
  std::vector<std::string> Journaled(const std::string& kind, const std::string& what,
                                     const std::string& field) const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : *records) {
      if (r.value("kind", "") != kind) continue;
      if (!what.empty() && r.value("what", "") != what) continue;
      out.push_back(r.contains(field) ? r[field].dump() : "");
    }
    return out;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const nlohmann::json& r : *records) {
      if (r.value("kind", "") == "message shown") out.push_back(r.value("text", ""));
    }
    return out;
  }
};

}  // namespace cumbre::test
