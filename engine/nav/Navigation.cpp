/*
 * Owns a client's navmesh and the crowd of agents walking on it, and rebuilds both together. A
 * build checks its input, tries the cache, bakes if that gives no mesh, then creates a new crowd
 * and places the attached agents in it. Agents can attach before or after a build, since both
 * paths end in PlaceAgents. Path queries pass straight to the mesh, with fixed answers when there
 * is none.
 */
#include "engine/nav/Navigation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavCache.h"
#include "engine/nav/SceneGeometry.h"
#include "engine/nav/internal/AgentCrowd.h"

namespace engine {

Navigation::Navigation(Context& context) : context_(context) {}

Navigation::~Navigation() {
  // Agents may outlive this system, so their pointers back to it are cleared.
  for (auto& agent : agents_) {
    if (agent) agent->navigation_ = nullptr;
  }
}

Navigation& Navigation::Of(Context& context) {
  if (auto* navigation = context.Find<Navigation>()) return *navigation;
  return context.Install<Navigation>(context);
}

NavBuildReport Navigation::Fail(NavBuildReport report) {
  log::Error("navigation: {}", report.error);
  report.ok = false;
  return report;
}

NavBuildReport Navigation::Build(const NavGeometry& geometry, const NavSettings& settings) {
  // The old mesh goes first, so a failed build leaves none behind.
  Clear();
  NavBuildReport report;
  if (report.error = ValidateNavSettings(settings); !report.error.empty()) return Fail(report);
  if (report.error = ValidateNavGeometry(geometry); !report.error.empty()) return Fail(report);

  const uint64_t key = NavBakeKey(geometry, settings);
  report.cacheFile = NavCacheFile(cacheFolder_, key);
  NavMeshData data;
  std::string reason;
  const NavCacheRead read = ReadNavCache(report.cacheFile, key, data, reason);
  if (read == NavCacheRead::Loaded) {
    // Data read from the cache must still pass Create. If it does not, mesh_ stays null and the
    // bake below takes over.
    mesh_ = NavMesh::Create(std::move(data), reason);
    if (!mesh_)
      log::Warn("navigation: cache file '{}' refused: {}", report.cacheFile.string(), reason);
  } else if (read == NavCacheRead::Refused) {
    log::Warn("navigation: cache file '{}' refused: {}", report.cacheFile.string(), reason);
  }
  report.fromCache = mesh_ != nullptr;
  if (!mesh_) {
    if (!BakeNavMesh(geometry, settings, data, report.error)) return Fail(report);
    // Tested before the write, so a bake without ground is never cached.
    if (data.tiles.empty()) {
      report.error = "the scene has no walkable ground";
      return Fail(report);
    }
    std::string writeError;
    // A failed write is only a warning, as the baked data is still usable.
    if (!WriteNavCache(report.cacheFile, key, data, writeError)) {
      log::Warn("navigation: {}", writeError);
    }
    // Must follow the write, because Create takes the data away.
    mesh_ = NavMesh::Create(std::move(data), report.error);
    if (!mesh_) return Fail(report);
  }
  report.ok = true;
  report.tiles = mesh_->tileCount();
  report.polygons = mesh_->polygonCount();
  crowd_ = std::make_unique<AgentCrowd>(*mesh_, kMaxAgents);
  // Without a crowd the build still counts as ok: path queries work, but agents do not move.
  if (!crowd_->ready()) {
    crowd_.reset();
    log::Error("navigation: out of memory for the agents' crowd");
  }
  PlaceAgents();
  return report;
}

NavBuildReport Navigation::BuildScene(const NavSettings& settings) {
  return Build(CollectStaticGeometry(context_.world()), settings);
}

void Navigation::Clear() {
  // Slots belong to the crowd being dropped; resetting them lets PlaceAgents add the agents to the
  // next one. The crowd goes before the mesh it was built on.
  for (auto& agent : agents_) {
    if (agent) agent->slot_ = -1;
  }
  crowd_.reset();
  mesh_.reset();
}

void Navigation::PlaceAgents() {
  if (!crowd_) return;
  for (auto& agent : agents_) {
    // A slot below zero marks an agent not yet in the crowd, so repeated calls do not add it
    // twice.
    if (agent && agent->slot_ < 0 && !crowd_->Add(*agent)) {
      log::Warn("navigation: agent '{}' left out: the crowd is full ({} agents)",
                agent->object().name(), kMaxAgents);
    }
  }
}

void Navigation::Attach(NavAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), Ref<NavAgent>(&agent)) == agents_.end()) {
    agents_.emplace_back(&agent);
  }
  PlaceAgents();
}

void Navigation::Detach(NavAgent& agent) {
  if (crowd_) crowd_->Remove(agent);
  agent.slot_ = -1;
  // Also sweeps out references that have become empty.
  std::erase_if(agents_, [&](const Ref<NavAgent>& a) { return !a || a.get() == &agent; });
}

NavPath Navigation::CalculatePath(Vec3 from, Vec3 to) const {
  NavPath path;
  CalculatePath(from, to, path);
  return path;
}

void Navigation::CalculatePath(Vec3 from, Vec3 to, NavPath& path) const {
  if (!mesh_) {
    path.Clear();
    return;
  }
  mesh_->CalculatePath(from, to, path);
}

NavHit Navigation::SamplePosition(Vec3 point, float maxDistance) const {
  return mesh_ ? mesh_->SamplePosition(point, maxDistance) : NavHit{};
}

NavHit Navigation::Raycast(Vec3 from, Vec3 to) const {
  // Without a mesh the ray is blocked where it starts, the same answer the mesh gives for a start
  // off its surface.
  return mesh_ ? mesh_->Raycast(from, to) : NavHit{true, from, 0, {0, 0, 0}};
}

void Navigation::Animate(float dt) {
  if (!crowd_ || dt <= 0) return;
  // Rebuilt every frame from agents that still exist and hold a slot; the raw pointers are meant
  // for this one update.
  live_.clear();
  for (auto& agent : agents_) {
    if (agent && agent->slot_ >= 0) live_.push_back(agent.get());
  }
  crowd_->Update(live_, dt);
}

}  // namespace engine
