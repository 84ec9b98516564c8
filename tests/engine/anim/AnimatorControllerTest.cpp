/*
 * Loads animator controllers from JSON and checks both the resulting definition and the errors for
 * bad input. A sample file is read through LoadControllerFile, while the broken variants go
 * straight to LoadController as parsed JSON with a path that serves as their label. Each variant
 * changes one field of a small valid controller, so the error can be pinned to that field. A wrong
 * input must end in a std::runtime_error that names the file and the field.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/anim/AnimatorController.h"

namespace engine {
namespace {

using nlohmann::json;

// The build supplies the folder, so the tests do not depend on the working directory. Returning a
// std::string lets callers append a path with +.
std::string SourceDir() {
  return CUMBRE_SOURCE_DIR;
}

TEST(AnimatorControllerTest, LoadsTheSampleController) {
  const auto c = LoadControllerFile(SourceDir() + "/assets/controllers/Sample.json");
  ASSERT_EQ(c->name, "Sample");
  // The count is asserted because the lines below index both layers.
  ASSERT_EQ(c->layers.size(), 2u);
  const LayerDef& base = c->layers[0];
  EXPECT_TRUE(base.ikPass);
  // States and parameters refer to each other by index, so a lookup by name yields a position in
  // the list, not the entry itself.
  EXPECT_EQ(base.states[base.defaultState].name, "Idle");
  EXPECT_EQ(c->parameters[c->FindParameter("grounded")].defaultBool, true);
  EXPECT_EQ(c->parameters[c->FindParameter("jump")].type, ParameterType::Trigger);
  const StateDef& turn = base.states[base.FindState("Turn")];
  EXPECT_TRUE(turn.rootMotion.keyed);
  const TransitionDef& any = base.transitions[0];
  EXPECT_EQ(any.from, kAnyState);
  EXPECT_FALSE(any.hasExitTime);
  EXPECT_EQ(c->layers[1].weight, 0.5f);
}

// The smallest valid controller; each broken case edits one part of it.
json Minimal() {
  // The pointers in the table below rely on these positions: parameter 0 is a float, 1 a trigger
  // and 2 a bool, and the single transition hangs on the trigger alone.
  return json::parse(R"({
    "name": "C",
    "parameters": [{"name": "f", "type": "float"}, {"name": "t", "type": "trigger"},
                   {"name": "b", "type": "bool"}],
    "layers": [{"name": "Base",
                "states": [{"name": "A", "length": 1}, {"name": "B", "length": 1}],
                "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "t"}]}]}]
  })");
}

TEST(AnimatorControllerTest, BadFilesNameTheFileAndField) {
  struct Case {
    const char* name;
    const char* pointer;  // where to write
    json value;
    const char* expected;  // fragment of the error
  };
  // A null value means that the field is removed. Emptying the conditions leaves the one
  // transition with nothing that could start it, and mode "greater" fails because its parameter is
  // the trigger.
  const Case cases[] = {
      {"missing name", "/name", nullptr, "field 'name'"},
      {"unknown top field", "/extra", 1, "field 'extra' is not a known field"},
      {"bad parameter type", "/parameters/0/type", "double", "field 'parameters[0].type'"},
      {"trigger default", "/parameters/1/default", true, "parameters[1].default"},
      {"repeated parameter", "/parameters/2/name", "f", "repeats a parameter name"},
      {"no layers", "/layers", json::array(), "field 'layers'"},
      {"zero length", "/layers/0/states/0/length", 0, "layers[0].states[0].length"},
      {"repeated state", "/layers/0/states/1/name", "A", "repeats a state name"},
      {"unknown state", "/layers/0/transitions/0/to", "C", "layers[0].transitions[0].to"},
      {"unknown default", "/layers/0/defaultState", "Z", "layers[0].defaultState"},
      {"unknown parameter", "/layers/0/transitions/0/conditions/0/parameter", "nope",
       "conditions[0].parameter' names no parameter"},
      {"mode for another type", "/layers/0/transitions/0/conditions/0/mode", "greater",
       "does not apply to the trigger parameter"},
      {"no exit and no condition", "/layers/0/transitions/0/conditions", json::array(),
       "needs an exitTime or a condition"},
      {"negative duration", "/layers/0/transitions/0/duration", -1, "transitions[0].duration"},
      {"event past the end", "/layers/0/states/0/events",
       json::parse(R"([{"time": 1.5, "method": "M"}])"), "states[0].events[0].time"},
      {"velocity of two", "/layers/0/states/0/rootMotion", json::parse(R"({"velocity": [1, 2]})"),
       "rootMotion.velocity"},
      {"curves and velocity", "/layers/0/states/0/rootMotion",
       json::parse(R"({"velocity": [1, 2, 3], "curves": {}})"), "cannot be combined"},
      {"bad curve", "/layers/0/states/0/rootMotion", json::parse(R"({"curves": {"x": {}}})"),
       "rootMotion.curves.x"},
      {"speed parameter not float", "/layers/0/states/0/speedParameter", "b",
       "must name a float parameter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json j = Minimal();
    const json::json_pointer at(c.pointer);
    if (c.value.is_null()) {
      // For "/name" the parent pointer is the root, so the same line removes top-level and nested
      // fields.
      j.at(at.parent_pointer()).erase(at.back());
    } else {
      // The [] operator creates a missing key, which rows such as "/extra" and
      // "/layers/0/defaultState" need; at() would throw.
      j[at] = c.value;
    }
    try {
      LoadController(j, "assets/controllers/C.json");
      // Reached when the load did not throw. An exception of another type is not caught here and
      // fails the test too.
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("assets/controllers/C.json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

TEST(AnimatorControllerTest, MissingOrMalformedFilesAreReported) {
  EXPECT_THROW(LoadControllerFile(SourceDir() + "/assets/controllers/none.json"),
               std::runtime_error);
  // The JSON itself is well formed, but a controller has to be an object at its root.
  EXPECT_THROW(LoadController(json::array(), "x.json"), std::runtime_error);
}

}  // namespace
}  // namespace engine
