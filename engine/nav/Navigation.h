#pragma once
// A client's navigation: its navmesh (baked from the scene, or loaded from the bake cache), the
// path queries on it, and the agents walking it. The agents move along their paths at the frame
// rate, in the frame's animation stage: after the frame tick and routines (so a destination set
// there is walked in the same frame) and before the late tick (so cameras see where they went).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavPath.h"
#include "engine/nav/NavSettings.h"

namespace engine {

class NavAgent;
class AgentCrowd;

struct NavBuildReport {
  bool ok = false;
  bool fromCache = false;
  std::string error;  // what went wrong, when not ok
  std::filesystem::path cacheFile;
  int tiles = 0;
  int polygons = 0;
};

class Navigation : public System {
 public:
  static constexpr int kMaxAgents = 256;

  explicit Navigation(Context& context);
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // The client's navigation, installed on first use.
  static Navigation& Of(Context& context);

  // Where baked meshes are cached; relative paths start at the working folder.
  void SetCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
  const std::filesystem::path& cacheFolder() const { return cacheFolder_; }

  // Makes the navmesh of this geometry: from the cache when it holds a sound copy of this very
  // bake, else by baking it (and caching the result). A failure leaves no mesh and is logged.
  NavBuildReport Build(const NavGeometry& geometry, const NavSettings& settings);
  // Builds from the static colliders of the client's world.
  NavBuildReport BuildScene(const NavSettings& settings);
  void Clear();
  const NavMesh* mesh() const { return mesh_.get(); }

  // Queries; without a mesh paths are invalid and nothing is hit.
  NavPath CalculatePath(Vec3 from, Vec3 to) const;
  void CalculatePath(Vec3 from, Vec3 to, NavPath& path) const;
  NavHit SamplePosition(Vec3 point, float maxDistance) const;
  NavHit Raycast(Vec3 from, Vec3 to) const;

  // How many search steps SetDestination may take at once; a search that needs more is left
  // pending and finished on later frames.
  void SetImmediatePathBudget(int steps) { immediateBudget_ = steps; }
  int immediatePathBudget() const { return immediateBudget_; }

  void Animate(float dt) override;

 private:
  friend class NavAgent;

  void Attach(NavAgent& agent);
  void Detach(NavAgent& agent);
  AgentCrowd* crowd() const { return crowd_.get(); }
  void PlaceAgents();
  NavBuildReport Fail(NavBuildReport report);

  Context& context_;
  std::filesystem::path cacheFolder_ = "build/navcache";
  int immediateBudget_ = 2048;
  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<AgentCrowd> crowd_;  // after the mesh: it goes first
  std::vector<Ref<NavAgent>> agents_;
  std::vector<NavAgent*> live_;  // scratch for one frame
};

}  // namespace engine
