#pragma once
// Vectors and rotations compared within a tolerance.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace testsupport {

inline constexpr float kVecTolerance = 1e-4f;

inline void ExpectNear(engine::Vec3 actual, engine::Vec3 expected,
                       float tolerance = kVecTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Two rotations are the same when they move the forward and up axes alike.
inline void ExpectSameRotation(const engine::Quat& actual, const engine::Quat& expected,
                               float tolerance = kVecTolerance) {
  ExpectNear(actual * engine::kForward, expected * engine::kForward, tolerance);
  ExpectNear(actual * engine::kUp, expected * engine::kUp, tolerance);
}

}  // namespace testsupport
