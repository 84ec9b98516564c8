// The saved settings: typed records over the preferences store, settings that survive a
// restart, the customization choices, the one persistent instance and the per-client run-time
// values.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "frame/SaveLoad.h"

namespace cumbre {
namespace {

using Data = PlayerPrefsData::Data;

// The records tie each key to the one kind of value it may hold. The last record carries a kind
// that matches none of the three supported ones, for the tests that expect it to be refused in
// both directions.
class Settings : public ::testing::Test {
 protected:
  Settings() : scope_(ctx_) {
    save_ = ctx_.world().CreateObject("Save")->AddComponent<SaveLoad>();
    save_->datos = {{"sensibilidad", PlayerPrefsData::kFloat},
                    {"idioma", PlayerPrefsData::kInt},
                    {"nombre", PlayerPrefsData::kString},
                    {"broken", 3}};
  }
  engine::Context ctx_;
  engine::ContextScope scope_;
  SaveLoad* save_;
};

struct RoundTrip {
  const char* name;
  const char* key;
  Data value;
};

class SettingsRoundTrip : public Settings, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(SettingsRoundTrip, ReadsBackWhatWasSaved) {
  save_->SaveData(GetParam().key, GetParam().value);
  EXPECT_EQ(save_->GetData(GetParam().key), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsRoundTrip,
                         ::testing::Values(RoundTrip{"Float", "sensibilidad", Data(2.5f)},
                                           RoundTrip{"Int", "idioma", Data(int32_t{3})},
                                           RoundTrip{"String", "nombre", Data(std::string("Ana"))},
                                           RoundTrip{"EmptyString", "nombre", Data(std::string())}),
                         [](const auto& info) { return info.param.name; });

// Reading needs a record, a stored value and a supported kind, and each key here lacks one of
// them. Saving an unlisted key changes nothing, so the 4 written straight to the store survives
// the attempt to save 5.
TEST_F(Settings, NothingIsReadWithoutARecordOrAStoredValue) {
  EXPECT_EQ(save_->GetData("idioma"), std::nullopt);
  ctx_.prefs().SetInt("unlisted", 4);
  EXPECT_EQ(save_->GetData("unlisted"), std::nullopt);
  save_->SaveData("unlisted", Data(int32_t{5}));
  EXPECT_EQ(ctx_.prefs().GetInt("unlisted"), 4);
  ctx_.prefs().SetInt("broken", 1);
  EXPECT_EQ(save_->GetData("broken"), std::nullopt);
}

// The kind must match exactly: an integer is not converted for a float record. The store stays
// untouched and the log names the key.
TEST_F(Settings, AValueOfAnotherKindIsNotStored) {
  engine::log::Capture log;
  save_->SaveData("sensibilidad", Data(int32_t{2}));
  save_->SaveData("broken", Data(int32_t{2}));
  EXPECT_FALSE(ctx_.prefs().HasKey("sensibilidad"));
  EXPECT_FALSE(ctx_.prefs().HasKey("broken"));
  EXPECT_TRUE(log.Contains("'sensibilidad'"));
  EXPECT_TRUE(log.Contains("'broken'"));
}

// The key exists, so this is not a missing value: the integer record reads the text as 0 instead
// of returning nothing.
TEST_F(Settings, AStoredValueOfAnotherKindReadsAsTheStoreDefault) {
  ctx_.prefs().SetString("idioma", "two");
  EXPECT_EQ(save_->GetData("idioma"), Data(int32_t{0}));
}

// The check is made on reading: valid indices are 0 to 3, and 4, -1 and 1000 all read as 0.
TEST_F(Settings, ASavedLanguageOutsideTheFourReadsAsTheFirst) {
  const int32_t cases[][2] = {{0, 0}, {3, 3}, {4, 0}, {-1, 0}, {1000, 0}};
  for (const auto& [saved, read] : cases) {
    ctx_.prefs().SetInt("idioma", saved);
    EXPECT_EQ(save_->GetData("idioma"), Data(read)) << "saved " << saved;
  }
}

// Saving visits every record with the key and writes where the kind fits, while reading stops at
// the first record. After 7 is saved, the first record asks for a string, finds an integer and
// gives the empty default. Saving text then replaces the integer under the same key.
TEST_F(Settings, DuplicateRecordsWriteThroughAllAndReadThroughTheFirst) {
  save_->datos = {
      {"x", PlayerPrefsData::kString}, {"x", PlayerPrefsData::kInt}, {"x", PlayerPrefsData::kInt}};
  save_->SaveData("x", Data(int32_t{7}));  // skips the string record, goes on with the others
  EXPECT_EQ(ctx_.prefs().GetInt("x"), 7);
  EXPECT_EQ(save_->GetData("x"), Data(std::string()));
  save_->SaveData("x", Data(std::string("seven")));
  EXPECT_EQ(save_->GetData("x"), Data(std::string("seven")));
}

TEST(SettingsFile, SurviveARestartOfTheProgram) {
  // The process id in the folder name keeps test processes that run at the same time from sharing
  // a file.
  const auto dir =
      std::filesystem::temp_directory_path() / ("cumbre-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "prefs.json";
  const std::vector<PlayerPrefsData> datos{{"sensibilidad", PlayerPrefsData::kFloat},
                                           {"region", PlayerPrefsData::kInt},
                                           {"nombre", PlayerPrefsData::kString}};
  for (int run = 0; run < 2; ++run) {
    engine::Context ctx;
    engine::ContextScope scope(ctx);
    ctx.SetPrefs(std::make_unique<engine::FilePrefs>(file));
    auto* save = ctx.world().CreateObject("Save")->AddComponent<SaveLoad>();
    save->datos = datos;
    if (run == 0) {
      save->SaveData("sensibilidad", Data(0.75f));
      save->SaveData("region", Data(int32_t{2}));
      save->SaveData("nombre", Data(std::string("Ana<b>")));
      // Ending the first pass destroys its context and store, so the second pass can only get the
      // values from the file.
      continue;
    }
    EXPECT_EQ(save->GetData("sensibilidad"), Data(0.75f));
    EXPECT_EQ(save->GetData("region"), Data(int32_t{2}));
    EXPECT_EQ(save->GetData("nombre"), Data(std::string("Ana<b>")));
  }
  std::filesystem::remove_all(dir);
}

// ---- customization ----

std::vector<std::string> Packs(const SaveLoad& save) {
  // Flattens the choices to "pack=object" in list order, so that one comparison checks both
  // content and order.
  std::vector<std::string> packs;
  for (const auto& c : save.customizeObj) packs.push_back(c.idPack + "=" + c.idObj);
  return packs;
}

// A choice is keyed by its pack: setting it again drops the old entry and appends the new one,
// which is why "map" ends up last with extraId 3. An empty object only drops the entry. Removing a
// pack that is not there does nothing.
TEST_F(Settings, SetObjectReplacesAChoiceAndMovesItToTheEnd) {
  save_->SetObject("map", "forest", TypeData::Hashtable, 2, "MAP");
  save_->SetObject("enemy", "yeti", TypeData::Hashtable, 1, "ENE");
  save_->SetObject("skin", "red", TypeData::NotHashtable, 0, "");
  save_->SetObject("map", "snow", TypeData::Hashtable, 3, "MAP");
  EXPECT_EQ(Packs(*save_), (std::vector<std::string>{"enemy=yeti", "skin=red", "map=snow"}));
  ASSERT_NE(save_->GetHashtable("MAP"), nullptr);
  EXPECT_EQ(save_->GetHashtable("MAP")->extraId, 3);
  EXPECT_EQ(save_->GetHashtable("XYZ"), nullptr);

  save_->SetObject("enemy", "", TypeData::Hashtable, 0, "ENE");
  EXPECT_EQ(Packs(*save_), (std::vector<std::string>{"skin=red", "map=snow"}));
  save_->RemoveCustomizeObj("skin");
  save_->RemoveCustomizeObj("nothing");
  EXPECT_EQ(Packs(*save_), std::vector<std::string>{"map=snow"});
}

// Two packs may share a hashtable key, and list order settles which one is returned. Setting "a"
// again moves it behind "b", so the answer changes to "b".
TEST_F(Settings, GetHashtableGivesTheFirstInListOrder) {
  save_->SetObject("a", "1", TypeData::Hashtable, 1, "K");
  save_->SetObject("b", "2", TypeData::Hashtable, 2, "K");
  EXPECT_EQ(save_->GetHashtable("K")->idPack, "a");
  save_->SetObject("a", "3", TypeData::Hashtable, 3, "K");
  EXPECT_EQ(save_->GetHashtable("K")->idPack, "b");
}

// ---- one instance for the whole run ----

TEST_F(Settings, ReloadingTheFirstSceneKeepsTheFirstInstance) {
  // The first instance is persistent, so clearing the scene spares it along with its choices. A
  // second one does not take over: it is switched off as soon as it is added and gone after the
  // next frame.
  save_->SetObject("map", "forest", TypeData::Hashtable, 2, "MAP");
  EXPECT_EQ(SaveLoad::Save.get().get(), save_);
  EXPECT_TRUE(save_->object().persistent());
  ctx_.world().DestroySceneObjects();
  ctx_.Step(0.1f);
  ASSERT_EQ(SaveLoad::Save.get().get(), save_);

  // A Ref turns false once its object is destroyed, whereas a raw pointer could not be tested
  // after the step.
  engine::Ref<engine::Object> again(ctx_.world().CreateObject("Save"));
  again->AddComponent<SaveLoad>();
  EXPECT_FALSE(again->activeSelf());
  ctx_.Step(0.1f);
  EXPECT_FALSE(again);
  EXPECT_EQ(SaveLoad::Save.get().get(), save_);
  EXPECT_EQ(Packs(*save_), std::vector<std::string>{"map=forest"});
}

// These look like statics but are looked up in the current context, so what one client sets never
// shows in the other. Each still holds its own values when its scope is entered again.
TEST(SettingsStatics, StartAtTheirInitialValuesForEachClient) {
  engine::Context a("a");
  engine::Context b("b");
  {
    engine::ContextScope scope(a);
    EXPECT_EQ(SaveLoad::sensibilidad.get(), 0.1f);
    EXPECT_TRUE(SaveLoad::firstTimeCharacter.get());
    EXPECT_FALSE(SaveLoad::multijugador.get());
    EXPECT_EQ(SaveLoad::nombre.get(), "");
    SaveLoad::sensibilidad = 2.0f;
    SaveLoad::multijugador = true;
    SaveLoad::idioma = 3;
  }
  engine::ContextScope scope(b);
  EXPECT_EQ(SaveLoad::sensibilidad.get(), 0.1f);
  EXPECT_FALSE(SaveLoad::multijugador.get());
  EXPECT_EQ(SaveLoad::idioma.get(), 0);
  // Opened while the scope of the other client is still active: the innermost scope decides which
  // values are seen.
  engine::ContextScope back(a);
  EXPECT_EQ(SaveLoad::sensibilidad.get(), 2.0f);
  EXPECT_EQ(SaveLoad::idioma.get(), 3);
}

}  // namespace
}  // namespace cumbre
