// The world's rotation conventions as the game relies on them: bearings, Euler order and range,
// look rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/Math.h"
#include "tests/support/VecExpect.h"

namespace engine {
namespace {

using testsupport::ExpectNear;
using testsupport::ExpectSameRotation;
using testsupport::kVecTolerance;

// Difference of two angles in degrees, taken round the circle.
float AngleGap(float a, float b) {
  return std::abs(std::remainder(a - b, 360.0f));
}

void ExpectEulerInRange(Vec3 e) {
  for (float angle : {e.x, e.y, e.z}) {
    EXPECT_GE(angle, 0.0f);
    EXPECT_LT(angle, 360.0f);
  }
}

struct TurnCase {
  const char* name;
  Vec3 euler;
  Vec3 from;
  Vec3 to;
};

TEST(MathTest, EulerAnglesTurnTheAxesTheWorldExpects) {
  const TurnCase cases[] = {
      {"yaw +90 turns forward to the right", {0, 90, 0}, kForward, kRight},
      {"yaw -90 turns forward to the left", {0, -90, 0}, kForward, -kRight},
      {"pitch +90 about X turns forward down", {90, 0, 0}, kForward, -kUp},
      {"roll +90 about Z turns right to up", {0, 0, 90}, kRight, kUp},
      // Pitch is applied before yaw: +X stays put under the pitch, then the yaw takes it back.
      {"pitch then yaw", {90, 90, 0}, kRight, -kForward},
      // Roll is applied before pitch: +X rolls to +Y, then the pitch takes +Y forward.
      {"roll then pitch", {90, 0, 90}, kRight, kForward},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(FromEuler(c.euler) * c.from, c.to);
  }
}

TEST(MathTest, AngleAxisAgreesWithEulerYawAndPitch) {
  ExpectSameRotation(AngleAxis(37, kUp), FromEuler({0, 37, 0}), kVecTolerance);
  ExpectSameRotation(AngleAxis(-21, kRight), FromEuler({-21, 0, 0}), kVecTolerance);
  // The axis need not be of unit length.
  ExpectSameRotation(AngleAxis(50, 3.0f * kUp), AngleAxis(50, kUp), kVecTolerance);
}

TEST(MathTest, EulerAnglesReadBackAsWritten) {
  // Pitch within (-90, 90) read back in [0, 360): every such triple has one reading.
  const Vec3 cases[] = {{0, 0, 0},    {10, 20, 30},   {45, 135, 225},    {300, 200, 100},
                        {80, 359, 1}, {280, 90, 270}, {0, 180, 0},       {0, 0, 359.5f},
                        {89, 10, 10}, {271, 10, 10},  {359.9f, 0.1f, 0}, {5, 270, 180}};
  for (const Vec3& e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", " << e.z);
    const Vec3 back = ToEuler(FromEuler(e));
    ExpectEulerInRange(back);
    EXPECT_LT(AngleGap(back.x, e.x), 1e-3f);
    EXPECT_LT(AngleGap(back.y, e.y), 1e-3f);
    EXPECT_LT(AngleGap(back.z, e.z), 1e-3f);
  }
}

TEST(MathTest, NegativeAndLargeEulerAnglesReadBackWrapped) {
  const Vec3 back = ToEuler(FromEuler({-30, -90, 725}));
  ExpectEulerInRange(back);
  EXPECT_NEAR(back.x, 330, 1e-3f);
  EXPECT_NEAR(back.y, 270, 1e-3f);
  EXPECT_NEAR(back.z, 5, 1e-3f);
}

TEST(MathTest, AnyRotationSurvivesEulerRoundTrip) {
  std::mt19937 engine(7);
  std::uniform_real_distribution<float> component(-1, 1);
  for (int i = 0; i < 2000; ++i) {
    const Quat q = glm::normalize(
        Quat(component(engine), component(engine), component(engine), component(engine)));
    const Vec3 e = ToEuler(q);
    ExpectEulerInRange(e);
    ExpectSameRotation(FromEuler(e), q, 1e-4f);
  }
}

TEST(MathTest, StraightUpOrDownPitchKeepsTheRotation) {
  // At ±90 pitch yaw and roll turn about the same axis; the reading folds them together.
  const Vec3 cases[] = {{90, 20, 30}, {270, 20, 30}, {90, 0, 0}, {270, 300, 45}};
  for (const Vec3& e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", " << e.z);
    const Quat q = FromEuler(e);
    const Vec3 back = ToEuler(q);
    ExpectEulerInRange(back);
    EXPECT_LT(AngleGap(back.x, e.x), 1e-3f);
    ExpectSameRotation(FromEuler(back), q, 1e-4f);
  }
}

// Disabled until ToEuler reads pitches within a tenth of a degree of ±90 without folding
// away up to a third of a degree of roll.
TEST(MathTest, NearlyVerticalPitchKeepsTheRotation) {
  for (float pitch = 89.8f; pitch <= 90.2f; pitch += 0.002f) {
    SCOPED_TRACE(pitch);
    const Quat q = FromEuler({pitch, 40, 25});
    ExpectSameRotation(FromEuler(ToEuler(q)), q, 1e-4f);
  }
}

TEST(MathTest, Wrap360StaysBelow360) {
  const std::pair<float, float> cases[] = {{0, 0},   {359, 359},  {360, 0},    {-1, 359},
                                           {725, 5}, {-725, 355}, {-1e-7f, 0}, {720.5f, 0.5f}};
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    const float wrapped = Wrap360(in);
    EXPECT_NEAR(wrapped, out, 1e-4f);
    EXPECT_GE(wrapped, 0.0f);
    EXPECT_LT(wrapped, 360.0f);
  }
}

TEST(MathTest, LookRotationPointsForwardWithUpAboveIt) {
  const Vec3 directions[] = {kForward, -kForward, kRight, {1, 1, 1}, {-3, 0.5f, 2}, {0, -0.2f, 5}};
  for (const Vec3& d : directions) {
    SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
    const Quat q = LookRotation(d);
    ExpectNear(q * kForward, glm::normalize(d));
    const Vec3 up = q * kUp;
    EXPECT_GT(up.y, 0);
    EXPECT_NEAR(glm::dot(up, glm::normalize(d)), 0, kVecTolerance);
    // The right axis stays level: no roll.
    EXPECT_NEAR((q * kRight).y, 0, kVecTolerance);
  }
}

TEST(MathTest, LookRotationAlongXReadsAsYaw) {
  ExpectNear(ToEuler(LookRotation(kRight)), {0, 90, 0}, 1e-3f);
  ExpectNear(ToEuler(LookRotation(-kForward)), {0, 180, 0}, 1e-3f);
  ExpectNear(ToEuler(LookRotation(-kRight)), {0, 270, 0}, 1e-3f);
}

TEST(MathTest, LookRotationHonoursAnotherUp) {
  const Quat q = LookRotation(kForward, kRight);
  ExpectNear(q * kForward, kForward);
  ExpectNear(q * kUp, kRight);
}

TEST(MathTest, LookRotationDegenerateInputsStayValid) {
  ExpectSameRotation(LookRotation(Vec3(0)), kIdentity, kVecTolerance);
  // Looking along `up` leaves the roll free; the forward axis must still be right.
  for (const Vec3& d : {kUp, -kUp, Vec3(0, 7, 0)}) {
    const Quat q = LookRotation(d);
    ExpectNear(q * kForward, glm::normalize(d));
    EXPECT_NEAR(glm::length(q), 1, kVecTolerance);
  }
}

TEST(MathTest, AngleBetweenRotations) {
  EXPECT_NEAR(Angle(kIdentity, kIdentity), 0, 1e-3f);
  EXPECT_NEAR(Angle(kIdentity, AngleAxis(90, kUp)), 90, 1e-3f);
  EXPECT_NEAR(Angle(FromEuler({0, 10, 0}), FromEuler({0, 350, 0})), 20, 1e-3f);
  // q and -q are one rotation.
  EXPECT_NEAR(Angle(AngleAxis(30, kRight), -AngleAxis(30, kRight)), 0, 1e-2f);
}

// Disabled until Angle measures small angles without the precision loss of acos near 1.
TEST(MathTest, AngleBetweenNearRotationsIsPrecise) {
  for (float degrees : {0.01f, 0.1f, 0.5f}) {
    EXPECT_NEAR(Angle(kIdentity, AngleAxis(degrees, kUp)), degrees, degrees * 1e-2f);
  }
}

// Disabled until AngleAxis treats a zero axis as no rotation rather than NaN.
TEST(MathTest, AngleAxisWithZeroAxisIsIdentity) {
  const Quat q = AngleAxis(30, Vec3(0));
  EXPECT_FALSE(std::isnan(q.w));
  ExpectSameRotation(q, kIdentity, kVecTolerance);
}

TEST(MathTest, FromToRotationTurnsOneDirectionIntoAnother) {
  const std::pair<Vec3, Vec3> cases[] = {
      {kForward, kRight}, {kUp, {1, 1, 0}}, {kForward, -kForward}, {kUp, -kUp}, {kRight, kRight}};
  for (const auto& [from, to] : cases) {
    ExpectNear(FromToRotation(from, to) * glm::normalize(from), glm::normalize(to));
  }
  ExpectSameRotation(FromToRotation(Vec3(0), kRight), kIdentity, kVecTolerance);
}

}  // namespace
}  // namespace engine
