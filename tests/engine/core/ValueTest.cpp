// Loosely typed values read as ints: floats truncate when they fit, and anything a plain cast
// could not convert (NaN, infinities, numbers past the int range) gives the caller's fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Registry.h"
#include "engine/core/Rounding.h"
#include "engine/core/Value.h"

namespace engine {
namespace {

TEST(ValueAsInt, FloatsTruncateWhenTheyFitAndGiveTheFallbackOtherwise) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr int32_t kFallback = -7;
  struct Case {
    float value;
    std::optional<int32_t> expected;  // nullopt: the fallback
  };
  const Case cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
      {1e30f, std::nullopt},
      {-1e30f, std::nullopt},
      {2147483648.0f, std::nullopt},  // 2^31, the first float past INT32_MAX
      {2147483520.0f, 2147483520},    // the last float below it
      {-2147483648.0f, std::numeric_limits<int32_t>::min()},
      {-2147483904.0f, std::nullopt},  // the first float below INT32_MIN
      {0.0f, 0},
      {2.5f, 2},
      {-2.5f, -2},
      {0.99f, 0},
      {-0.99f, 0},
      {12345.75f, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const int32_t expected = c.expected.value_or(kFallback);
    EXPECT_EQ(TruncateToInt32(c.value), c.expected);
    EXPECT_EQ(Value(c.value).AsInt(kFallback), expected);
    // A remote call's or a scene call's int argument reads the same way (fallback 0).
    EXPECT_EQ(ArgumentAs<int>(Value(c.value)), c.expected.value_or(0));
  }
  EXPECT_EQ(Value(int32_t{5}).AsInt(kFallback), 5);
  EXPECT_EQ(Value("5").AsInt(kFallback), kFallback);
}

}  // namespace
}  // namespace engine
