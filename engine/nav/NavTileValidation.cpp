/*
 * Checks the bytes of a baked tile before Detour is given them, because Detour follows the counts
 * and indices inside without testing them. The header comes first, and its counts must add up to
 * the exact byte size; only then are the sections located and their contents read. Polygons,
 * detail triangles and the bounding-volume tree follow in that order, and the first problem found
 * is returned as text, with an empty string for a tile that passes.
 */
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "engine/nav/internal/TileValidation.h"

namespace engine {

namespace {

// The byte size Detour derives from a tile header; the tile's sections follow one another.
long long ExpectedSize(const dtMeshHeader& h) {
  // Rounds up to a multiple of 4, so 13 becomes 16 and 12 stays. The sums use long long because
  // large header counts would overflow an int.
  const auto a = [](long long n) { return (n + 3) & ~3LL; };
  return a(sizeof(dtMeshHeader)) + a(sizeof(float) * 3LL * h.vertCount) +
         a(sizeof(dtPoly) * static_cast<long long>(h.polyCount)) +
         a(sizeof(dtLink) * static_cast<long long>(h.maxLinkCount)) +
         a(sizeof(dtPolyDetail) * static_cast<long long>(h.detailMeshCount)) +
         a(sizeof(float) * 3LL * h.detailVertCount) + a(4LL * h.detailTriCount) +
         a(sizeof(dtBVNode) * static_cast<long long>(h.bvNodeCount)) +
         a(sizeof(dtOffMeshConnection) * static_cast<long long>(h.offMeshConCount));
}

std::string CheckHeader(const NavTileData& tile, const dtMeshHeader& h) {
  // Magic and version come first, since the other fields only have their meaning in the expected
  // layout.
  if (h.magic != DT_NAVMESH_MAGIC) return "not a navmesh tile (bad magic)";
  if (h.version != DT_NAVMESH_VERSION) return fmt::format("tile version {}", h.version);
  if (h.x != tile.x || h.y != tile.y || h.layer != 0) {
    return fmt::format("tile header says ({}, {}) but the tile is ({}, {})", h.x, h.y, tile.x,
                       tile.y);
  }
  // Negative counts must go before the size check: one could cancel out a count that is too large
  // and still give a matching total.
  for (int n : {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                h.detailTriCount, h.bvNodeCount, h.offMeshConCount}) {
    if (n < 0) return "negative count in the tile header";
  }
  if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "unexpected off-mesh links";
  // Detail meshes are looked up by polygon index, so there must be exactly one for each polygon.
  if (h.detailMeshCount != h.polyCount) return "detail meshes do not match the polygons";
  // A tile may have no tree at all. Otherwise 10 polygons allow up to 20 nodes, and the negated
  // comparison also refuses a NaN factor.
  if (h.bvNodeCount != 0 && (h.bvNodeCount > 2 * h.polyCount || !(h.bvQuantFactor > 0))) {
    return "bad bounding-volume tree size";
  }
  if (ExpectedSize(h) != static_cast<long long>(tile.bytes.size())) {
    return fmt::format("tile of {} bytes does not match its header", tile.bytes.size());
  }
  return {};
}

std::string CheckPolys(const dtMeshHeader& h, const dtPoly* polys, const dtPolyDetail* details,
                       const float* verts, const float* detailVerts) {
  for (int i = 0; i < h.vertCount * 3; ++i) {
    if (!std::isfinite(verts[i])) return "non-finite vertex";
  }
  for (int i = 0; i < h.detailVertCount * 3; ++i) {
    if (!std::isfinite(detailVerts[i])) return "non-finite detail vertex";
  }
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& p = polys[i];
    if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 ||
        p.vertCount > DT_VERTS_PER_POLYGON) {
      return fmt::format("polygon {} is malformed", i);
    }
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return fmt::format("polygon {} names a missing vertex", i);
      // Neighbours are stored plus one: 0 means none and 5 means polygon 4, so a value equal to
      // polyCount is still valid. Values with DT_EXT_LINK name a side of the tile instead of a
      // polygon.
      const unsigned short nei = p.neis[j];
      if (nei != 0 && !(nei & DT_EXT_LINK) && nei > h.polyCount) {
        return fmt::format("polygon {} names a missing neighbour", i);
      }
    }
    const dtPolyDetail& d = details[i];
    // Widened before adding, because a base near the 32-bit limit would wrap round and appear to
    // fit.
    if (static_cast<long long>(d.vertBase) + d.vertCount > h.detailVertCount ||
        static_cast<long long>(d.triBase) + d.triCount > h.detailTriCount) {
      return fmt::format("detail mesh of polygon {} runs past its arrays", i);
    }
  }
  return {};
}

// Runs after CheckPolys, which has shown that each polygon's range of detail triangles lies inside
// the array.
std::string CheckDetailTris(const dtMeshHeader& h, const dtPoly* polys, const dtPolyDetail* details,
                            const unsigned char* tris) {
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPolyDetail& d = details[i];
    // Detail corners number the polygon's own vertices first and its extra ones after: 5 vertices
    // and 3 extra allow 0 to 7. The fourth byte of each triangle holds edge flags and is not an
    // index.
    const int limit = polys[i].vertCount + d.vertCount;
    for (unsigned t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = &tris[(d.triBase + t) * 4];
      for (int k = 0; k < 3; ++k) {
        if (tri[k] >= limit) return fmt::format("detail triangle of polygon {} is malformed", i);
      }
    }
  }
  return {};
}

std::string CheckTree(const dtMeshHeader& h, const dtBVNode* nodes) {
  for (int i = 0; i < h.bvNodeCount; ++i) {
    const int index = nodes[i].i;
    // A leaf holds a polygon index; a negative value is how many nodes to skip when its box is
    // missed. Node 3 with -4 jumps to node 7, and landing exactly on the node count ends the walk.
    if (index >= 0 ? index >= h.polyCount : i - static_cast<long long>(index) > h.bvNodeCount) {
      return fmt::format("bounding-volume node {} is malformed", i);
    }
  }
  return {};
}

}  // namespace

std::string ValidateTileData(const NavTileData& tile) {
  if (tile.bytes.size() < sizeof(dtMeshHeader)) return "tile shorter than its header";
  dtMeshHeader h;
  std::memcpy(&h, tile.bytes.data(), sizeof h);
  if (auto error = CheckHeader(tile, h); !error.empty()) return error;

  const unsigned char* p = tile.bytes.data() + dtAlign4(sizeof(dtMeshHeader));
  // Hands out the current section and steps past it with the same rounding as ExpectedSize. The
  // calls below must keep Detour's section order, or each later pointer would be wrong.
  const auto next = [&p](size_t bytes) {
    const unsigned char* section = p;
    p += dtAlign4(static_cast<int>(bytes));
    return section;
  };
  const auto* verts = reinterpret_cast<const float*>(next(sizeof(float) * 3 * h.vertCount));
  const auto* polys = reinterpret_cast<const dtPoly*>(next(sizeof(dtPoly) * h.polyCount));
  // Stepped over unread: Detour rebuilds the links when the tile is added.
  next(sizeof(dtLink) * h.maxLinkCount);
  const auto* details =
      reinterpret_cast<const dtPolyDetail*>(next(sizeof(dtPolyDetail) * h.detailMeshCount));
  const auto* detailVerts =
      reinterpret_cast<const float*>(next(sizeof(float) * 3 * h.detailVertCount));
  const auto* tris = next(4 * static_cast<size_t>(h.detailTriCount));
  const auto* nodes = reinterpret_cast<const dtBVNode*>(next(sizeof(dtBVNode) * h.bvNodeCount));

  if (auto error = CheckPolys(h, polys, details, verts, detailVerts); !error.empty()) return error;
  if (auto error = CheckDetailTris(h, polys, details, tris); !error.empty()) return error;
  return CheckTree(h, nodes);
}

}  // namespace engine
