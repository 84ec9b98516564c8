#pragma once
// A triangle-mesh collider: either a named mesh asset (`mesh`) or vertices and indices given in
// scene data or code. The data is read when the collider activates; SetMesh changes it later.
// Concave meshes are static (or kinematic) geometry; `convex` uses the vertices' hull instead,
// which is also what a dynamic body gets.
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/MeshAssets.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  std::string mesh;
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  bool convex = false;

  // Replaces the geometry now; the physics world picks it up at once.
  void SetMesh(MeshData data);
  void SetMesh(std::string meshName);
  const std::shared_ptr<const MeshData>& meshData() const { return data_; }

  ShapeDesc Shape() const override;
  void OnActivate() override;

  static void Describe(TypeBuilder<MeshCollider>& t) {
    DescribeCollider(t);
    t.Field("mesh", &MeshCollider::mesh)
        .Field("vertices", &MeshCollider::vertices)
        .Field("indices", &MeshCollider::indices)
        .Field("convex", &MeshCollider::convex);
  }

 private:
  void LoadData();
  void Reregister();

  std::shared_ptr<const MeshData> data_;
};

}  // namespace engine
