/*
 * Turns a triangle soup into packed Detour tiles. After validation, the settings become one Recast
 * configuration in cells and a grid of tiles, and the triangles are sorted into the tiles they may
 * touch. Each tile with triangles then passes through the Recast stages and is packed on its own,
 * with a border of surrounding ground so that its edges match its neighbours'. The limits on tiles
 * and polygons come last, from what was actually built. A failure on the way returns false and may
 * leave earlier tiles in the output.
 */
#include "engine/nav/NavBake.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

namespace {

// Tiles carry 32-bit polygon references: tile and polygon indices share 22 bits.
constexpr int kReferenceBits = 22;
// Detour's packer refuses polygons with more vertices than this.
constexpr int kVertsPerPoly = DT_VERTS_PER_POLYGON;
// In metres, and turned into cells by MakeGrid; the simplification error below is already in
// cells.
constexpr float kMaxEdgeLength = 12.0f;
constexpr float kMaxSimplificationError = 1.3f;
constexpr float kMergeRegionArea = 20.0f;  // m²
constexpr float kDetailSampleCells = 6.0f;
constexpr float kDetailSampleMaxErrorCells = 1.0f;
constexpr unsigned short kWalkFlag = 1;

// Recast objects must go back through their matching rcFree function, not delete. With an overload
// for each type, the early returns of a failed stage release what the earlier ones built.
struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// The number of bits needed to tell value things apart: 1 gives 0, 5 gives 3 and 8 gives 3. The
// shift limits value to 2^30.
int Log2Ceil(int value) {
  int bits = 0;
  while ((1 << bits) < value) ++bits;
  return bits;
}

// What every tile shares: the grid and the Recast configuration in cells.
struct TileGrid {
  // The bounds inside stay unset here; each tile fills them in on its own copy.
  rcConfig config{};
  float bmin[3]{}, bmax[3]{};
  int tilesX = 0, tilesZ = 0;
  float tileWidth = 0;
  std::vector<std::vector<int>> triangles;  // per tile, the triangles overlapping it
};

TileGrid MakeGrid(const NavGeometry& g, const NavSettings& s) {
  TileGrid grid;
  rcConfig& c = grid.config;
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.maxSlope;
  // Height and radius round up and climb rounds down, so rounding never lets the agent through
  // where it does not fit. With cells 0.3 wide and 0.2 high, a height of 1.9 becomes 10 cells, a
  // climb of 0.5 becomes 2 and a radius of 0.5 becomes 2.
  c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
  c.walkableClimb = static_cast<int>(std::floor(s.maxClimb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
  c.maxEdgeLen = static_cast<int>(kMaxEdgeLength / c.cs);
  c.maxSimplificationError = kMaxSimplificationError;
  // Areas are divided by the area of a cell: 20 m² with cells of 0.5 m is 80 cells.
  c.minRegionArea = static_cast<int>(s.minRegionArea / (c.cs * c.cs));
  c.mergeRegionArea = static_cast<int>(kMergeRegionArea / (c.cs * c.cs));
  c.maxVertsPerPoly = kVertsPerPoly;
  c.tileSize = s.tileSize;
  // Erosion eats walkableRadius cells inwards from the edge of the field, so the border must be
  // wider than that to spare the tile's own ground. A radius of 2 cells gives a border of 5, and a
  // tileSize of 64 then a field 74 cells wide.
  c.borderSize = c.walkableRadius + 3;
  c.width = c.tileSize + c.borderSize * 2;
  c.height = c.width;
  c.detailSampleDist = c.cs * kDetailSampleCells;
  c.detailSampleMaxError = c.ch * kDetailSampleMaxErrorCells;

  // Reads the first vertex, so the geometry must not be empty; BakeNavMesh returns before this
  // when it is.
  rcCalcBounds(&g.vertices[0].x, static_cast<int>(g.vertices.size()), grid.bmin, grid.bmax);
  int cellsX = 0, cellsZ = 0;
  rcCalcGridSize(grid.bmin, grid.bmax, c.cs, &cellsX, &cellsZ);
  // Rounds up, so a partly covered tile counts: 100 cells at tileSize 64 make 2 tiles. The floor
  // of 1 keeps a tile when the geometry has no extent along an axis.
  grid.tilesX = std::max(1, (cellsX + c.tileSize - 1) / c.tileSize);
  grid.tilesZ = std::max(1, (cellsZ + c.tileSize - 1) / c.tileSize);
  grid.tileWidth = c.tileSize * c.cs;
  return grid;
}

// Buckets each triangle into the tiles its footprint (plus the tile border) overlaps.
void BucketTriangles(const NavGeometry& g, TileGrid& grid) {
  grid.triangles.assign(static_cast<size_t>(grid.tilesX) * grid.tilesZ, {});
  // A tile also rasterizes the ground in its border. Without this margin, triangles lying wholly
  // in the neighbour would be missing there, and the edges of the two tiles might not meet.
  const float border = grid.config.borderSize * grid.config.cs;
  for (size_t t = 0; t < g.triangleCount(); ++t) {
    float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (int k = 0; k < 3; ++k) {
      const Vec3& v = g.vertices[g.indices[t * 3 + k]];
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
    // The margin can reach outside the grid, hence the clamp. With tiles 10 wide and a border of
    // 1.5, a triangle from 9 to 12 spans 7.5 to 13.5 and goes into tiles 0 and 1. The test uses
    // the bounding box, so a slanted triangle may also land in tiles it does not touch, which
    // costs only time.
    auto tileOf = [&](float coord, float origin, int count) {
      return std::clamp(static_cast<int>(std::floor((coord - origin) / grid.tileWidth)), 0,
                        count - 1);
    };
    const int x0 = tileOf(minX - border, grid.bmin[0], grid.tilesX);
    const int x1 = tileOf(maxX + border, grid.bmin[0], grid.tilesX);
    const int z0 = tileOf(minZ - border, grid.bmin[2], grid.tilesZ);
    const int z1 = tileOf(maxZ + border, grid.bmin[2], grid.tilesZ);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        grid.triangles[static_cast<size_t>(z) * grid.tilesX + x].push_back(static_cast<int>(t));
      }
    }
  }
}

// The polygons of one tile; empty when the tile has no walkable ground.
bool BuildTilePolys(rcContext& ctx, const NavGeometry& g, const TileGrid& grid, int tx, int tz,
                    RecastPtr<rcPolyMesh>& pmesh, RecastPtr<rcPolyMeshDetail>& dmesh,
                    std::string& error) {
  rcConfig c = grid.config;
  const float border = c.borderSize * c.cs;
  rcVcopy(c.bmin, grid.bmin);
  rcVcopy(c.bmax, grid.bmax);
  // Only x and z shrink to the tile, while y keeps the full height of the geometry. Tile 1 with a
  // width of 10 and a border of 1.5 runs from 8.5 to 21.5, measured from the grid's origin.
  c.bmin[0] = grid.bmin[0] + tx * grid.tileWidth - border;
  c.bmin[2] = grid.bmin[2] + tz * grid.tileWidth - border;
  c.bmax[0] = grid.bmin[0] + (tx + 1) * grid.tileWidth + border;
  c.bmax[2] = grid.bmin[2] + (tz + 1) * grid.tileWidth + border;

  const auto& tris = grid.triangles[static_cast<size_t>(tz) * grid.tilesX + tx];
  std::vector<int> indices;
  indices.reserve(tris.size() * 3);
  for (int t : tris) indices.insert(indices.end(), &g.indices[t * 3], &g.indices[t * 3] + 3);
  const int nverts = static_cast<int>(g.vertices.size());
  const int ntris = static_cast<int>(tris.size());
  // Triangles start as not walkable, and the next call marks those within the slope limit. Steep
  // ones are still rasterized, so they block the way as obstacles.
  std::vector<unsigned char> areas(tris.size(), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, &g.vertices[0].x, nverts, indices.data(),
                          ntris, areas.data());

  const auto fail = [&](const char* stage) {
    error = fmt::format("navmesh bake failed at tile ({}, {}): {}", tx, tz, stage);
    return false;
  };
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) {
    return fail("out of memory for the height field");
  }
  if (!rcRasterizeTriangles(&ctx, &g.vertices[0].x, nverts, indices.data(), areas.data(), ntris,
                            *solid, c.walkableClimb)) {
    return fail("rasterizing the triangles");
  }
  // The order matters: the first filter can make spans walkable again that the ledge filter
  // rejects, so it has to run before it.
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) {
    return fail("building the compact height field");
  }
  // The later stages read only the compact field, so the solid one is released before they
  // allocate more.
  solid.reset();
  // Pulls the walkable area in from walls and edges by the agent's radius, so that paths can treat
  // the agent as a point. It must precede the regions, which are grown from the cells that remain.
  if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) return fail("eroding the agent radius");
  // rcBuildRegions grows its regions from these distances and fails without them.
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field");
  if (!rcBuildRegions(&ctx, *chf, c.borderSize, c.minRegionArea, c.mergeRegionArea)) {
    return fail("building regions");
  }
  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLen, *contours)) {
    return fail("building contours");
  }
  // Both meshes stay null, which BakeNavMesh checks before it packs.
  if (contours->nconts == 0) return true;
  pmesh.reset(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, c.maxVertsPerPoly, *pmesh)) {
    return fail("building polygons");
  }
  dmesh.reset(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, c.detailSampleDist,
                                       c.detailSampleMaxError, *dmesh)) {
    return fail("building the detail mesh");
  }
  // Detour's packer refuses this many vertices as well, but without telling why; testing here lets
  // the error suggest a remedy.
  if (pmesh->nverts >= 0xffff) return fail("too many vertices in one tile: lower tileSize");
  return true;
}

bool PackTile(rcPolyMesh& pmesh, const rcPolyMeshDetail& dmesh, const NavSettings& s,
              const rcConfig& c, int tx, int tz, NavTileData& tile, std::string& error) {
  // The query filter looks up its cost by area number and rejects a polygon that has no flag bit
  // set, so walkable ground becomes area 0 and each polygon gets the walk flag.
  for (int i = 0; i < pmesh.npolys; ++i) {
    if (pmesh.areas[i] == RC_WALKABLE_AREA) pmesh.areas[i] = 0;
    pmesh.flags[i] = kWalkFlag;
  }
  dtNavMeshCreateParams p{};
  p.verts = pmesh.verts;
  p.vertCount = pmesh.nverts;
  p.polys = pmesh.polys;
  p.polyAreas = pmesh.areas;
  p.polyFlags = pmesh.flags;
  p.polyCount = pmesh.npolys;
  p.nvp = pmesh.nvp;
  p.detailMeshes = dmesh.meshes;
  p.detailVerts = dmesh.verts;
  p.detailVertsCount = dmesh.nverts;
  p.detailTris = dmesh.tris;
  p.detailTriCount = dmesh.ntris;
  // These three are in world units, taken from the settings, unlike the cell counts in the
  // configuration.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.maxClimb;
  p.tileX = tx;
  // Detour names the second axis of its tile grid y, while the ground here spans x and z.
  p.tileY = tz;
  p.tileLayer = 0;
  // The polygon mesh's bounds are the tile's own square, as Recast took the border off when it
  // built the contours.
  rcVcopy(p.bmin, pmesh.bmin);
  rcVcopy(p.bmax, pmesh.bmax);
  p.cs = c.cs;
  p.ch = c.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    error = fmt::format("navmesh bake failed at tile ({}, {}): packing the tile", tx, tz);
    return false;
  }
  tile.x = tx;
  tile.y = tz;
  // The block comes from Detour's allocator, so it is copied and then given back through dtFree.
  tile.bytes.assign(data, data + size);
  dtFree(data);
  return true;
}

}  // namespace

bool BakeNavMesh(const NavGeometry& geometry, const NavSettings& settings, NavMeshData& out,
                 std::string& error) {
  error = ValidateNavSettings(settings);
  if (error.empty()) error = ValidateNavGeometry(geometry);
  if (!error.empty()) return false;
  // Cleared only after validation, so refused input leaves the caller's data as it was.
  out = NavMeshData{};
  if (geometry.empty()) return true;

  TileGrid grid = MakeGrid(geometry, settings);
  BucketTriangles(geometry, grid);
  rcContext ctx(false);
  int maxPolys = 1;
  for (int tz = 0; tz < grid.tilesZ; ++tz) {
    for (int tx = 0; tx < grid.tilesX; ++tx) {
      if (grid.triangles[static_cast<size_t>(tz) * grid.tilesX + tx].empty()) continue;
      RecastPtr<rcPolyMesh> pmesh;
      RecastPtr<rcPolyMeshDetail> dmesh;
      if (!BuildTilePolys(ctx, geometry, grid, tx, tz, pmesh, dmesh, error)) return false;
      // Skipped before emplace_back, so a tile without polygons takes no entry and does not count
      // towards the limits.
      if (!pmesh || pmesh->npolys == 0) continue;
      NavTileData& tile = out.tiles.emplace_back();
      if (!PackTile(*pmesh, *dmesh, settings, grid.config, tx, tz, tile, error)) return false;
      maxPolys = std::max(maxPolys, pmesh->npolys);
    }
  }
  // Tile and polygon numbers share one reference, so their bits are added up: 5 tiles need 3 bits
  // and 300 polygons need 9, 12 in all. The limits stored below are the powers of two, here 8 and
  // 512. A bake without tiles needs 0 bits and gets limits of 1 and 1.
  const int tileBits = Log2Ceil(std::max<int>(1, static_cast<int>(out.tiles.size())));
  const int polyBits = Log2Ceil(maxPolys);
  if (tileBits + polyBits > kReferenceBits) {
    error = fmt::format(
        "navmesh too large: {} tiles of up to {} polygons do not fit the polygon references; "
        "raise cellSize or change tileSize",
        out.tiles.size(), maxPolys);
    return false;
  }
  out.origin = Vec3(grid.bmin[0], grid.bmin[1], grid.bmin[2]);
  out.tileWidth = grid.tileWidth;
  out.maxTiles = 1 << tileBits;
  out.maxPolysPerTile = 1 << polyBits;
  return true;
}

}  // namespace engine
