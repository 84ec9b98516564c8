/*
 * Computes world poses from local values by walking up the parent chain on each call; no world
 * matrix is stored. The world setters convert the wanted pose into the parent's space and go
 * through the local setters, so each change ends in Touch and gets a new version number. Parent
 * and sibling changes are made on the owning objects, which hold the hierarchy, and SetParent then
 * repairs the local values and the active state.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

namespace {
// A zero parent scale leaves the local scale at the world scale rather than at infinity.
Vec3 SafeDivide(Vec3 a, Vec3 b) {
  Vec3 out;
  for (int i = 0; i < 3; ++i) out[i] = b[i] == 0 ? a[i] : a[i] / b[i];
  return out;
}
}  // namespace

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalRotation(Quat q) {
  // Repeated products drift away from unit length, and the world rotation and its inverse rely on
  // a unit quaternion.
  localRotation_ = glm::normalize(q);
  Touch();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

Transform* Transform::parent() const {
  Object* p = object().parent();
  return p ? &p->transform() : nullptr;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(Vec3 p) {
  const Transform* par = parent();
  SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
  const Transform* par = parent();
  // World rotation is parent * local, so the local part is the parent's inverse times the wanted
  // rotation.
  SetLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

Mat4 Transform::localToWorld() const {
  // Applied from right to left: scale, then rotation, then translation, so the object's own
  // position is neither scaled nor turned by its own values.
  Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1), localScale_);
  const Transform* p = parent();
  return p ? p->localToWorld() * local : local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return Vec3(worldToLocal() * Vec4(world, 1));
}

Vec3 Transform::InverseTransformDirection(Vec3 world) const {
  return glm::inverse(rotation()) * world;
}

Vec3 Transform::TransformVector(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 0)); }

Vec3 Transform::InverseTransformVector(Vec3 world) const {
  // With w = 0 the translation column drops out, so only rotation and scale are undone.
  return Vec3(worldToLocal() * Vec4(world, 0));
}

void Transform::Translate(Vec3 offset, Space space) {
  // A Self offset follows the object's turned axes but ignores scale: one unit stays one world
  // unit even under a scaled parent.
  SetPosition(position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left to turn about the world's.
    SetLocalRotation(localRotation_ * FromEuler(eulerDegrees));
  } else {
    SetRotation(FromEuler(eulerDegrees) * rotation());
  }
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  const Quat q = AngleAxis(degrees, axis);
  // Turns the arm from the point to the object. With the point at (1,0,0), the object at (3,0,0)
  // and 180 degrees about Y, the arm (2,0,0) becomes (-2,0,0) and the object lands at (-1,0,0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  const Vec3 direction = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (glm::dot(direction, direction) > 1e-12f) SetRotation(LookRotation(direction, up));
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  Object& self = object();
  Object* target = newParent ? &newParent->object() : nullptr;
  if (target == self.parent()) return;
  // Walking up from the new parent and meeting this object would mean a cycle, which would make
  // the parent walks endless. Parenting an object to itself is refused here too.
  for (Object* o = target; o; o = o->parent()) {
    if (o == &self) {
      log::Error("cannot parent '{}' under its own descendant '{}'", self.name(), target->name());
      return;
    }
  }
  // The world pose must be read before detaching, since it is computed through the old parent.
  const Vec3 worldPosition = position();
  const Quat worldRotation = rotation();
  const Vec3 worldScale = lossyScale();
  self.DetachFromParent();
  if (target) target->AttachChild(&self);
  if (keepWorldPose) {
    // A world scale of 6 under a parent scaled by 2 becomes a local scale of 3.
    localScale_ = newParent ? SafeDivide(worldScale, newParent->lossyScale()) : worldScale;
    SetPosition(worldPosition);
    SetRotation(worldRotation);
  }
  // Needed when the local values are kept: no setter has run, yet the world pose may have changed
  // with the parent.
  Touch();
  self.RefreshActive(target ? target->activeInHierarchy() : true);
}

int Transform::childCount() const { return static_cast<int>(object().children().size()); }

Transform* Transform::GetChild(int index) const {
  const auto& children = object().children();
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return &children[index]->transform();
}

// Takes the first child that matches each name and does not go back to try a later child of the
// same name.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Object* child : current->object().children()) {
      if (child->name() == name) {
        next = &child->transform();
        break;
      }
    }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path never leaves this transform, and that counts as not found.
  return const_cast<Transform*>(current == this ? nullptr : current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == &ancestor) return true;
  }
  return false;
}

Transform& Transform::root() { return object().root().transform(); }

int Transform::GetSiblingIndex() const {
  const Object* p = object().parent();
  if (!p) return 0;
  const auto& siblings = p->children();
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), &object()) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  Object* p = object().parent();
  if (!p) return;
  Object& self = object();
  self.DetachFromParent();
  // The count is taken after detaching. Of three children, index 3 is clamped to 2, which is the
  // end of the remaining two.
  p->AttachChild(&self, std::clamp(index, 0, static_cast<int>(p->children().size())));
}

void Transform::SetAsLastSibling() {
  if (const Object* p = object().parent()) SetSiblingIndex(static_cast<int>(p->children().size()));
}

// Every change takes a fresh number from one counter, so the newest along the parent chain
// changes whenever anything on the chain does (a sum could come back to an old value).
void Transform::Touch() {
  static std::atomic<uint64_t> counter{0};
  // The first number handed out is 1, so 0 means never changed. Relaxed order is enough because
  // the numbers just have to be distinct and rising.
  version_ = counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint64_t Transform::worldVersion() const {
  uint64_t newest = 0;
  for (const Transform* t = this; t; t = t->parent()) newest = std::max(newest, t->version_);
  return newest;
}

}  // namespace engine
