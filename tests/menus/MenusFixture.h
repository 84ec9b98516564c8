#pragma once
// A client with the small scene chain of tests/fixtures/menus in its build list ("Menu",
// "Load", two maps, a broken file and a scene whose file is missing), the saved-settings
// records the menus use, scripted input and an advertising stand-in that counts what it is
// asked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "frame/SaveLoad.h"

namespace cumbre::test {

inline constexpr float kDt = 1.0f / 60;

class CountingAdvertising : public engine::Advertising {
 public:
  void ShowInterstitial() override { ++interstitials; }
  bool CanShowAppOpen() override {
    ++appOpenQuestions;
    if (onAsked) onAsked();
    return appOpenReady;
  }
  void ShowAppOpen() override { ++appOpens; }

  bool appOpenReady = false;
  int interstitials = 0;
  int appOpenQuestions = 0;
  int appOpens = 0;
  std::function<void()> onAsked;
};

class MenusFixture : public ::testing::Test {
 protected:
  MenusFixture() {
    RegisterGameTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    engine::RegisterAudioTypes();
    engine::AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
    scenes.AddToBuildList("Menu", "tests/fixtures/menus/menu.json");
    scenes.AddToBuildList("Load", "tests/fixtures/menus/load.json");
    scenes.AddToBuildList("Course", "tests/fixtures/menus/course.json");
    scenes.AddToBuildList("Other", "tests/fixtures/menus/other.json");
    scenes.AddToBuildList("Broken", "tests/fixtures/menus/broken.json");
    scenes.AddToBuildList("Missing", "tests/fixtures/menus/missing.json");
    save = ctx.world().CreateObject("Save")->AddComponent<SaveLoad>();
    save->datos = {{"idioma", PlayerPrefsData::kInt},
                   {"calidad", PlayerPrefsData::kInt},
                   {"fps", PlayerPrefsData::kInt},
                   {"region", PlayerPrefsData::kInt},
                   {"sensibilidad", PlayerPrefsData::kFloat},
                   {"nombre", PlayerPrefsData::kString},
                   {"sensibilidadTurret", PlayerPrefsData::kFloat}};
  }

  // A user-interface element of type T on a rectangle of its own.
  template <class T>
  T* Ui(const std::string& name, engine::Object* parent = nullptr) {
    engine::Object* o = ctx.world().CreateObject(name, parent);
    o->AddComponent<engine::RectTransform>();
    return o->AddComponent<T>();
  }

  const std::string& ActiveScene() const { return scenes.activeScene().name; }

  engine::Context ctx{"menus"};
  engine::ContextScope scope{ctx};
  engine::SceneManager& scenes = engine::SceneManager::Of(ctx);
  engine::ScriptedInput& script = engine::Input::Of(ctx).UseScripted();
  CountingAdvertising& ads =
      engine::Platform::Of(ctx).SetAdvertising(std::make_unique<CountingAdvertising>());
  SaveLoad* save = nullptr;
};

}  // namespace cumbre::test
