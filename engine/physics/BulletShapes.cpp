// Physics shapes from collider shape descriptions.
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/MeshAssets.h"

namespace engine {

namespace {

// Hulls keep a thin margin so that query distances stay close to the true surface.
constexpr float kHullMargin = 0.005f;

float MaxOf(float a, float b) {
  return std::max(std::abs(a), std::abs(b));
}

// Bullet's capsule height is the cylinder without its caps, so two radii come off the full height.
// With axis 1, radius 0.5, height 2 and scale (1, 1.5, 2), across is 2, so the radius becomes 1
// and the cylinder 3 - 2 = 1.
std::unique_ptr<btCollisionShape> Capsule(const ShapeDesc& desc, Vec3 scale) {
  const int axis = std::clamp(desc.axis, 0, 2);
  const float along = std::abs(scale[axis]);
  const float across = MaxOf(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float radius = std::max(desc.size.x * across, 1e-4f);
  const float cylinder = std::max(desc.size.y * along - 2 * radius, 0.0f);
  switch (axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    default:
      return std::make_unique<btCapsuleShape>(radius, cylinder);
  }
}

std::unique_ptr<btCollisionShape> Hull(const MeshData& mesh, Vec3 scale) {
  auto hull = std::make_unique<btConvexHullShape>();
  // Passing false puts off the bounds update, which then runs once after the last point instead of
  // for each one.
  for (const Vec3& v : mesh.vertices) hull->addPoint(ToBt(v), false);
  hull->recalcLocalAabb();
  hull->setLocalScaling(ToBt(glm::abs(scale)));
  hull->setMargin(kHullMargin);
  return hull;
}

// Colliders with the same mesh data share one triangle tree. The cache is keyed by address and
// holds weak references, so it does not keep a shape alive, and an expired entry is rebuilt and
// replaced.
std::shared_ptr<MeshShape> SharedMesh(PhysicsWorld::Impl& impl,
                                      const std::shared_ptr<const MeshData>& data) {
  if (auto cached = impl.meshCache[data.get()].lock(); cached && cached->data == data) {
    return cached;
  }
  auto mesh = std::make_shared<MeshShape>();
  // The arrays below point into the mesh data without copying it, so the shape must hold a
  // reference to keep those buffers alive.
  mesh->data = data;
  mesh->arrays = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(data->indices.size() / 3), const_cast<int*>(data->indices.data()),
      static_cast<int>(3 * sizeof(int)), static_cast<int>(data->vertices.size()),
      const_cast<btScalar*>(&data->vertices[0].x), static_cast<int>(sizeof(Vec3)));
  mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->arrays.get(), true);
  impl.meshCache[data.get()] = mesh;
  return mesh;
}

bool IsUnitScale(Vec3 scale) {
  return glm::all(glm::lessThan(glm::abs(scale - Vec3(1)), Vec3(1e-6f)));
}

}  // namespace

bool BuildShape(PhysicsWorld::Impl& impl, ColliderSlot& slot, bool dynamicBody) {
  const ShapeDesc& desc = slot.desc;
  const Vec3 scale = slot.scale;
  // The old scaled wrapper goes before the shared mesh shape it points to.
  slot.owned.reset();
  slot.mesh.reset();
  switch (desc.kind) {
    case ShapeDesc::Kind::Box:
      slot.owned = std::make_unique<btBoxShape>(
          ToBt(glm::max(glm::abs(desc.size * scale) * 0.5f, Vec3(1e-4f))));
      break;
    case ShapeDesc::Kind::Sphere:
      slot.owned = std::make_unique<btSphereShape>(
          std::max(desc.size.x * std::max(MaxOf(scale.x, scale.y), std::abs(scale.z)), 1e-4f));
      break;
    case ShapeDesc::Kind::Capsule:
      slot.owned = Capsule(desc, scale);
      break;
    case ShapeDesc::Kind::Mesh: {
      if (!desc.mesh || desc.mesh->indices.empty()) return false;
      // Bullet's triangle tree shape is not meant for dynamic bodies, so these get a hull even
      // when the description did not ask for one.
      if (desc.convex || dynamicBody) {
        if (!desc.convex) {
          log::Warn("mesh collider on '{}' moves with a dynamic body: using its convex hull",
                    slot.collider->object().name());
        }
        slot.owned = Hull(*desc.mesh, scale);
        break;
      }
      slot.mesh = SharedMesh(impl, desc.mesh);
      // At unit scale the slot uses the shared shape directly: owned stays empty and slot.mesh
      // keeps the shape alive.
      if (IsUnitScale(scale)) {
        slot.shape = slot.mesh->shape.get();
        return true;
      }
      // Any other scale wraps the shared tree, which spares building a tree for each scale.
      slot.owned =
          std::make_unique<btScaledBvhTriangleMeshShape>(slot.mesh->shape.get(), ToBt(scale));
      break;
    }
    case ShapeDesc::Kind::None:
      return false;
  }
  slot.shape = slot.owned.get();
  return true;
}

}  // namespace engine
