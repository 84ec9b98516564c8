/*
 * Checks that a seeded random source replays its draws and keeps to its ranges. The replay tests
 * compare whole runs of DrawMix, which interleaves the kinds of draw, so a difference in one kind
 * shows up in the run. The range and spread tests take thousands of draws from fixed seeds, so
 * their averages repeat from run to run.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "engine/core/Random.h"

namespace engine {
namespace {

// A mix of every kind of draw, as a game frame makes them.
std::vector<float> DrawMix(Random& random) {
  // Each round adds 1 + 1 + 1 + 3 + 2 = 8 floats, 400 in all. Ints below 1000 are exact as floats,
  // so comparing runs loses nothing.
  std::vector<float> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(static_cast<float>(random.Range(0, 1000)));
    out.push_back(random.Range(-5.0f, 5.0f));
    out.push_back(random.Value());
    const Vec3 p = random.InsideUnitSphere();
    out.insert(out.end(), {p.x, p.y, p.z});
    const Vec2 c = random.InsideUnitCircle();
    out.insert(out.end(), {c.x, c.y});
  }
  return out;
}

TEST(RandomTest, OneSeedReplaysTheSameDraws) {
  Random a(42);
  Random b(42);
  EXPECT_EQ(DrawMix(a), DrawMix(b));
}

TEST(RandomTest, ReseedingStartsTheRunAgain) {
  Random random(9);
  const std::vector<float> first = DrawMix(random);
  random.Seed(9);
  EXPECT_EQ(DrawMix(random), first);
}

TEST(RandomTest, DifferentSeedsGiveDifferentRuns) {
  Random a(1);
  Random b(2);
  EXPECT_NE(DrawMix(a), DrawMix(b));
  // A source built without a seed behaves as one seeded with 1.
  Random byDefault;
  Random one(1);
  EXPECT_EQ(DrawMix(byDefault), DrawMix(one));
}

TEST(RandomTest, IntRangeExcludesItsMaximumAndCoversTheRest) {
  Random random(3);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  // The values -3 to 3 make seven; 4 is excluded.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(RandomTest, EmptyIntRangeGivesItsMinimum) {
  Random random(3);
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, 2), 5);
  EXPECT_EQ(random.Range(0, 1), 0);
  // The widest range is fine too.
  const int wide = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  // This range is 4294967295 wide, more than an int holds, so its width cannot be worked out in
  // int.
  EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(RandomTest, FloatDrawsStayWithinTheirBounds) {
  Random random(5);
  double sum = 0;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    // Unlike the int form, the float draws may reach their upper bound.
    ASSERT_LE(v, 1.0f);
    sum += v;
    const float r = random.Range(2.0f, 3.0f);
    ASSERT_GE(r, 2.0f);
    ASSERT_LE(r, 3.0f);
    const float swapped = random.Range(3.0f, 2.0f);
    ASSERT_GE(swapped, 2.0f);
    ASSERT_LE(swapped, 3.0f);
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.03);
  EXPECT_EQ(random.Range(7.5f, 7.5f), 7.5f);
}

TEST(RandomTest, PointsFillTheUnitSphereAndCircle) {
  Random random(11);
  constexpr int kDraws = 4000;
  Vec3 sphereSum{0};
  double sphereSquared = 0;
  Vec2 circleSum{0};
  double circleSquared = 0;
  for (int i = 0; i < kDraws; ++i) {
    const Vec3 p = random.InsideUnitSphere();
    ASSERT_LE(glm::dot(p, p), 1.0f);
    sphereSum += p;
    sphereSquared += glm::dot(p, p);
    const Vec2 c = random.InsideUnitCircle();
    ASSERT_LE(glm::dot(c, c), 1.0f);
    circleSum += c;
    circleSquared += glm::dot(c, c);
  }
  // Uniform in the ball: centred, mean squared radius 3/5; in the disc: 1/2.
  EXPECT_LT(glm::length(sphereSum / float(kDraws)), 0.05f);
  // Picking the radius evenly from 0 to 1 would crowd the centre and give 1/3 here and for the
  // disc.
  EXPECT_NEAR(sphereSquared / kDraws, 0.6, 0.02);
  EXPECT_LT(glm::length(circleSum / float(kDraws)), 0.05f);
  EXPECT_NEAR(circleSquared / kDraws, 0.5, 0.02);
}

}  // namespace
}  // namespace engine
