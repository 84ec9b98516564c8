/*
 * Turns the static colliders of a world into one set of world-space triangles. Objects pass a
 * switched-on test first, then their colliders pass a static test, and the ones left go to a
 * converter picked by runtime type. Boxes and meshes are placed with the object's full matrix.
 * Spheres and capsules are built at their scaled size instead, triangulated through a hull and
 * placed without scale.
 */
#include "engine/nav/SceneGeometry.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

float MaxAbs(float a, float b) {
  return std::max(std::abs(a), std::abs(b));
}

// Active by its own switches and its parents': also true while a scene is still being built,
// before the activation hooks have run.
bool SwitchedOn(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    // A single switched-off or template ancestor is enough to rule the object out.
    if (!o->activeSelf() || o->isTemplate()) return false;
  }
  return true;
}

bool IsStatic(const Collider& c) {
  if (c.isTrigger || !c.enabled()) return false;
  const Object& o = c.object();
  if (o.GetComponentInParent<NavAgent>() || o.GetComponentInParent<CharacterMover>()) return false;
  const Rigidbody* body = c.attachedRigidbody();
  // A kinematic body still counts as static geometry; only a body driven by the simulation
  // excludes its collider.
  return !body || body->isKinematic;
}

// The collider's placement without scale, which the shapes carry themselves.
Mat4 Placement(const Collider& c) {
  const Transform& t = c.transform();
  // The rotation stands right of the translation, so the shape turns about its own centre and not
  // about the object's origin.
  return glm::translate(Mat4(1.0f), t.TransformPoint(c.center)) * glm::mat4_cast(t.rotation());
}

// A convex shape as the triangles of its hull, fronts facing out.
void AddHull(NavGeometry& out, const btConvexShape& shape, const Mat4& place) {
  btShapeHull hull(&shape);
  hull.buildHull(0);
  std::vector<Vec3> vertices;
  for (int i = 0; i < hull.numVertices(); ++i) {
    const btVector3& v = hull.getVertexPointer()[i];
    vertices.emplace_back(v.x(), v.y(), v.z());
  }
  std::vector<int> indices;
  for (int i = 0; i + 2 < hull.numIndices(); i += 3) {
    const unsigned* tri = &hull.getIndexPointer()[i];
    const Vec3 a = vertices[tri[0]], b = vertices[tri[1]], c = vertices[tri[2]];
    // The hull surrounds the origin, so a + b + c, three times the triangle's centroid, points
    // outward, and a negative product means the normal points in. With a = (1,0,0), b = (0,0,1), c
    // = (0,1,0) the normal is (-1,-1,-1) and the product -3, so the last two corners are swapped.
    // The test holds only before placement, while the shape is still centred on the origin.
    const bool inward = glm::dot(glm::cross(b - a, c - a), a + b + c) < 0;
    indices.insert(indices.end(), {static_cast<int>(tri[0]), static_cast<int>(tri[inward ? 2 : 1]),
                                   static_cast<int>(tri[inward ? 1 : 2])});
  }
  out.AddTriangles(vertices, indices, place);
}

void AddSphere(NavGeometry& out, const SphereCollider& c) {
  const Vec3 s = c.transform().lossyScale();
  // A sphere stays round under uneven scale by taking the largest absolute axis: radius 0.5 with
  // scale (1,-3,2) gives 1.5. The floor keeps a zero radius or scale from collapsing the shape.
  btSphereShape shape(std::max(c.radius * std::max(MaxAbs(s.x, s.y), std::abs(s.z)), 1e-4f));
  AddHull(out, shape, Placement(c));
}

void AddCapsule(NavGeometry& out, const CapsuleCollider& c) {
  const Vec3 s = c.transform().lossyScale();
  const int axis = std::clamp(c.direction, 0, 2);
  // The modulo picks the two axes across the capsule: for axis 1 they are 2 and 0.
  const float radius = std::max(c.radius * MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]), 1e-4f);
  // Bullet's capsule height covers only the part between the caps, so both radii come off: height
  // 2 with radius 0.5 at scale 1 leaves 1. A height below the diameter leaves 0, which is a
  // sphere.
  const float cylinder = std::max(c.height * std::abs(s[axis]) - 2 * radius, 0.0f);
  std::unique_ptr<btConvexShape> shape;
  if (axis == 0) {
    shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
  } else if (axis == 2) {
    shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
  } else {
    shape = std::make_unique<btCapsuleShape>(radius, cylinder);
  }
  AddHull(out, *shape, Placement(c));
}

// The mesh a collider stands for, also before its activation has loaded it.
std::shared_ptr<const MeshData> MeshOf(const MeshCollider& c) {
  if (c.meshData()) return c.meshData();
  if (!c.mesh.empty()) return MeshAssets::Find(c.mesh);
  auto data = std::make_shared<MeshData>(MeshData{c.vertices, c.indices});
  // An empty result from ValidateMesh means no fault; faulty inline arrays yield null, and AddMesh
  // then adds nothing.
  return ValidateMesh(*data).empty() ? data : nullptr;
}

void AddMesh(NavGeometry& out, const MeshCollider& c) {
  const auto data = MeshOf(c);
  if (!data) return;
  const Transform& t = c.transform();
  // The centre offset is applied first, in local space, so it scales and turns with the object.
  const Mat4 place = t.localToWorld() * glm::translate(Mat4(1.0f), c.center);
  out.AddTriangles(data->vertices, data->indices, place);
}

// A collider of some other type falls through every cast and adds no triangles.
void AddCollider(NavGeometry& out, const Collider& c) {
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    out.AddBox(c.transform().localToWorld(), box->center, box->size);
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    AddSphere(out, *sphere);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    AddCapsule(out, *capsule);
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    AddMesh(out, *mesh);
  }
}

}  // namespace

NavGeometry CollectStaticGeometry(World& world) {
  NavGeometry geometry;
  std::vector<Collider*> colliders;
  for (const auto& object : world.objects()) {
    if (SwitchedOn(*object)) object->GetComponents(colliders);
  }
  for (const Collider* collider : colliders) {
    if (IsStatic(*collider)) AddCollider(geometry, *collider);
  }
  return geometry;
}

}  // namespace engine
