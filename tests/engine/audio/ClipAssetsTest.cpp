// Clip list files: what they register, and the entries they refuse with the file, entry and
// field named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/ClipAssets.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"

namespace engine {
namespace {

using nlohmann::json;

TEST(ClipAssetsTest, TheGamesStepClipsRegisterByName) {
  Context ctx;
  // The scope makes ctx the current Context until the test ends, so it has to be declared after
  // ctx and is destroyed before it.
  ContextScope scope(ctx);
  AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
  const auto clips = LoadClipAssets(ctx, "assets/clips/steps.json");
  // An empty list would let the loop below pass without checking a single clip, so the test stops
  // here instead.
  ASSERT_FALSE(clips.empty());
  for (const auto& clip : clips) {
    // The comparison is of pointers: the registry has to hand back the very clip that was
    // returned, not one with equal fields.
    EXPECT_EQ(AssetRegistry::Of(ctx).Find<AudioClip>(clip->name), clip);
    EXPECT_GT(clip->length, 0);
  }
}

TEST(ClipAssetsTest, ABadListIsRefusedWithTheEntryAndFieldNamed) {
  struct Case {
    const char* list;
    const char* where;
  };
  // Each row is valid JSON that breaks one rule of the list. In the last row both entries are well
  // formed alone, and the repeated name is blamed on the later one, index 1.
  const Case cases[] = {
      {R"([])", "clips"},
      {R"({"clips": {}})", "clips"},
      {R"({"clips": [7]})", "clips[0]"},
      {R"({"clips": [{"length": 1}]})", "clips[0].name"},
      {R"({"clips": [{"name": "", "length": 1}]})", "clips[0].name"},
      {R"({"clips": [{"name": "a"}]})", "clips[0].length"},
      {R"({"clips": [{"name": "a", "length": "1"}]})", "clips[0].length"},
      {R"({"clips": [{"name": "a", "length": -1}]})", "clips[0].length"},
      {R"({"clips": [{"name": "a", "length": 1e30}]})", "clips[0].length"},
      {R"({"clips": [{"name": "a", "length": 1, "loud": true}]})", "clips[0]"},
      {R"({"clips": [{"name": "a", "length": 1}, {"name": "a", "length": 2}]})", "clips[1].name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    try {
      ReadClipList(json::parse(c.list), "steps.json");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      // This is a substring search, so a where of "clips" would also match a message that goes on
      // to "clips[0].name"; a row fixes the start of the path, not its end.
      EXPECT_NE(message.find(std::string("steps.json: ") + c.where), std::string::npos) << message;
      EXPECT_NE(message.find("no clip of this file is registered"), std::string::npos) << message;
    }
  }
}

TEST(ClipAssetsTest, AFileOutsideTheBaseFolderIsNotRead) {
  Context ctx;
  ContextScope scope(ctx);
  AssetRegistry::Of(ctx).SetBaseFolder(CUMBRE_SOURCE_DIR);
  EXPECT_THROW(LoadClipAssets(ctx, "../outside.json"), std::runtime_error);
  EXPECT_THROW(LoadClipAssets(ctx, "assets/clips/missing.json"), std::runtime_error);
}

}  // namespace
}  // namespace engine
