// The main menu: the controls it fills from the saved settings when it opens, what each change
// applies and saves, the single-player start, the privacy consent, quitting and addresses.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "frame/ManageEvent.h"
#include "menus/Menu.h"
#include "tests/menus/MenusFixture.h"

namespace cumbre::test {
namespace {

using Data = PlayerPrefsData::Data;

// Drives a real Menu in both directions. Saved preferences flow into the controls when the menu's
// object is switched on, and control changes flow back through the bound operations into the
// render settings, the SaveLoad values and the preferences. A test that needs saved values writes
// them before Build, because opening is what reads them. The language counter moves only if Hub
// has put a ManageEvent in the world, so where Hub is called relative to Build decides which
// changes are counted.
class MainMenu : public MenusFixture {
 protected:
  // The menu's controls, each bound to the operation its change applies, as the scene binds
  // them; the menu's creation hook runs when its object is switched on.
  Menu* Build() {
    engine::Object* root = ctx.world().CreateObject("Menu");
    // Switched off before the component is added, so that the creation hook meets a menu whose
    // controls and listeners are all in place, not null pointers.
    root->SetActive(false);
    menu = root->AddComponent<Menu>();
    menu->idioma = Dropdown("Idioma", {"English", "Espanol", "Russkiy", "Portugues"});
    menu->calidad = Dropdown("Calidad", {"Low", "Medium", "High"});
    menu->fps = Dropdown("Fps", {"60", "30"});
    // Six options, indexes 0 to 5, which is why a saved region of 7 is expected to open as 5.
    menu->region = Dropdown("Region", {"us", "eu", "asia", "a", "b", "c"});
    auto* slider = ctx.world().CreateObject("Sensibilidad")->AddComponent<engine::Slider>();
    // The range has to hold the values the tests use: 2, 3.5 and 4.
    slider->SetMaxValue(10);
    menu->sensibilidad = slider;
    menu->nombre = ctx.world().CreateObject("Nombre")->AddComponent<engine::InputField>();
    // Bound before the menu opens, so filling a control with a new value runs the same operation
    // as a player's change. That is how an opening can save a key or announce a language. Region
    // and nombre get no listener here.
    menu->idioma->onValueChanged.AddListener(menu, &Menu::Idioma);
    menu->calidad->onValueChanged.AddListener(menu, &Menu::Calidad);
    menu->fps->onValueChanged.AddListener(menu, &Menu::Fps);
    slider->onValueChanged.AddListener(menu, &Menu::Sensibilidad);
    root->SetActive(true);
    return menu;
  }
  engine::Dropdown* Dropdown(const std::string& name, const std::vector<std::string>& options) {
    auto* dropdown = ctx.world().CreateObject(name)->AddComponent<engine::Dropdown>();
    dropdown->AddOptions(options);
    return dropdown;
  }
  // Counts language announcements. The listener captures the fixture, whose counter it raises.
  ManageEvent* Hub() {
    ManageEvent* hub = ctx.world().CreateObject("Hub")->AddComponent<ManageEvent>();
    hub->UpdateLanguage.AddListener([this] { ++languageChanges; });
    return hub;
  }

  Menu* menu = nullptr;
  int languageChanges = 0;
};

// One state of the preferences and what the menu must show for it. The four integers are option
// indexes, not the option texts: fps 1 is the entry "30".
struct Opening {
  const char* name;
  std::map<std::string, Data> saved;
  int calidad, fps, region, idioma;
  float sensibilidad;
  std::string nombre;
  int languageChanges;
  // Keys the opening itself saves: a control filled with the value it had saves nothing.
  std::set<std::string> savedByOpening;
};

class MenuOpening : public MainMenu, public ::testing::WithParamInterface<Opening> {};

TEST_P(MenuOpening, FillsTheControlsFromTheSavedSettings) {
  const Opening& c = GetParam();
  // Made before the menu so that an announcement during the opening is counted: a saved idioma of
  // 3 gives 1, an unsaved one gives 0.
  Hub();
  for (const auto& [key, value] : c.saved) save->SaveData(key, value);
  const char* keys[] = {"idioma", "calidad", "fps", "region", "sensibilidad", "nombre"};
  // Keys present before the opening are set aside, so the later comparison sees new keys alone. In
  // RegionAboveTheLast, "region" is already here and just "sensibilidad" is added.
  std::set<std::string> before;
  for (const char* key : keys) {
    if (ctx.prefs().HasKey(key)) before.insert(key);
  }
  Build();
  EXPECT_EQ(menu->calidad->value(), c.calidad);
  EXPECT_EQ(menu->fps->value(), c.fps);
  EXPECT_EQ(menu->region->value(), c.region);
  EXPECT_EQ(menu->idioma->value(), c.idioma);
  EXPECT_FLOAT_EQ(menu->sensibilidad->value(), c.sensibilidad);
  EXPECT_EQ(menu->nombre->text(), c.nombre);
  EXPECT_EQ(SaveLoad::nombre.get(), c.nombre);
  EXPECT_EQ(SaveLoad::idioma.get(), c.idioma);
  EXPECT_EQ(languageChanges, c.languageChanges);
  std::set<std::string> added;
  for (const char* key : keys) {
    if (ctx.prefs().HasKey(key) && !before.contains(key)) added.insert(key);
  }
  EXPECT_EQ(added, c.savedByOpening);
}

// Out-of-range values are treated in two ways: a region goes to the nearest end (7 to 5, -1 to 0),
// while a language of 9 falls back to 0, not to the last entry, 3. Unsaved sensitivity opens as 2,
// which differs from the slider's starting value, so the change fires and its key is saved.
INSTANTIATE_TEST_SUITE_P(
    Saved, MenuOpening,
    ::testing::Values(
        Opening{"NothingSaved", {}, 0, 0, 0, 0, 2, "", 0, {"sensibilidad"}},
        Opening{"AllSaved",
                {{"calidad", int32_t{1}},
                 {"fps", int32_t{1}},
                 {"sensibilidad", 3.5f},
                 {"region", int32_t{2}},
                 {"nombre", std::string("Ana")},
                 {"idioma", int32_t{3}}},
                1,
                1,
                2,
                3,
                3.5f,
                "Ana",
                1,
                {}},
        Opening{
            "RegionAboveTheLast", {{"region", int32_t{7}}}, 0, 0, 5, 0, 2, "", 0, {"sensibilidad"}},
        Opening{
            "NegativeRegion", {{"region", int32_t{-1}}}, 0, 0, 0, 0, 2, "", 0, {"sensibilidad"}},
        Opening{
            "UnknownLanguage", {{"idioma", int32_t{9}}}, 0, 0, 0, 0, 2, "", 0, {"sensibilidad"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, EachChangeAppliesAndSavesItsSetting) {
  Build();
  // Made after the opening, so the counter holds just the changes of this test.
  Hub();
  engine::RenderSettings& render = engine::RenderSettings::Of(ctx);
  struct Case {
    int option;
    int rate;
  };
  // Calls the operation directly, which allows option 2, an entry the dropdown lacks: it applies
  // 30 like option 1, yet is saved as 2. The order makes the rate change at each step.
  for (const Case c : {Case{1, 30}, Case{0, 60}, Case{2, 30}}) {
    menu->Fps(c.option);
    EXPECT_EQ(render.targetFrameRate(), c.rate) << "option " << c.option;
    EXPECT_EQ(SaveLoad::fps.get(), c.option);
    EXPECT_EQ(save->GetData("fps"), Data(int32_t{c.option}));
  }
  // From here the change goes through the control, so the listener's binding is tested along with
  // the operation.
  menu->calidad->SetValue(1);
  EXPECT_EQ(render.qualityLevel(), 1);
  EXPECT_EQ(SaveLoad::calidad.get(), 1);
  EXPECT_EQ(save->GetData("calidad"), Data(int32_t{1}));
  menu->sensibilidad->SetValue(4);
  EXPECT_FLOAT_EQ(SaveLoad::sensibilidad.get(), 4);
  EXPECT_EQ(save->GetData("sensibilidad"), Data(4.0f));
  // Build makes no control for this setting, so its operation is called directly.
  menu->SensibilidadTurret(1.5f);
  EXPECT_FLOAT_EQ(SaveLoad::sensibilidadTurret.get(), 1.5f);
  EXPECT_EQ(save->GetData("sensibilidadTurret"), Data(1.5f));
  menu->idioma->SetValue(2);
  EXPECT_EQ(SaveLoad::idioma.get(), 2);
  EXPECT_EQ(save->GetData("idioma"), Data(int32_t{2}));
  EXPECT_EQ(languageChanges, 1);
  menu->idioma->SetValue(2);  // the same value: nothing again
  EXPECT_EQ(languageChanges, 1);
  menu->Online();
  EXPECT_TRUE(SaveLoad::multijugador.get());
  menu->Offline();
  EXPECT_FALSE(SaveLoad::multijugador.get());
}

TEST_F(MainMenu, AQualityTheEngineRefusesIsNotSaved) {
  Build();
  // An accepted level other than 0 comes first, so that the 1 expected below is a kept value and
  // not a default. After the refusal the engine, the SaveLoad value and the preference must still
  // agree.
  menu->Calidad(1);
  engine::log::Capture log;
  menu->Calidad(7);
  EXPECT_EQ(engine::RenderSettings::Of(ctx).qualityLevel(), 1);
  EXPECT_EQ(SaveLoad::calidad.get(), 1);
  EXPECT_EQ(save->GetData("calidad"), Data(int32_t{1}));
  EXPECT_TRUE(log.Contains("quality level 7 refused"));
}

TEST_F(MainMenu, ALanguageChangeWithoutAHubStillAppliesAndSaves) {
  Build();
  // No ManageEvent exists in this world, so the announcement has no receiver; the value must be
  // applied and stored all the same.
  menu->Idioma(1);
  EXPECT_EQ(SaveLoad::idioma.get(), 1);
  EXPECT_EQ(save->GetData("idioma"), Data(int32_t{1}));
}

TEST_F(MainMenu, ThePrivacyChoiceIsStoredForTheAdvertising) {
  Build();
  // Refusing stores 1 and accepting stores 0. Refusing goes first so that the 0 has to be written
  // over a 1 and cannot be the reading of a missing key.
  menu->Rechazar();
  EXPECT_EQ(ctx.prefs().GetInt(Menu::kConsentKey), 1);
  menu->Aceptar();
  EXPECT_EQ(ctx.prefs().GetInt(Menu::kConsentKey), 0);
}

TEST_F(MainMenu, QuitAndWebAddressesGoToTheApplication) {
  Build();
  // Installed before the calls, since it records what the menu asks of the application: the https
  // address is passed on, the file address leaves no entry.
  auto& app =
      engine::Platform::Of(ctx).SetApplication(std::make_unique<engine::ScriptedApplication>());
  menu->OpenUrl("https://example.org/privacy");
  menu->OpenUrl("file:///etc/passwd");
  EXPECT_EQ(app.openedUrls, std::vector<std::string>{"https://example.org/privacy"});
  menu->Salir();
  EXPECT_TRUE(app.quitRequested);
}

}  // namespace
}  // namespace cumbre::test
