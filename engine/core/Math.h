#pragma once
// Vectors and rotations on GLM, in the world's conventions: Y up, +Z forward, +X right, angles in
// degrees at the boundary. A positive yaw turns +Z towards +X; Euler angles apply Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// Quaternion from Euler angles in degrees (applied Z, then X, then Y).
Quat FromEuler(Vec3 degrees);
// Euler angles in degrees of a rotation, each read back in [0, 360).
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation whose +Z looks along `forward` with +Y as close to `up` as it can be.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Wraps an angle in degrees into [0, 360).
float Wrap360(float degrees);
// The short rotation that turns `from` into `to`.
Quat FromToRotation(Vec3 from, Vec3 to);

}  // namespace engine
