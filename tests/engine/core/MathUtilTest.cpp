/*
 * Pins down the numeric behaviour of the motion, angle, interpolation and vector helpers. The
 * smoothing tests play a frame loop: each result is fed back as the next current value, together
 * with a velocity the caller keeps and SmoothDamp updates. The others mostly compare single calls
 * with values worked out by hand. Edge cases recur throughout: zero lengths, zero time, steps past
 * the target and angles across the 0/360 seam must give finite, defined results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathUtil.h"
#include "tests/support/VecExpect.h"

namespace engine {
namespace {

using testsupport::ExpectNear;
using testsupport::ExpectSameRotation;

TEST(SmoothDampTest, ApproachesTargetWithoutOvershoot) {
  float value = 0;
  float velocity = 0;
  float previous = value;
  for (int frame = 0; frame < 300; ++frame) {
    // velocity is both input and output and must persist between frames; resetting it would
    // restart the spring from rest each time. The 300 frames cover 5 seconds, over 16 smooth
    // times, which is ample to settle within 1e-3.
    value = SmoothDamp(value, 10, velocity, 0.3f, 1.0f / 60);
    EXPECT_GE(value, previous);
    EXPECT_LE(value, 10.0f);
    previous = value;
  }
  EXPECT_NEAR(value, 10, 1e-3f);
}

TEST(SmoothDampTest, CoversNineTenthsInTwoSmoothTimes) {
  // The critically damped spring 1 - (1 + wt) e^-wt with w = 2 / smoothTime: 0.908 at t = 2T.
  float value = 0;
  float velocity = 0;
  // 30 frames of 1/60 make 0.5 s, which is 2T for T = 0.25. Then w = 8 and wt = 4, so the curve
  // gives 1 - 5e^-4 = 0.908.
  for (int frame = 0; frame < 30; ++frame) value = SmoothDamp(value, 1, velocity, 0.25f, 1.0f / 60);
  EXPECT_NEAR(value, 0.908f, 0.01f);
}

TEST(SmoothDampTest, MaxSpeedCapsTheStep) {
  float value = 0;
  float velocity = 0;
  for (int frame = 0; frame < 60; ++frame) {
    const float before = value;
    value = SmoothDamp(value, 100, velocity, 0.1f, 1.0f / 60, 5.0f);
    // The cap of 5 units per second allows about 0.083 per frame; the small extra term only
    // absorbs float rounding.
    EXPECT_LE(value - before, 5.0f / 60 + 1e-5f);
  }
  // Once the spring has picked up speed it runs just under the cap.
  EXPECT_GT(velocity, 0.85f * 5);
  EXPECT_LE(velocity, 5.0f);
}

TEST(SmoothDampTest, LandsOnTargetWhenAStepWouldPassIt) {
  // A huge step would carry the spring past the target; it stops there and loses its speed.
  float velocity = 50;
  // Compared exactly, because landing must give the target itself and not a value close to it.
  EXPECT_EQ(SmoothDamp(9.9f, 10, velocity, 0.1f, 1.0f), 10.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(SmoothDampTest, BehavesAlikeInBothDirections) {
  float up = 0;
  float upVelocity = 0;
  float down = 0;
  float downVelocity = 0;
  for (int frame = 0; frame < 20; ++frame) {
    up = SmoothDamp(up, 3, upVelocity, 0.2f, 1.0f / 30);
    down = SmoothDamp(down, -3, downVelocity, 0.2f, 1.0f / 30);
    // Mirrored inputs must give mirrored values and velocities on every frame, so the check
    // against passing the target has to work for either sign of the distance.
    EXPECT_FLOAT_EQ(up, -down);
    EXPECT_FLOAT_EQ(upVelocity, -downVelocity);
  }
}

TEST(SmoothDampTest, ZeroFrameTimeOrSmoothTimeIsSafe) {
  float velocity = 2;
  // With no time elapsed neither the value nor the velocity may change, so a paused frame does not
  // lose the motion in progress.
  EXPECT_EQ(SmoothDamp(1, 5, velocity, 0.5f, 0), 1.0f);
  EXPECT_EQ(velocity, 2.0f);
  velocity = 0;
  // A smooth time of zero must not turn into a division by zero; a single frame then all but
  // reaches the target.
  const float value = SmoothDamp(1, 5, velocity, 0, 1.0f / 60);
  EXPECT_TRUE(std::isfinite(value));
  EXPECT_NEAR(value, 5, 1e-3f);
}

TEST(SmoothDampTest, VectorFollowsAStraightLineAndStopsOnTarget) {
  Vec3 value{0};
  Vec3 velocity{0};
  const Vec3 target{3, 0, 4};
  for (int frame = 0; frame < 240; ++frame) {
    value = SmoothDamp(value, target, velocity, 0.3f, 1.0f / 60);
    // The cross product with the target vanishes only while the value lies on the line from the
    // origin through it, so no axis may run ahead of another. The target has length 5, which
    // bounds the distance covered.
    EXPECT_NEAR(glm::length(glm::cross(value, target)), 0, 1e-3f);
    EXPECT_LE(glm::length(value), 5.0f + 1e-5f);
  }
  ExpectNear(value, target, 1e-3f);
}

TEST(SmoothDampTest, VectorMaxSpeedLimitsTheLength) {
  Vec3 value{0};
  Vec3 velocity{0};
  // A speed of 2 over 0.5 s allows a step of length 1. Capping each axis by itself would give (1,
  // 0, 1), whose length is 1.41.
  value = SmoothDamp(value, {100, 0, 100}, velocity, 0.1f, 0.5f, 2.0f);
  EXPECT_LE(glm::length(value), 1.0f + 1e-4f);
}

TEST(SmoothDampTest, AngleGoesTheShortWayRound) {
  float angle = 350;
  float velocity = 0;
  for (int frame = 0; frame < 300; ++frame) {
    angle = SmoothDampAngle(angle, 10, velocity, 0.2f, 1.0f / 60);
    EXPECT_GE(velocity, 0.0f);
  }
  EXPECT_NEAR(DeltaAngle(angle, 10), 0, 1e-3f);
  // The angle is not wrapped: 350 to 10 is a turn of +20, so the value settles at 370. Callers
  // that need [0, 360) must wrap it themselves.
  EXPECT_NEAR(angle, 370, 1e-3f);
}

TEST(MoveTowardsTest, StepsByAtMostMaxDelta) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  const Case cases[] = {
      {0, 10, 3, 3},
      {0, -10, 3, -3},
      {9, 10, 3, 10},
      {10, 10, 3, 10},
      {0, 10, 0, 0},
      // A negative step moves away.
      {0, 10, -2, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
    EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected);
  }
}

TEST(MoveTowardsTest, VectorStepsAlongTheLine) {
  // The target is 5 away, so a step of 1 covers a fifth of each component, while a step of 6 stops
  // at the target. With equal points there is no direction to divide by.
  ExpectNear(MoveTowards(Vec3(0), {3, 0, 4}, 1), {0.6f, 0, 0.8f});
  ExpectNear(MoveTowards(Vec3(0), {3, 0, 4}, 6), {3, 0, 4});
  ExpectNear(MoveTowards(Vec3(1), Vec3(1), 1), Vec3(1));
}

TEST(MoveTowardsTest, AngleTakesTheShortWay) {
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(10, 350, 5), 5);
  // The remaining turn is 20, less than the step of 30, so the result is the target as passed in,
  // 10 and not 370.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 30), 10);
}

TEST(AngleMathTest, DeltaAngleIsTheShortestSignedTurn) {
  struct Case {
    float a, b, expected;
  };
  // The range is (-180, 180], so a half turn comes out as +180 from either side: 0 to -180 gives
  // 180. Just past it the sign flips, as 180.5 becomes -179.5.
  const Case cases[] = {
      {0, 90, 90},         {90, 0, -90},         {350, 10, 20},      {10, 350, -20}, {0, 180, 180},
      {180, 0, 180},       {0, -180, 180},       {0, 540, 180},      {720, 0, 0},    {-10, 10, 20},
      {0, 179.5f, 179.5f}, {0, 180.5f, -179.5f}, {1e-6f, 0, -1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
    const float delta = DeltaAngle(c.a, c.b);
    EXPECT_NEAR(delta, c.expected, 1e-4f);
    EXPECT_GT(delta, -180.0f);
    EXPECT_LE(delta, 180.0f);
  }
}

TEST(AngleMathTest, RepeatAndPingPong) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // Repeat stays below length, so 3 over 3 gives 0, and -1 wraps up to 2. PingPong has a period of
  // twice the length: 4 over 3 is one past the turning point and gives 2, and -1 mirrors to 1.
  const Case cases[] = {
      {0, 3, 0, 0},          {1, 3, 1, 1}, {3, 3, 0, 3},  {4, 3, 1, 2},
      {5.5f, 3, 2.5f, 0.5f}, {6, 3, 0, 0}, {-1, 3, 2, 1}, {-4, 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " over " << c.length);
    EXPECT_NEAR(Repeat(c.t, c.length), c.repeat, 1e-5f);
    EXPECT_NEAR(PingPong(c.t, c.length), c.pingPong, 1e-5f);
  }
  // A tiny negative time must not wrap to `length` itself.
  EXPECT_LT(Repeat(-1e-9f, 360), 360.0f);
}

TEST(InterpolationTest, LerpClampsAndUnclampedExtrapolates) {
  EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3);
  EXPECT_FLOAT_EQ(Lerp(2, 4, 2), 4);
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(LerpUnclamped(2, 4, 2), 6);
  EXPECT_FLOAT_EQ(LerpUnclamped(2, 4, -1), 0);
  // The end is reached exactly, whatever the rounding of b - a.
  EXPECT_EQ(Lerp(0.1f, 0.7f, 1), 0.7f);
  ExpectNear(Lerp(Vec3(0), {2, 4, 6}, 0.5f), {1, 2, 3});
  ExpectNear(Lerp(Vec3(0), {2, 4, 6}, 3), {2, 4, 6});
  ExpectNear(LerpUnclamped(Vec3(0), {2, 4, 6}, -0.5f), {-1, -2, -3});
}

TEST(InterpolationTest, InverseLerp) {
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
  // The range may run downwards: (3.5 - 4) / (2 - 4) = 0.25.
  EXPECT_FLOAT_EQ(InverseLerp(4, 2, 3.5f), 0.25f);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 10), 1);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, -10), 0);
  // An empty range would divide zero by zero; the defined answer is 0.
  EXPECT_FLOAT_EQ(InverseLerp(2, 2, 2), 0);
}

TEST(InterpolationTest, QuaternionBlendsTakeTheShortWayAndClamp) {
  const Quat a = AngleAxis(10, kUp);
  const Quat b = AngleAxis(350, kUp);
  // 350 is -10: halfway is straight ahead, not 180 round the back.
  ExpectSameRotation(Slerp(a, b, 0.5f), kIdentity);
  ExpectSameRotation(Lerp(a, b, 0.5f), kIdentity);
  // -b is the same rotation as b with all signs flipped, so the blend has to choose the nearer of
  // the two signs.
  ExpectSameRotation(Slerp(a, -b, 0.5f), kIdentity);
  ExpectSameRotation(Slerp(kIdentity, AngleAxis(90, kUp), 0.5f), AngleAxis(45, kUp));
  ExpectSameRotation(Slerp(kIdentity, AngleAxis(90, kUp), 2), AngleAxis(90, kUp));
  ExpectSameRotation(Lerp(kIdentity, AngleAxis(90, kUp), -1), kIdentity);
  // Blending components shortens a quaternion, so Lerp has to normalise its result.
  EXPECT_NEAR(glm::length(Lerp(kIdentity, AngleAxis(120, kRight), 0.3f)), 1, 1e-5f);
}

TEST(InterpolationTest, RotateTowardsStepsByDegreesAndLands) {
  const Quat target = AngleAxis(90, kUp);
  ExpectSameRotation(RotateTowards(kIdentity, target, 30), AngleAxis(30, kUp));
  ExpectSameRotation(RotateTowards(kIdentity, target, 120), target);
  ExpectSameRotation(RotateTowards(target, target, 5), target);
  Quat q = kIdentity;
  int steps = 0;
  // The exact comparison can end the loop only if the final step returns the target itself. The
  // limit of 100 stops a version that merely creeps closer.
  while (q != target && steps < 100) {
    q = RotateTowards(q, target, 10);
    ++steps;
  }
  // Nine steps of 10 cover the 90 degrees; rounding may leave a sliver for a tenth.
  EXPECT_GE(steps, 9);
  EXPECT_LE(steps, 10);
}

TEST(VectorMathTest, AngleAndSignedAngle) {
  struct Case {
    Vec3 from, to, axis;
    float angle, signedAngle;
  };
  // The axis decides the sign: swapping from and to about the same axis turns 90 into -90.
  // Opposite directions have no cross product to take a sign from and read as +180; a zero vector
  // reads as 0.
  const Case cases[] = {
      // Like a positive yaw: forward towards right about up.
      {kForward, kRight, kUp, 90, 90},
      {kRight, kForward, kUp, 90, -90},
      {kForward, -kForward, kUp, 180, 180},
      {kForward, {1, 0, 1}, kUp, 45, 45},
      {kForward, {-1, 0, 1}, kUp, 45, -45},
      // Like a positive pitch: forward towards down about right.
      {kForward, -kUp, kRight, 90, 90},
      {{0, 0, 5}, {0, 0, 2}, kUp, 0, 0},
      {Vec3(0), kRight, kUp, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " / " << c.signedAngle);
    EXPECT_NEAR(Angle(c.from, c.to), c.angle, 1e-3f);
    EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f);
  }
  // SignedAngle agrees with AngleAxis about the same axis.
  EXPECT_NEAR(SignedAngle(kForward, AngleAxis(-63, kUp) * kForward, kUp), -63, 1e-3f);
  // Small angles stay precise.
  EXPECT_NEAR(Angle(kForward, AngleAxis(0.01f, kUp) * kForward), 0.01f, 1e-4f);
}

TEST(VectorMathTest, ProjectOnPlaneAndClampMagnitude) {
  ExpectNear(ProjectOnPlane({1, 2, 3}, kUp), {1, 0, 3});
  // The normal need not be of unit length, and a zero normal leaves the vector as it was.
  ExpectNear(ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3});
  ExpectNear(ProjectOnPlane({1, 2, 3}, Vec3(0)), {1, 2, 3});
  ExpectNear(ClampMagnitude({3, 0, 4}, 2.5f), {1.5f, 0, 2});
  ExpectNear(ClampMagnitude({3, 0, 4}, 10), {3, 0, 4});
  ExpectNear(ClampMagnitude(Vec3(0), 1), Vec3(0));
}

// Too short to have a direction (a stick at rest, a goal underfoot) gives zero, never NaN.
TEST(VectorMathTest, NormalizedOrZero) {
  ExpectNear(NormalizedOrZero({3, 0, 4}), {0.6f, 0, 0.8f});
  // The cut-off lies between the lengths 1e-6 and 2e-5: this vector still counts as a direction,
  // the next one does not.
  ExpectNear(NormalizedOrZero({0, -2e-5f, 0}), {0, -1, 0});
  ExpectNear(NormalizedOrZero({1e-6f, 0, 0}), Vec3(0));
  ExpectNear(NormalizedOrZero(Vec3(0)), Vec3(0));
}

TEST(ScalarMathTest, Approximately) {
  EXPECT_TRUE(Approximately(1, 1 + 1e-7f));
  EXPECT_TRUE(Approximately(0, 0));
  // The tolerance grows with the magnitude: half a unit at a million is a relative gap of 5e-7.
  // Near zero 1e-3 is already too much.
  EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Approximately(1, 1.001f));
  EXPECT_FALSE(Approximately(0, 1e-3f));
  EXPECT_FALSE(Approximately(-1, 1));
}

TEST(ScalarMathTest, Atan2DegGivesBearings) {
  // Bearing of a local offset: atan2(x, z), 90 = right.
  EXPECT_NEAR(Atan2Deg(0, 1), 0, 1e-5f);
  EXPECT_NEAR(Atan2Deg(1, 0), 90, 1e-5f);
  EXPECT_NEAR(Atan2Deg(-1, 0), -90, 1e-5f);
  EXPECT_NEAR(Atan2Deg(0, -1), 180, 1e-5f);
  EXPECT_NEAR(Atan2Deg(1, 1), 45, 1e-5f);
}

}  // namespace
}  // namespace engine
