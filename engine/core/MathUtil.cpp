/*
 * Moves values towards a target and blends, wraps and measures them, for floats, angles in
 * degrees, vectors and quaternions. Nothing is remembered between calls: the velocity of
 * SmoothDamp lives with the caller, who passes the same variable back at each step. The angle
 * variants reduce to the plain ones through DeltaAngle, which picks the short way round and leaves
 * the wrapping to Repeat.
 */
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kMinSmoothTime = 1e-4f;
constexpr float kTinySquared = 1e-12f;

// These overloads let SmoothDampStep treat a float as a vector of one dimension.
float Dot(float a, float b) {
  return a * b;
}
float Dot(Vec3 a, Vec3 b) {
  return glm::dot(a, b);
}
float ClampLength(float v, float maxLength) {
  return std::clamp(v, -maxLength, maxLength);
}
Vec3 ClampLength(Vec3 v, float maxLength) {
  return ClampMagnitude(v, maxLength);
}

// One step of the spring for floats and vectors alike.
template <class T>
T SmoothDampStep(T current, T target, T& velocity, float smoothTime, float dt, float maxSpeed) {
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(kMinSmoothTime, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Close to e^-x. From 0 at rest to 10, with smoothTime 1 and dt 0.1: x = 0.2, decay = 0.819,
  // temp = -2, and output = 10 - 12 * 0.819 = 0.17.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const T goal = target;
  // Bounds the speed by bounding the distance chased: maxSpeed 4 with smoothTime 0.5 leaves at
  // most 2 units. The outer max keeps a negative maxSpeed from giving std::clamp its bounds in
  // reverse order.
  const T change = ClampLength(current - target, std::max(0.0f, maxSpeed * smoothTime));
  target = current - change;
  const T temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  T output = target + (change + temp) * decay;
  // Past the goal means the spring would overshoot: stop on it instead.
  if (Dot(goal - current, output - goal) > 0) {
    output = goal;
    velocity = T{};
  }
  return output;
}

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
  return SmoothDampStep(current, target, velocity, smoothTime, dt, maxSpeed);
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
  return SmoothDampStep(current, target, velocity, smoothTime, dt, maxSpeed);
}

// From 350 to 10 it aims at 370, so the result can pass 360; it is not wrapped back.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed) {
  return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, dt,
                    maxSpeed);
}

float MoveTowards(float current, float target, float maxDelta) {
  const float delta = target - current;
  if (std::abs(delta) <= maxDelta) return target;
  return current + (delta > 0 ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  const Vec3 delta = target - current;
  const float distance = glm::length(delta);
  // The zero test matters when maxDelta is negative: without it, equal points would divide by
  // zero.
  if (distance <= maxDelta || distance == 0) return target;
  return current + delta * (maxDelta / distance);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (std::abs(delta) <= maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// The result lies in (-180, 180]: 350 to 10 gives 20, while 10 to 350 gives 340 and then -20.
float DeltaAngle(float a, float b) {
  const float delta = Repeat(b - a, 360.0f);
  return delta > 180.0f ? delta - 360.0f : delta;
}

// Expects a positive length. fmod keeps the sign of t, so -30 over 360 stays -30 until the length
// is added, giving 330.
float Repeat(float t, float length) {
  float wrapped = std::fmod(t, length);
  if (wrapped < 0) wrapped += length;
  // A tiny negative remainder plus `length` can round up to `length` itself.
  return wrapped >= length ? 0.0f : wrapped;
}

// Goes up to length and back down over a period of twice that: t = 4 with length 3 gives 3 - |4 -
// 3| = 2.
float PingPong(float t, float length) {
  return length - std::abs(Repeat(t, 2.0f * length) - length);
}

float InverseLerp(float a, float b, float v) {
  // An empty range would divide by zero. A descending one works: 4 between 10 and 0 gives 0.6.
  if (a == b) return 0;
  return std::clamp((v - a) / (b - a), 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
  return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}
float LerpUnclamped(float a, float b, float t) {
  return std::lerp(a, b, t);
}
Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
  return glm::mix(a, b, t);
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // b and -b are the same rotation; taking the one on a's side blends along the shorter arc.
  const Quat near = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(a * (1.0f - t) + near * t);
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  // Also keeps a zero angle out of the division below. With 90 degrees to go and a limit of 30,
  // slerp covers a third.
  if (angle == 0 || angle <= maxDegrees) return to;
  return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

float Angle(Vec3 from, Vec3 to) {
  // atan2 of the sine and cosine parts stays accurate near 0 and 180, unlike acos.
  return glm::degrees(std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)));
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  const float angle = Angle(from, to);
  // About +Y, +Z to +X gives 90 and +X to +Z gives -90.
  return glm::dot(axis, glm::cross(from, to)) < 0 ? -angle : angle;
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
  const float normalSquared = glm::dot(normal, normal);
  if (normalSquared < kTinySquared) return v;
  // Dividing by the squared length means the normal need not be a unit vector.
  return v - normal * (glm::dot(v, normal) / normalSquared);
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
  const float lengthSquared = glm::dot(v, v);
  // A zero vector returns here, ahead of the division.
  if (lengthSquared <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(lengthSquared));
}

bool IsFinite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 NormalizedOrZero(Vec3 v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : Vec3(0);
}

bool Approximately(float a, float b) {
  // The tolerance grows with the values: about 0.001 near 1000, but 0 and 1e-7 count as different.
  const float scale = std::max(std::abs(a), std::abs(b));
  return std::abs(b - a) <= std::max(1e-6f * scale, std::numeric_limits<float>::min());
}

float Atan2Deg(float y, float x) {
  return glm::degrees(std::atan2(y, x));
}

}  // namespace engine
