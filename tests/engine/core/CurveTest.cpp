/*
 * Checks how AnimationCurve evaluates, wraps, edits and parses its keys. A key is a time, a value,
 * an in slope and an out slope, and evaluation joins neighbouring keys with a cubic Hermite
 * segment. Times outside the keys are first mapped back by the wrap mode of that side. Editing and
 * parsing both have to leave the keys sorted by time, which the tests read back through keys().
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/Curve.h"

namespace engine {
namespace {

using nlohmann::json;

// 0 at time 0 to 1 at time 1, a straight line.
AnimationCurve UnitRamp(WrapMode pre, WrapMode post) {
  AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
  curve.preWrap = pre;
  curve.postWrap = post;
  return curve;
}

TEST(CurveTest, EmptyAndSingleKeyCurves) {
  const AnimationCurve empty;
  // With no keys there is nothing to interpolate or wrap, so the value and both end times fall
  // back to 0.
  EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
  EXPECT_EQ(empty.FirstTime(), 0.0f);
  EXPECT_EQ(empty.LastTime(), 0.0f);
  AnimationCurve single;
  // One key spans no time, so looping or bouncing has no period to work with. The key's value has
  // to come back at every time, whatever the wrap modes say.
  single.AddKey(2, 7);
  single.preWrap = WrapMode::Loop;
  single.postWrap = WrapMode::PingPong;
  for (float t : {-10.0f, 2.0f, 3.0f, 100.0f}) EXPECT_EQ(single.Evaluate(t), 7.0f);
}

TEST(CurveTest, HermiteSegments) {
  struct Case {
    const char* name;
    AnimationCurve curve;
    float t;
    float expected;
  };
  // With s the fraction of the interval, flat tangents give 3s² - 2s³: at 0.25 that is 0.1875 -
  // 0.03125 = 0.15625. An out slope of 3 alone adds 3(s³ - 2s² + s), which at 0.5 is 3 * 0.125 =
  // 0.375. Slopes must be multiplied by the interval length: in the row from time 0 to 2, s is
  // 0.25 and the result 0.3125 + 0.28125 - 0.09375 = 0.5, but without the factor 2 on the slopes
  // it would be 0.40625.
  const Case cases[] = {
      {"linear through its keys", AnimationCurve::Linear(0, 0, 1, 10), 0.25f, 2.5f},
      {"linear over a long interval", AnimationCurve::Linear(10, 0, 14, 2), 11, 0.5f},
      {"flat tangents ease in and out", AnimationCurve({{0, 0}, {1, 1}}), 0.25f, 0.15625f},
      {"flat tangents meet halfway", AnimationCurve({{0, 0}, {1, 1}}), 0.5f, 0.5f},
      // Tangents are slopes: over an interval of 2, slope 1 on both ends is a straight line.
      {"tangents scale with the interval", AnimationCurve({{0, 0, 0, 1}, {2, 2, 1, 0}}), 0.5f,
       0.5f},
      {"overshooting tangent", AnimationCurve({{0, 0, 0, 4}, {1, 1, 4, 0}}), 0.5f, 0.5f},
      {"out tangent only leaves the key", AnimationCurve({{0, 0, 0, 3}, {1, 0, 0, 0}}), 0.5f,
       0.375f},
      {"constant", AnimationCurve::Constant(0, 5, 3), 2.2f, 3},
      {"exactly on a middle key", AnimationCurve({{0, 0}, {1, 5}, {2, 0}}), 1, 5},
      {"exactly on the last key", AnimationCurve({{0, 0}, {1, 5}, {2, -1}}), 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f);
  }
}

TEST(CurveTest, WrapModesBeforeAndAfterTheKeys) {
  struct Case {
    WrapMode pre, post;
    float t, expected;
  };
  // The ramp's value equals its time, so expected is also the wrapped time. Loop keeps the
  // fraction, and for negative times counts from the floor: -0.25 becomes 0.75, not -0.25.
  // PingPong runs every second period backwards: 1.25 becomes 2 - 1.25 = 0.75, 2.25 is forward
  // again at 0.25, and -0.25 mirrors to 0.25.
  const Case cases[] = {
      {WrapMode::Clamp, WrapMode::Clamp, -3, 0},
      {WrapMode::Clamp, WrapMode::Clamp, 5, 1},
      {WrapMode::Loop, WrapMode::Loop, 1.25f, 0.25f},
      {WrapMode::Loop, WrapMode::Loop, 3.5f, 0.5f},
      {WrapMode::Loop, WrapMode::Clamp, -0.25f, 0.75f},
      {WrapMode::PingPong, WrapMode::PingPong, 1.25f, 0.75f},
      {WrapMode::PingPong, WrapMode::PingPong, 2.25f, 0.25f},
      {WrapMode::PingPong, WrapMode::Clamp, -0.25f, 0.25f},
      // Each side follows its own mode.
      {WrapMode::Clamp, WrapMode::Loop, -0.5f, 0},
      {WrapMode::Loop, WrapMode::Clamp, 1.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t = " << c.t);
    EXPECT_NEAR(UnitRamp(c.pre, c.post).Evaluate(c.t), c.expected, 1e-5f);
  }
}

TEST(CurveTest, WrapsRelativeToTheFirstKey) {
  // The value here is time minus 2 and the period is 2, so wrapping has to subtract the first
  // key's time before it folds.
  AnimationCurve curve = AnimationCurve::Linear(2, 0, 4, 2);
  curve.preWrap = WrapMode::Loop;
  curve.postWrap = WrapMode::PingPong;
  // One unit before the first key loops to time 3, whose value is 1.
  EXPECT_NEAR(curve.Evaluate(1), 1, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(5), 1, 1e-5f);
  // Time 5.5 is 1.5 past the last key and bounces back to 2.5, value 0.5. It tells PingPong from
  // Loop, which would land on 3.5 and give 1.5; at time 5 both modes land on 3.
  EXPECT_NEAR(curve.Evaluate(5.5f), 0.5f, 1e-5f);
}

TEST(CurveTest, AddKeyKeepsTimeOrder) {
  AnimationCurve curve;
  // AddKey returns the index where the key ended up, not the order of insertion: time 0 goes in
  // front of time 2 and is again index 0, then time 1 lands between them at index 1.
  EXPECT_EQ(curve.AddKey(2, 20), 0u);
  EXPECT_EQ(curve.AddKey(0, 0), 0u);
  EXPECT_EQ(curve.AddKey(1, 10), 1u);
  EXPECT_EQ(curve.AddKey(3, 30), 3u);
  ASSERT_EQ(curve.keys().size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(curve.keys()[i].time, static_cast<float>(i));
  EXPECT_EQ(curve.FirstTime(), 0);
  EXPECT_EQ(curve.LastTime(), 3);
  // A second key at a time already keyed replaces the first.
  EXPECT_EQ(curve.AddKey({1, 99, 1, 2}), 1u);
  ASSERT_EQ(curve.keys().size(), 4u);
  // The whole key is replaced, tangents included, and the count stays at 4.
  EXPECT_EQ(curve.keys()[1], (Keyframe{1, 99, 1, 2}));
}

TEST(CurveTest, SetKeyReplacesAndResorts) {
  AnimationCurve curve({{0, 0}, {0.5f, 1}, {1, 0}});
  EXPECT_EQ(curve.SetKey(0, {0, 0.25f}), 0u);
  EXPECT_EQ(curve.keys()[0].value, 0.25f);
  // Moving the first key to time 2 puts it behind the keys at 0.5 and 1, so its index changes from
  // 0 to 2. A caller that keeps an index must take the returned one.
  EXPECT_EQ(curve.SetKey(0, {2, 5}), 2u);
  EXPECT_EQ(curve.keys().front().time, 0.5f);
  EXPECT_EQ(curve.keys().back(), (Keyframe{2, 5}));
  // Three keys have indices 0 to 2, so 3 is the first index out of range; SetKey does not append.
  EXPECT_THROW(curve.SetKey(3, {}), std::out_of_range);
}

TEST(CurveTest, ReadsBothKeyFormsAndWrapModes) {
  // The array form takes time and value, or time, value, in slope and out slope; the object form
  // names the same four. The keys are written at times 1, 0 and 2 on purpose, since the reader has
  // to sort them.
  const json j = json::parse(R"({
    "keys": [[1, 10], {"time": 0, "value": 2, "in": 0.5, "out": -0.5}, [2, 4, 1, 3]],
    "preWrap": "pingpong",
    "postWrap": "loop"
  })");
  const AnimationCurve curve = AnimationCurve::FromJson(j, "assets/curves/door.json");
  ASSERT_EQ(curve.keys().size(), 3u);
  EXPECT_EQ(curve.keys()[0], (Keyframe{0, 2, 0.5f, -0.5f}));
  // The two-number form leaves both slopes at 0, so the curve is flat at that key.
  EXPECT_EQ(curve.keys()[1], (Keyframe{1, 10, 0, 0}));
  EXPECT_EQ(curve.keys()[2], (Keyframe{2, 4, 1, 3}));
  EXPECT_EQ(curve.preWrap, WrapMode::PingPong);
  EXPECT_EQ(curve.postWrap, WrapMode::Loop);
}

TEST(CurveTest, MissingWrapModesClampAndEmptyKeysAreAllowed) {
  const AnimationCurve curve = AnimationCurve::FromJson(json::parse(R"({"keys": []})"), "x");
  EXPECT_TRUE(curve.keys().empty());
  EXPECT_EQ(curve.preWrap, WrapMode::Clamp);
  EXPECT_EQ(curve.postWrap, WrapMode::Clamp);
}

TEST(CurveTest, BadJsonNamesThePlaceAndTheField) {
  struct Case {
    const char* json;
    const char* field;
  };
  // An array key has two or four numbers, so both [0] and [0, 1, 2] are refused as a whole key,
  // while a wrong element is named by its own index. 1e300 is a valid JSON number but does not fit
  // a float. Two keys at one time are an error here, unlike in AddKey, where the later one
  // replaces the earlier.
  const Case cases[] = {
      {R"([])", "must be an object"},
      {R"({})", "'keys' is missing"},
      {R"({"keys": {}})", "'keys' must be an array"},
      {R"({"keys": [1]})", "'keys[0]'"},
      {R"({"keys": [[0]]})", "'keys[0]'"},
      {R"({"keys": [[0, 1, 2]]})", "'keys[0]'"},
      {R"({"keys": [[0, 0], [1, "x"]]})", "'keys[1][1]' must be a number"},
      {R"({"keys": [[0, true]]})", "'keys[0][1]' must be a number"},
      {R"({"keys": [[1e300, 0]]})", "'keys[0][0]' is out of range"},
      {R"({"keys": [{"value": 1}]})", "'keys[0].time' is missing"},
      {R"({"keys": [{"time": 1}]})", "'keys[0].value' is missing"},
      {R"({"keys": [{"time": 1, "value": 2, "weight": 3}]})", "'keys[0].weight'"},
      {R"({"keys": [{"time": 1, "value": 2, "out": null}]})", "'keys[0].out' must be a number"},
      {R"({"keys": [[0, 0], [0, 1]]})", "'keys[1]' has the same time"},
      {R"({"keys": [], "preWrap": "bounce"})", "'preWrap' must be"},
      {R"({"keys": [], "postWrap": 2})", "'postWrap' must be"},
      {R"({"keys": [], "wrap": "loop"})", "'wrap' is not a curve field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      // The second argument is the place the caller is reading from; it has to reach the message
      // unchanged, next to the field.
      AnimationCurve::FromJson(json::parse(c.json), "scenes/level1.json: object 'Door'");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("scenes/level1.json: object 'Door'"), std::string::npos) << message;
      EXPECT_NE(message.find(c.field), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace engine
