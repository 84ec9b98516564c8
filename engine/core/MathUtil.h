#pragma once
// Scalar, vector and rotation helpers the game uses beyond GLM, in the world's conventions:
// angles in degrees, Y up, +Z forward, +X right.
#include <limits>

#include "engine/core/Math.h"

namespace engine {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Critically damped spring towards `target` that never overshoots it; `velocity` carries the
// spring's state between calls. `maxSpeed` caps how fast it may move.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = kInfinity);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = kInfinity);
// SmoothDamp for angles in degrees, going the short way round.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed = kInfinity);

// Moves by at most `maxDelta` towards `target`, landing on it exactly.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// MoveTowards for angles in degrees, going the short way round.
float MoveTowardsAngle(float current, float target, float maxDelta);
// The shortest signed turn from angle `a` to angle `b`, in (-180, 180].
float DeltaAngle(float a, float b);

// Wraps `t` into [0, length).
float Repeat(float t, float length);
// Goes from 0 up to `length` and back down as `t` grows.
float PingPong(float t, float length);
// Where `v` lies between `a` and `b`, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);

// Interpolations with `t` clamped to [0, 1]; the Unclamped forms extrapolate.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
// Rotations take the short way round; Lerp is the normalized linear blend.
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat Lerp(const Quat& a, const Quat& b, float t);
// Turns `from` towards `to` by at most `maxDegrees`, landing on `to` exactly.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

// Unsigned angle in degrees between two directions, in [0, 180]; 0 when either is zero.
float Angle(Vec3 from, Vec3 to);
// Angle in degrees from `from` to `to`, signed as AngleAxis(angle, axis) turns: +Z towards +X
// about +Y is positive, like a positive yaw.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
// `v` with its component along `normal` removed; `v` itself when `normal` is zero.
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal);
// `v` shortened to at most `maxLength`.
Vec3 ClampMagnitude(Vec3 v, float maxLength);
// `v` scaled to length 1; zero when it is too short (1e-5) to have a direction.
Vec3 NormalizedOrZero(Vec3 v);
// Every component is a finite number.
bool IsFinite(Vec3 v);
// Equal within a relative tolerance of a millionth.
bool Approximately(float a, float b);
// atan2 in degrees: Atan2Deg(local x, local z) is a bearing, 90 = right.
float Atan2Deg(float y, float x);

}  // namespace engine
