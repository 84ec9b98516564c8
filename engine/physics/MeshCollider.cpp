/*
 * Turns a mesh name or inline vertices and indices into one shared, validated MeshData, which
 * Shape passes on to the physics world. Loading comes before the base class's activation, so the
 * data is in place by then. A non-empty name wins over inline data, and each SetMesh clears the
 * source it does not use.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ShapeDesc MeshCollider::Shape() const {
  return {ShapeDesc::Kind::Mesh, Vec3(0), 1, data_, convex, center, isTrigger};
}

void MeshCollider::OnActivate() {
  LoadData();
  Collider::OnActivate();
}

void MeshCollider::LoadData() {
  // Cleared first, so a failed lookup or validation leaves the collider without geometry instead
  // of with its previous mesh.
  data_.reset();
  if (!mesh.empty()) {
    data_ = MeshAssets::Find(mesh);
    if (!data_)
      log::Error("mesh collider on '{}': field 'mesh': no mesh named '{}'", object().name(), mesh);
    return;
  }
  // An empty collider is one whose mesh comes later, through SetMesh.
  if (vertices.empty() && indices.empty()) return;
  MeshData data{vertices, indices};
  if (const std::string problem = ValidateMesh(data); !problem.empty()) {
    log::Error("mesh collider on '{}': fields 'vertices'/'indices': {}", object().name(), problem);
    return;
  }
  data_ = std::make_shared<const MeshData>(std::move(data));
}

void MeshCollider::SetMesh(MeshData data) {
  mesh.clear();
  vertices = std::move(data.vertices);
  indices = std::move(data.indices);
  LoadData();
  Reregister();
}

void MeshCollider::SetMesh(std::string meshName) {
  mesh = std::move(meshName);
  vertices.clear();
  indices.clear();
  LoadData();
  Reregister();
}

void MeshCollider::Reregister() {
  // An unregistered collider has nothing to rebuild; its data waits in data_.
  if (!registered()) return;
  if (PhysicsWorld* world = context().Find<PhysicsWorld>()) world->Refresh(*this);
}

}  // namespace engine
