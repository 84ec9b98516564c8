/*
 * Turns baked tile bytes into a Detour navmesh and answers path, nearest-point and ray queries on
 * it. Create checks the data, adds the tiles and then sets up the query object, giving up at the
 * first failure. Path and ray queries first snap their starting point to a polygon through
 * NearestPoly and work from that polygon reference. Path searches on one mesh share a single
 * Detour query and its node pool, so they must not run at the same time.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <fmt/format.h>

#include <cmath>

#include "engine/nav/internal/DetourMesh.h"
#include "engine/nav/internal/TileValidation.h"

namespace engine {

namespace {

constexpr int kMaxPathPolys = 4096;

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

float NavPath::Length() const {
  float length = 0;
  for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
  return length;
}

// The query goes before the mesh it points to. Both calls accept null, which lets Create abandon a
// half-built Impl. The tile bytes outlive this body because members are destroyed after it.
NavMesh::Impl::~Impl() {
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

// Returns 0 when no polygon lies in the search box or the point is not finite; callers must then
// ignore `onMesh`. Detour reports success even when it finds nothing, so the reference is the real
// answer.
dtPolyRef NavMesh::Impl::NearestPoly(const Vec3& point, Vec3& onMesh) const {
  dtPolyRef ref = 0;
  if (!Finite(point)) return 0;
  const Vec3 extents = kQueryExtents;
  if (dtStatusFailed(query->findNearestPoly(&point.x, &extents.x, &filter, &ref, &onMesh.x))) {
    return 0;
  }
  return ref;
}

std::unique_ptr<NavMesh> NavMesh::Create(NavMeshData data, std::string& error) {
  // The data moves into the Impl before anything else because Detour points into the tile bytes
  // instead of copying them; they must stay in place for the life of the mesh.
  auto impl = std::make_unique<Impl>();
  impl->data = std::move(data);
  const NavMeshData& d = impl->data;
  if (d.tiles.empty()) {
    error = "the navmesh has no tiles";
    return nullptr;
  }
  // Written as !(x > 0) so that a NaN width is refused as well.
  if (!(d.tileWidth > 0) || !Finite(d.origin) || d.maxTiles < static_cast<int>(d.tiles.size()) ||
      d.maxPolysPerTile < 1) {
    error = "the navmesh grid is malformed";
    return nullptr;
  }
  // Every tile is checked before Detour sees one, since addTile trusts the counts and indices
  // inside the bytes.
  for (const NavTileData& tile : d.tiles) {
    if (auto reason = ValidateTileData(tile); !reason.empty()) {
      error = fmt::format("tile ({}, {}): {}", tile.x, tile.y, reason);
      return nullptr;
    }
  }
  dtNavMeshParams params{};
  dtVcopy(params.orig, &d.origin.x);
  params.tileWidth = d.tileWidth;
  params.tileHeight = d.tileWidth;
  params.maxTiles = d.maxTiles;
  params.maxPolys = d.maxPolysPerTile;
  impl->mesh = dtAllocNavMesh();
  impl->query = dtAllocNavMeshQuery();
  // With 32-bit references Detour packs salt, tile and polygon numbers together, and init fails
  // when maxTiles and maxPolys leave too few bits for the salt.
  if (!impl->mesh || !impl->query || dtStatusFailed(impl->mesh->init(&params))) {
    error = "the navmesh grid does not fit the polygon references";
    return nullptr;
  }
  // Detour writes its links into these bytes, so the tiles must be writable here and data() later
  // returns them in linked form. The zero flags leave ownership of the bytes with the Impl.
  for (NavTileData& tile : impl->data.tiles) {
    const auto* header = reinterpret_cast<const dtMeshHeader*>(tile.bytes.data());
    if (header->polyCount > d.maxPolysPerTile ||
        dtStatusFailed(impl->mesh->addTile(tile.bytes.data(), static_cast<int>(tile.bytes.size()),
                                           0, 0, nullptr))) {
      error = fmt::format("tile ({}, {}) does not fit the navmesh", tile.x, tile.y);
      return nullptr;
    }
    impl->polygons += header->polyCount;
  }
  if (dtStatusFailed(impl->query->init(impl->mesh, kMaxSearchNodes))) {
    error = "out of memory for navmesh queries";
    return nullptr;
  }
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

int NavMesh::tileCount() const {
  return static_cast<int>(impl_->data.tiles.size());
}
int NavMesh::polygonCount() const {
  return impl_->polygons;
}
const NavMeshData& NavMesh::data() const {
  return impl_->data;
}

NavPath NavMesh::CalculatePath(Vec3 from, Vec3 to) const {
  NavPath path;
  CalculatePath(from, to, path);
  return path;
}

// Finds a corridor of polygons, then pulls it straight into corners. The path is cleared first and
// its status set last, so each early return leaves it Invalid and empty.
void NavMesh::CalculatePath(Vec3 from, Vec3 to, NavPath& path) const {
  path.Clear();
  const Impl& m = *impl_;
  Vec3 start, end;
  const dtPolyRef startRef = m.NearestPoly(from, start);
  const dtPolyRef endRef = m.NearestPoly(to, end);
  if (!startRef || !endRef) return;

  thread_local std::vector<dtPolyRef> polys(kMaxPathPolys);
  int count = 0;
  const dtStatus status = m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter,
                                            polys.data(), &count, kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return;
  // Detour flags a search that never reached the end. Comparing the last polygon also catches a
  // corridor cut short by the buffer's limit.
  const bool partial = (status & DT_PARTIAL_RESULT) || polys[count - 1] != endRef;
  if (partial) {
    // The end moves to the nearest point of the last polygon reached. The copy keeps the call from
    // reading and writing the same vector.
    const Vec3 target = end;
    m.query->closestPointOnPoly(polys[count - 1], &target.x, &end.x, nullptr);
  }

  // Room for both ends and one turn per polygon: a corridor of 5 polygons gets 7 slots.
  const int maxCorners = count + 2;
  thread_local std::vector<Vec3> corners;
  corners.resize(maxCorners);
  int cornerCount = 0;
  if (dtStatusFailed(m.query->findStraightPath(&start.x, &end.x, polys.data(), count, &corners[0].x,
                                               nullptr, nullptr, &cornerCount, maxCorners))) {
    return;
  }
  path.status = partial ? PathStatus::Partial : PathStatus::Complete;
  path.corners.assign(corners.begin(), corners.begin() + cornerCount);
}

NavHit NavMesh::SamplePosition(Vec3 point, float maxDistance) const {
  NavHit result;
  if (!Finite(point) || !(maxDistance > 0) || !std::isfinite(maxDistance)) return result;
  const Impl& m = *impl_;
  const Vec3 extents(maxDistance);
  dtPolyRef ref = 0;
  Vec3 nearest;
  if (dtStatusFailed(m.query->findNearestPoly(&point.x, &extents.x, &m.filter, &ref, &nearest.x)) ||
      !ref) {
    return result;
  }
  const float distance = glm::distance(point, nearest);
  // The search box is a cube that reaches past the radius at its corners: with a maxDistance of 1,
  // a point offset by (0.9, 0, 0.9) is inside the box but about 1.27 away.
  if (distance > maxDistance) return result;
  result.hit = true;
  result.position = nearest;
  result.distance = distance;
  return result;
}

NavHit NavMesh::Raycast(Vec3 from, Vec3 to) const {
  NavHit result;
  const Impl& m = *impl_;
  Vec3 start;
  const dtPolyRef startRef = m.NearestPoly(from, start);
  if (!startRef || !Finite(to)) {
    result.hit = true;
    result.position = from;
    return result;
  }
  thread_local std::vector<dtPolyRef> visited(kMaxPathPolys);
  dtRaycastHit hit{};
  hit.path = visited.data();
  hit.maxPath = kMaxPathPolys;
  if (dtStatusFailed(m.query->raycast(startRef, &start.x, &to.x, &m.filter, 0, &hit))) {
    result.hit = true;
    result.position = start;
    return result;
  }
  // Detour leaves t at a huge value when no wall is met, so anything above 1 counts as arriving.
  // With a t of 0.25 on an 8 m walk, the stop is 2 m along.
  result.hit = hit.t <= 1.0f;
  const float t = result.hit ? hit.t : 1.0f;
  Vec3 position = start + (to - start) * t;
  float height = position.y;
  // The ray is traced in the xz plane, so the interpolated y ignores the ground's shape. The last
  // polygon crossed supplies the real height; if it cannot, the interpolated one stays.
  const dtPolyRef last = hit.pathCount > 0 ? visited[hit.pathCount - 1] : startRef;
  if (dtStatusSucceed(m.query->getPolyHeight(last, &position.x, &height))) position.y = height;
  result.position = position;
  result.distance = glm::distance(start, position);
  if (result.hit) result.normal = Vec3(hit.hitNormal[0], hit.hitNormal[1], hit.hitNormal[2]);
  return result;
}

}  // namespace engine
