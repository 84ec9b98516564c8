#pragma once
// The data of an animator controller, shared by every animator that plays it: parameters with
// defaults, layers of states and the transitions between them. Controllers are JSON files:
//
//   {"name": "Player",
//    "parameters": [{"name": "locomotion", "type": "float", "default": 0},
//                   {"name": "jump", "type": "trigger"}],
//    "layers": [{"name": "Base", "weight": 1, "ikPass": true, "defaultState": "Idle",
//      "states": [{"name": "Idle", "tag": "root", "length": 1, "speed": 1, "loop": true,
//                  "speedParameter": "animSpeed",
//                  "rootMotion": {"velocity": [0, 0, 1], "turnRate": 0},
//                  "events": [{"time": 0.5, "method": "PlayStep", "arg": 1}]}],
//      "transitions": [{"from": "Idle" | "any", "to": "Jump", "duration": 0.1,
//                       "exitTime": 0.9, "offset": 0, "canTransitionToSelf": false,
//                       "conditions": [{"parameter": "jump"},
//                                      {"parameter": "locomotion", "mode": "greater",
//                                       "threshold": 0.1}]}]}]}
//
// Times: state length, transition duration in seconds; exit time, offset and event times are
// normalised (0..1 is one play of the state). Root motion is either a constant local velocity
// (units per second at speed 1) with a yaw turn rate (degrees per second), or keyed curves
// {"curves": {"x": curve, "y": curve, "z": curve, "yaw": curve}} giving the local displacement
// from the start of the state over normalised time 0..1.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace engine {

class Context;

enum class ParameterType { Float, Int, Bool, Trigger };

std::string_view ParameterTypeName(ParameterType type);

struct ParameterDef {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// If/IfNot test bools and triggers; the comparisons test floats and ints against the threshold.
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct ConditionDef {
  int parameter = -1;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimationEventDef {
  float time = 0;  // normalised
  std::string method;
  Value argument;
};

struct RootMotionDef {
  bool keyed = false;
  Vec3 velocity{0, 0, 0};
  float turnRate = 0;
  AnimationCurve x, y, z, yaw;
};

struct StateDef {
  std::string name;
  std::string tag;
  float length = 1;
  float speed = 1;
  int speedParameter = -1;  // a float parameter multiplying the speed, or -1
  bool loop = false;
  RootMotionDef rootMotion;
  std::vector<AnimationEventDef> events;  // sorted by time
};

inline constexpr int kAnyState = -1;

struct TransitionDef {
  int from = kAnyState;
  int to = 0;
  std::vector<ConditionDef> conditions;
  bool hasExitTime = false;
  float exitTime = 0;
  float duration = 0;
  float offset = 0;
  bool canTransitionToSelf = false;
};

struct LayerDef {
  std::string name;
  float weight = 1;
  bool ikPass = false;
  int defaultState = 0;
  std::vector<StateDef> states;
  std::vector<TransitionDef> transitions;  // in file order: the first that holds fires

  int FindState(std::string_view state) const;
};

struct AnimatorController {
  static constexpr const char* kAssetKind = "animator controller";

  std::string name;
  std::vector<ParameterDef> parameters;
  std::vector<LayerDef> layers;

  // -1 when there is none.
  int FindParameter(std::string_view parameter) const;
  int FindLayer(std::string_view layer) const;
};

// Throws std::runtime_error naming `fileName` and the offending field.
std::shared_ptr<AnimatorController> LoadController(const nlohmann::json& json,
                                                   std::string_view fileName);
std::shared_ptr<AnimatorController> LoadControllerFile(const std::filesystem::path& path);
// Loads a controller file (a data path, relative to the asset registry's base folder) and
// registers it in the client's asset registry under its own name, so animators can name it.
std::shared_ptr<AnimatorController> LoadControllerAsset(Context& context, std::string_view path);

}  // namespace engine
