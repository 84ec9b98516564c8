/*
 * Checks rounding of floats to whole numbers, with halves going away from zero or to the even
 * neighbour, and the forms that return int. Tables give each input its expected results; the last
 * test covers inputs an int cannot hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Rounding.h"

namespace engine {
namespace {

struct RoundCase {
  float in;
  float awayFromZero;
  float toEven;
};

TEST(RoundingTest, HalvesGoAwayFromZeroOrToEven) {
  // 8388609 is 2^23 + 1, where floats have no fractions left: adding 0.5 and truncating would give
  // 8388610.
  const RoundCase cases[] = {
      {0, 0, 0},
      {0.4f, 0, 0},
      {0.5f, 1, 0},
      {0.6f, 1, 1},
      {1.5f, 2, 2},
      {2.5f, 3, 2},
      {3.5f, 4, 4},
      {-0.5f, -1, 0},
      {-1.5f, -2, -2},
      {-2.5f, -3, -2},
      {-2.6f, -3, -3},
      {2.4999998f, 2, 2},
      {1e7f + 1, 1e7f + 1, 1e7f + 1},
      {8388609.0f, 8388609.0f, 8388609.0f},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RoundHalfAwayFromZero(c.in), c.awayFromZero);
    EXPECT_EQ(RoundHalfToEven(c.in), c.toEven);
    EXPECT_EQ(RoundToIntHalfToEven(c.in), static_cast<int>(c.toEven));
  }
}

TEST(RoundingTest, FloorAndCeilToInt) {
  const struct {
    float in;
    int floor;
    int ceil;
  } cases[] = {{0, 0, 0}, {1.2f, 1, 2}, {-1.2f, -2, -1}, {3, 3, 3}, {-3, -3, -3}, {-0.0f, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FloorToInt(c.in), c.floor);
    EXPECT_EQ(CeilToInt(c.in), c.ceil);
  }
}

TEST(RoundingTest, IntFormsSaturateOutsideTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(FloorToInt(1e20f), kMax);
  EXPECT_EQ(CeilToInt(-1e20f), kMin);
  EXPECT_EQ(RoundToIntHalfToEven(inf), kMax);
  EXPECT_EQ(RoundToIntHalfToEven(-inf), kMin);
  // 2^31 is one past the int maximum, while -2^31 is exactly the minimum. A plain cast of the
  // former is undefined in C++.
  EXPECT_EQ(FloorToInt(2147483648.0f), kMax);
  EXPECT_EQ(FloorToInt(-2147483648.0f), kMin);
  EXPECT_EQ(FloorToInt(std::nanf("")), 0);
}

}  // namespace
}  // namespace engine
