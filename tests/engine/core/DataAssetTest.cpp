// Data assets read from their own files: the record's fields through its field table, its
// templates loaded first and named as "template:Name", the asset registered under the file's
// name; a bad file is refused with the file and the field, and registers nothing, not even its
// templates.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Object.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// A minimal record type for LoadDataAsset: its Describe lists a plain value, a list and a
// reference, and the names given there are the keys a file uses under "fields".
struct Shelf {
  static constexpr std::string_view kAssetKind = "shelf";
  std::string title;
  std::vector<int> counts;
  Ref<Object> slot;

  static void Describe(StructBuilder<Shelf>& s) {
    s.Field("title", &Shelf::title).Field("counts", &Shelf::counts).Field("slot", &Shelf::slot);
  }
};

class DataAssetTest : public ::testing::Test {
 protected:
  // Only scope_ is named here; folder_ and ctx_ have already been built by their own initialisers,
  // because members are built in declaration order.
  DataAssetTest() : scope_(ctx_) {
    AssetRegistry::Of(ctx_).SetBaseFolder(folder_.path());
    Write("Slot.json", R"({"objects": [{"id": "root", "name": "Slot"}]})");
  }
  void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a loader opens it. Writing an existing name replaces its text.
    std::ofstream(folder_.path() / name) << text;
  }

  // The order of these three members matters: scope_ needs a finished ctx_, and on destruction the
  // scope closes first, then the context goes, then the folder.
  testsupport::TempFolder folder_{"dataasset"};
  Context ctx_{"data", 1};
  ContextScope scope_;
};

TEST_F(DataAssetTest, FieldsAndTemplatesLoadAndTheAssetIsRegisteredByName) {
  Write("shelf.json", R"({"name": "books", "templates": ["Slot.json"],
                          "fields": {"title": "Top", "counts": [1, 2], "slot": "template:Slot"}})");
  const auto shelf = LoadDataAsset<Shelf>(ctx_, "shelf.json");
  EXPECT_EQ(AssetRegistry::Of(ctx_).Find<Shelf>("books"), shelf);
  EXPECT_EQ(shelf->title, "Top");
  EXPECT_EQ(shelf->counts, (std::vector<int>{1, 2}));
  // The slot refers to the registered template itself, not to an object made from it.
  EXPECT_EQ(shelf->slot.get(), AssetRegistry::Of(ctx_).FindTemplate("Slot"));
}

TEST_F(DataAssetTest, BadFilesAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The row with both Slot.json and the count 0.5 fails only after its template has loaded, so it
  // shows that the template is taken back out again. The last row is cut off in the middle of the
  // JSON, so the file name is all that its message is checked for.
  const Case cases[] = {
      {R"({"fields": {}})", "'name'"},
      {R"({"name": "", "fields": {}})", "'name'"},
      {R"([1, 2])", "as a JSON object"},
      {R"({"name": "x", "colour": 1})", "unknown key 'colour'"},
      {R"({"name": "x", "fields": {"counts": ["two"]}})", "counts[0]"},
      {R"({"name": "x", "templates": ["Slot.json"], "fields": {"counts": [0.5]}})", "counts[0]"},
      {R"({"name": "x", "fields": {"shelves": 1}})", "shelves"},
      {R"({"name": "x", "fields": {"slot": "template:Nope"}})", "unknown template 'Nope'"},
      {R"({"name": "x", "fields": {"slot": "floor"}})", "templates only"},
      {R"({"name": "x", "templates": "Slot.json"})", "templates"},
      {R"({"name": )", "shelf.json"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // All rows reuse one file name and one context, so each row has to leave the registry as it
    // found it.
    Write("shelf.json", k.text);
    try {
      LoadDataAsset<Shelf>(ctx_, "shelf.json");
      ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("shelf.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(k.expected), std::string::npos) << e.what();
    }
    EXPECT_TRUE(AssetRegistry::Of(ctx_).Names<Shelf>().empty());
    EXPECT_TRUE(AssetRegistry::Of(ctx_).TemplateNames().empty());
  }
  // A path that climbs out of the base folder and a file that was not written there raise the same
  // error type.
  EXPECT_THROW(LoadDataAsset<Shelf>(ctx_, "../shelf.json"), SceneError);
  EXPECT_THROW(LoadDataAsset<Shelf>(ctx_, "missing.json"), SceneError);
}

}  // namespace
}  // namespace engine
