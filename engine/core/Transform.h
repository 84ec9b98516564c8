#pragma once
// Position, rotation and scale of a scene object, local to its parent. Every object has exactly
// one, as its first component; the hierarchy itself lives on the objects.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
 public:
  static constexpr int kExecutionOrder = -10000;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(FromEuler(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  // The product of the scales up the hierarchy (exact without rotated, non-uniform parents).
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(FromEuler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  // Turns the object so that its +Z points along `direction`.
  void SetForward(Vec3 direction) { SetRotation(LookRotation(direction, kUp)); }

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // Directions ignore scale; vectors do not.
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const;
  Vec3 TransformVector(Vec3 local) const;
  Vec3 InverseTransformVector(Vec3 world) const;

  void Translate(Vec3 offset, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 target, Vec3 up = kUp);
  void LookAt(const Transform& target, Vec3 up = kUp) { LookAt(target.position(), up); }

  // Hierarchy, through the owning objects.
  Transform* parent() const;
  // Keeps the world pose by default; `keepWorldPose` false keeps the local values instead.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  // A descendant by path of names ("Arm/Hand"), or nullptr.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();

  // Grows whenever this transform or any ancestor moves: lets systems notice moved objects.
  uint64_t worldVersion() const;

 private:
  void Touch();

  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint64_t version_ = 0;
};

}  // namespace engine
