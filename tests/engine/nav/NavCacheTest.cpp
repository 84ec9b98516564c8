// The bake cache: a second build loads the mesh, and a damaged or foreign file is rebuilt.
#include <gtest/gtest.h>

#include <fstream>

#include "NavScenes.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavCache.h"
#include "engine/nav/Navigation.h"

namespace engine {
namespace {

using navtest::AddFloor;
using navtest::TempFolder;
using navtest::TestSettings;

// Checks when Navigation::Build may load a mesh from its cache folder and when it has to bake
// again. The fixture's Build points the navigation at one temporary folder per test, so a later
// build finds the file an earlier one wrote, and the report's fromCache tells which way was taken.
// The damage tests change that file between two builds, then expect a logged warning, a fresh bake
// and a mesh that still answers path queries. Course returns the same geometry on each call, which
// is what lets a second build match the first.
NavGeometry Course() {
  NavGeometry g;
  AddFloor(g, 30, 20);
  g.AddBox(Mat4(1.0f), {0, 1, 0}, {8, 2, 1});
  return g;
}

class NavCacheTest : public testing::Test {
 protected:
  NavBuildReport Build(const NavGeometry& g = Course(), NavSettings s = TestSettings()) {
    Navigation& nav = Navigation::Of(ctx);
    nav.SetCacheFolder(folder.path());
    return nav.Build(g, s);
  }
  void ExpectUsable() {
    // The straight line between these points runs through the wall, so a complete path needs a
    // mesh with the way round intact.
    const NavPath path = Navigation::Of(ctx).CalculatePath({0, 0, -5}, {0, 0, 5});
    EXPECT_EQ(path.status, PathStatus::Complete);
  }

  Context ctx;
  ContextScope scope{ctx};
  TempFolder folder{"cache"};
};

TEST_F(NavCacheTest, SecondBuildLoadsTheCachedMesh) {
  const NavBuildReport baked = Build();
  ASSERT_TRUE(baked.ok) << baked.error;
  EXPECT_FALSE(baked.fromCache);
  EXPECT_TRUE(std::filesystem::exists(baked.cacheFile));
  EXPECT_EQ(baked.cacheFile.parent_path(), folder.path());

  const NavBuildReport loaded = Build();
  ASSERT_TRUE(loaded.ok);
  EXPECT_TRUE(loaded.fromCache);
  EXPECT_EQ(loaded.cacheFile, baked.cacheFile);
  EXPECT_EQ(loaded.tiles, baked.tiles);
  EXPECT_EQ(loaded.polygons, baked.polygons);
  ExpectUsable();
}

TEST_F(NavCacheTest, OtherGeometryOrSettingsBakeAgain) {
  const NavBuildReport first = Build();
  NavSettings wider = TestSettings();
  wider.agentRadius = 0.8f;
  NavGeometry moved = Course();
  // A shift of 1 cm in one vertex is enough to count as other geometry.
  moved.vertices[0].x += 0.01f;
  for (const auto& report : {Build(Course(), wider), Build(moved, TestSettings())}) {
    EXPECT_TRUE(report.ok);
    EXPECT_FALSE(report.fromCache);
    // Each variant gets a file of its own, so it does not overwrite the first bake.
    EXPECT_NE(report.cacheFile, first.cacheFile);
  }
}

using Tamper = void (*)(std::string& bytes);

struct TamperCase {
  const char* name;
  Tamper tamper;
};

class NavCacheTamperTest : public NavCacheTest, public testing::WithParamInterface<TamperCase> {};

TEST_P(NavCacheTamperTest, DamagedFileIsRebuiltNeverTrusted) {
  const NavBuildReport baked = Build();
  ASSERT_TRUE(baked.ok);
  std::string bytes;
  {
    // The inner blocks close each stream before the next step; without that the rebuild could read
    // a file not yet fully written.
    std::ifstream in(baked.cacheFile, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  GetParam().tamper(bytes);
  {
    std::ofstream out(baked.cacheFile, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Starts after the first build, so the warning must come from the rebuild.
  log::Capture capture;
  const NavBuildReport rebuilt = Build();
  ASSERT_TRUE(rebuilt.ok) << rebuilt.error;
  EXPECT_FALSE(rebuilt.fromCache);
  EXPECT_TRUE(capture.Contains("refused")) << "no warning for a damaged cache";
  EXPECT_EQ(rebuilt.polygons, baked.polygons);
  ExpectUsable();
  // The rebuilt file is sound again.
  EXPECT_TRUE(Build().fromCache);
}

// The flipped byte and the garbage keep the file's length, so a size check alone would miss them.
// The flip is an exclusive or with a non-zero value, which changes the byte whatever it held.
INSTANTIATE_TEST_SUITE_P(
    Damage, NavCacheTamperTest,
    testing::Values(TamperCase{"flippedByte", [](std::string& b) { b[b.size() / 2] ^= 0x5a; }},
                    TamperCase{"truncated", [](std::string& b) { b.resize(b.size() / 3); }},
                    TamperCase{"empty", [](std::string& b) { b.clear(); }},
                    TamperCase{"garbage", [](std::string& b) { b.assign(b.size(), 'x'); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose own checksum is right but whose tiles are not navmesh data still goes no
// further than the checks before the path library.
TEST_F(NavCacheTest, ConsistentFileWithBrokenTilesIsRebuilt) {
  const NavGeometry g = Course();
  const NavBuildReport baked = Build();
  NavMeshData data;
  std::string error;
  ASSERT_TRUE(BakeNavMesh(g, TestSettings(), data, error));
  // The key comes from the same geometry and settings as Build uses, so the rewritten file is
  // taken for the right bake and only its tiles can give it away.
  const uint64_t key = NavBakeKey(g, TestSettings());
  using Break = void (*)(NavTileData&);
  // The plus sign turns each lambda into a plain function pointer, giving the list a single
  // element type.
  for (Break breakTile : {+[](NavTileData& t) { t.bytes[0] ^= 1; },                     // magic
                          +[](NavTileData& t) { t.bytes.resize(t.bytes.size() - 4); },  // size
                          +[](NavTileData& t) { t.x += 1; },                            // placement
                          +[](NavTileData& t) { t.bytes.resize(8); }}) {
    // Breaks a fresh copy each time, so that every case has exactly one fault.
    NavMeshData broken = data;
    breakTile(broken.tiles[0]);
    ASSERT_TRUE(WriteNavCache(baked.cacheFile, key, broken, error)) << error;
    log::Capture capture;
    const NavBuildReport rebuilt = Build();
    EXPECT_TRUE(rebuilt.ok);
    EXPECT_FALSE(rebuilt.fromCache);
    EXPECT_TRUE(capture.Contains("tile"));
  }
}

TEST_F(NavCacheTest, BadInputFailsClearlyAndLeavesNoMesh) {
  // A good mesh is in place first, so the null mesh below shows that a failed build removes the
  // old one.
  ASSERT_TRUE(Build().ok);
  NavSettings bad = TestSettings();
  bad.cellSize = -1;
  log::Capture capture;
  const NavBuildReport report = Build(Course(), bad);
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.error.find("cellSize"), std::string::npos);
  EXPECT_TRUE(capture.Contains("cellSize"));
  EXPECT_EQ(Navigation::Of(ctx).mesh(), nullptr);
  EXPECT_EQ(Navigation::Of(ctx).CalculatePath({0, 0, -5}, {0, 0, 5}).status, PathStatus::Invalid);

  const NavBuildReport empty = Build(NavGeometry{});
  EXPECT_FALSE(empty.ok);
  EXPECT_NE(empty.error.find("walkable"), std::string::npos);
}

}  // namespace
}  // namespace engine
