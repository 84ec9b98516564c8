#include "engine/core/Math.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kEpsilon = 1e-6f;
}

Quat AngleAxis(float degrees, Vec3 axis) {
  if (glm::dot(axis, axis) < kEpsilon) return kIdentity;
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat FromEuler(Vec3 degrees) {
  return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) * AngleAxis(degrees.z, kForward);
}

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // + 0 turns -0 into 0.
  return wrapped >= 360.0f ? 0.0f : wrapped + 0.0f;
}

Vec3 ToEuler(const Quat& q) {
  // Decomposes R = Ry * Rx * Rz; the matrix terms below follow from that product.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // cos(pitch) from the other terms of its column stays precise where asin near ±1 does not.
  const float cosX = std::hypot(m[2][0], m[2][2]);
  const float x = std::atan2(-m[2][1], cosX);
  // Gimbal lock: yaw and roll turn about one axis; fold the roll into the yaw.
  const float y = cosX > kEpsilon ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
  // The roll is what is left once pitch and yaw are undone, which stays right near the lock.
  const glm::mat3 rest = glm::mat3_cast(glm::angleAxis(-x, kRight) * glm::angleAxis(-y, kUp)) * m;
  const float z = std::atan2(rest[0][1], rest[0][0]);
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  if (glm::dot(forward, forward) < kEpsilon) return kIdentity;
  const Vec3 z = glm::normalize(forward);
  Vec3 x = glm::cross(up, z);
  if (glm::dot(x, x) < kEpsilon) x = glm::cross(std::abs(z.y) < 0.9f ? kUp : kRight, z);
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Angle(const Quat& a, const Quat& b) {
  // atan2 of the difference's vector and scalar parts keeps small angles precise (acos near 1
  // does not).
  const Quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
  return glm::degrees(2.0f * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  if (glm::dot(from, from) < kEpsilon || glm::dot(to, to) < kEpsilon) return kIdentity;
  return glm::rotation(glm::normalize(from), glm::normalize(to));
}

}  // namespace engine
