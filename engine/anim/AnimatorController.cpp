/*
 * Turns the JSON of an animator controller into a checked AnimatorController, or throws at the
 * first problem found. Control runs top down: the load functions hand the parsed document to the
 * Read functions, which descend from controller to layer to state and transition and share one
 * ControllerReader for field access and error text. Names used as references are turned into
 * vector indices during this pass, so parameters have to be read before layers, and a layer's
 * states before its default state and transitions. A controller is returned only after every layer
 * has been read.
 */
#include "engine/anim/AnimatorController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Assets.h"
#include "engine/core/Files.h"

namespace engine {

namespace {

using nlohmann::json;

// Reads one controller file; every error names the file and the path of the field.
class ControllerReader {
 public:
  explicit ControllerReader(std::string_view fileName) : fileName_(fileName) {}

  // Field paths are built up by the callers through Join and Index, so a message reads like
  // "player.json: field 'layers[0].states[2].length' must be greater than 0". The noreturn mark
  // lets functions such as Argument and ParseMode end in a Fail call without returning a value.
  [[noreturn]] void Fail(std::string_view field, std::string_view problem) const {
    throw std::runtime_error(fmt::format("{}: field '{}' {}", fileName_, field, problem));
  }

  // Each Read function calls this before touching an object, so it is also the check that the JSON
  // is an object at all. A misspelt optional key such as "exittime" becomes an error instead of
  // silently leaving the default in place. A new field must be added to the list of its Read
  // function, or files using it are rejected.
  void OnlyKeys(const json& j, const std::string& field,
                std::initializer_list<std::string_view> allowed) const {
    if (!j.is_object()) Fail(field, "must be an object");
    for (const auto& [key, value] : j.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        Fail(Join(field, key), "is not a known field");
      }
    }
  }

  // The top level passes an empty field, which gives "name" rather than ".name"; deeper levels
  // give paths such as "layers[0].name".
  static std::string Join(const std::string& field, std::string_view key) {
    return field.empty() ? std::string(key) : fmt::format("{}.{}", field, key);
  }
  static std::string Index(const std::string& field, size_t i) {
    return fmt::format("{}[{}]", field, i);
  }

  // The pointer refers into `j`, so it holds only while the document is alive and unchanged. A key
  // whose value is JSON null counts as present, so the type checks of the callers reject it
  // instead of using the fallback.
  const json* Find(const json& j, std::string_view key) const {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }

  const json& Require(const json& j, const std::string& field, std::string_view key) const {
    const json* value = Find(j, key);
    if (!value) Fail(Join(field, key), "is missing");
    return *value;
  }

  std::string String(const json& j, const std::string& field) const {
    if (!j.is_string()) Fail(field, "must be a string");
    return j.get<std::string>();
  }

  std::string Name(const json& j, const std::string& field) const {
    std::string name = String(j, field);
    if (name.empty()) Fail(field, "must not be empty");
    return name;
  }

  // Accepts integers and fractions alike. The comparison is negated so that NaN fails too, and it
  // comes before the cast because converting a double beyond the float range, such as 1e39, is
  // undefined.
  float Number(const json& j, const std::string& field) const {
    if (!j.is_number()) Fail(field, "must be a number");
    const double v = j.get<double>();
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) Fail(field, "is out of range");
    return static_cast<float>(v);
  }

  float OptionalNumber(const json& j, const std::string& field, std::string_view key,
                       float fallback) const {
    const json* value = Find(j, key);
    return value ? Number(*value, Join(field, key)) : fallback;
  }

  // Zero passes; the fallback goes through the same check as a value from the file.
  float NonNegative(const json& j, const std::string& field, std::string_view key,
                    float fallback) const {
    const float v = OptionalNumber(j, field, key, fallback);
    if (v < 0) Fail(Join(field, key), "must not be negative");
    return v;
  }

  bool OptionalBool(const json& j, const std::string& field, std::string_view key,
                    bool fallback) const {
    const json* value = Find(j, key);
    if (!value) return fallback;
    if (!value->is_boolean()) Fail(Join(field, key), "must be true or false");
    return value->get<bool>();
  }

  // A missing key reads as an empty array, so callers loop without a special case. The empty value
  // is static because a reference to it is returned and has to outlive the call.
  const json& Array(const json& j, const std::string& field, std::string_view key) const {
    static const json kEmpty = json::array();
    const json* value = Find(j, key);
    if (!value) return kEmpty;
    if (!value->is_array()) Fail(Join(field, key), "must be an array");
    return *value;
  }

  Vec3 Vector3(const json& j, const std::string& field) const {
    if (!j.is_array() || j.size() != 3) Fail(field, "must be an array of three numbers");
    return {Number(j[0], Index(field, 0)), Number(j[1], Index(field, 1)),
            Number(j[2], Index(field, 2))};
  }

  // The JSON spelling picks the type: 3 becomes an int32, while 3.0 is not an integer to the
  // parser and becomes a float. The integer test has to come before the general number test, which
  // is true for integers as well.
  Value Argument(const json& j, const std::string& field) const {
    if (j.is_boolean()) return Value(j.get<bool>());
    if (j.is_number_integer()) {
      const auto v = j.get<int64_t>();
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        Fail(field, "is out of the integer range");
      }
      return Value(static_cast<int32_t>(v));
    }
    if (j.is_number()) return Value(Number(j, field));
    if (j.is_string()) return Value(j.get<std::string>());
    Fail(field, "must be a number, a bool or a string");
  }

  // Passes the file and field along in the same form that Fail uses, as context for the curve
  // parser.
  AnimationCurve Curve(const json& j, const std::string& field) const {
    return AnimationCurve::FromJson(j, fmt::format("{}: field '{}'", fileName_, field));
  }

 private:
  std::string fileName_;
};

ParameterType ParseParameterType(const ControllerReader& r, const json& j,
                                 const std::string& field) {
  const std::string type = r.String(j, field);
  // Matches against ParameterTypeName, so the spellings have one source. A new type has to be
  // added to this list and to the message below, or files cannot use it.
  for (ParameterType t :
       {ParameterType::Float, ParameterType::Int, ParameterType::Bool, ParameterType::Trigger}) {
    if (type == ParameterTypeName(t)) return t;
  }
  r.Fail(field, "must be one of float, int, bool, trigger");
}

ParameterDef ReadParameter(const ControllerReader& r, const json& j, const std::string& field) {
  r.OnlyKeys(j, field, {"name", "type", "default"});
  ParameterDef p;
  p.name = r.Name(r.Require(j, field, "name"), r.Join(field, "name"));
  p.type = ParseParameterType(r, r.Require(j, field, "type"), r.Join(field, "type"));
  const json* value = r.Find(j, "default");
  // Without "default" the initial values of ParameterDef stay: 0 or false.
  if (!value) return p;
  const std::string where = r.Join(field, "default");
  switch (p.type) {
    case ParameterType::Float:
      p.defaultFloat = r.Number(*value, where);
      break;
    case ParameterType::Int:
      // A whole number written as 1.0 is refused here, while a float parameter accepts both 1 and
      // 1.0.
      if (!value->is_number_integer()) r.Fail(where, "must be an integer");
      p.defaultInt = value->get<int>();
      break;
    case ParameterType::Bool:
      if (!value->is_boolean()) r.Fail(where, "must be true or false");
      p.defaultBool = value->get<bool>();
      break;
    // Needs no break, since Fail does not return.
    case ParameterType::Trigger:
      r.Fail(where, "is not allowed on a trigger");
  }
  return p;
}

ConditionMode ParseMode(const ControllerReader& r, const json& j, const std::string& field) {
  static constexpr std::pair<std::string_view, ConditionMode> kModes[] = {
      {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
      {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
      {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
  const std::string mode = r.String(j, field);
  for (const auto& [name, value] : kModes) {
    if (mode == name) return value;
  }
  r.Fail(field, "must be one of if, ifNot, greater, less, equals, notEqual");
}

// Decides which tests a parameter type allows. A trigger can only be tested for being set, so
// "ifNot" is refused on it; a float takes "greater" and "less" but no equality test; an int takes
// all four comparisons.
bool ModeFits(ConditionMode mode, ParameterType type) {
  const bool truthTest = mode == ConditionMode::If || mode == ConditionMode::IfNot;
  switch (type) {
    case ParameterType::Trigger:
      return mode == ConditionMode::If;
    case ParameterType::Bool:
      return truthTest;
    case ParameterType::Float:
      return mode == ConditionMode::Greater || mode == ConditionMode::Less;
    case ParameterType::Int:
      return !truthTest;
  }
  return false;
}

// Stores the parameter as an index into `c.parameters`, which must therefore be complete before
// any condition is read.
ConditionDef ReadCondition(const ControllerReader& r, const AnimatorController& c, const json& j,
                           const std::string& field) {
  r.OnlyKeys(j, field, {"parameter", "mode", "threshold"});
  const std::string parameterField = r.Join(field, "parameter");
  ConditionDef cond;
  cond.parameter = c.FindParameter(r.Name(r.Require(j, field, "parameter"), parameterField));
  if (cond.parameter < 0) r.Fail(parameterField, "names no parameter of the controller");
  const json* mode = r.Find(j, "mode");
  if (mode) cond.mode = ParseMode(r, *mode, r.Join(field, "mode"));
  const ParameterType type = c.parameters[cond.parameter].type;
  // An omitted mode stays If, which fits only bools and triggers. A condition on a float or int
  // that gives no mode therefore fails here, and the error names the "mode" field although the
  // file does not contain it.
  if (!ModeFits(cond.mode, type)) {
    r.Fail(r.Join(field, "mode"),
           fmt::format("does not apply to the {} parameter", ParameterTypeName(type)));
  }
  cond.threshold = r.OptionalNumber(j, field, "threshold", 0);
  return cond;
}

// Yields one of two exclusive forms, told apart by `keyed`: curves, or a constant velocity with a
// turn rate. Mixing them in a file is an error, so neither silently wins.
RootMotionDef ReadRootMotion(const ControllerReader& r, const json& j, const std::string& field) {
  r.OnlyKeys(j, field, {"velocity", "turnRate", "curves"});
  RootMotionDef m;
  if (const json* curves = r.Find(j, "curves")) {
    if (r.Find(j, "velocity") || r.Find(j, "turnRate")) {
      r.Fail(r.Join(field, "curves"), "cannot be combined with velocity or turnRate");
    }
    const std::string curvesField = r.Join(field, "curves");
    r.OnlyKeys(*curves, curvesField, {"x", "y", "z", "yaw"});
    m.keyed = true;
    const std::pair<std::string_view, AnimationCurve*> axes[] = {
        {"x", &m.x}, {"y", &m.y}, {"z", &m.z}, {"yaw", &m.yaw}};
    // Axes are optional: one that is left out keeps its default-constructed curve, and `keyed` is
    // true even when no axis is given.
    for (const auto& [axis, curve] : axes) {
      if (const json* keys = r.Find(*curves, axis))
        *curve = r.Curve(*keys, r.Join(curvesField, axis));
    }
    return m;
  }
  if (const json* velocity = r.Find(j, "velocity")) {
    m.velocity = r.Vector3(*velocity, r.Join(field, "velocity"));
  }
  m.turnRate = r.OptionalNumber(j, field, "turnRate", 0);
  return m;
}

AnimationEventDef ReadEvent(const ControllerReader& r, const json& j, const std::string& field) {
  r.OnlyKeys(j, field, {"time", "method", "arg"});
  AnimationEventDef e;
  e.time = r.Number(r.Require(j, field, "time"), r.Join(field, "time"));
  // Both ends are allowed, so an event may sit exactly on the start or the end of a state.
  if (e.time < 0 || e.time > 1) r.Fail(r.Join(field, "time"), "must lie in 0..1");
  e.method = r.Name(r.Require(j, field, "method"), r.Join(field, "method"));
  if (const json* arg = r.Find(j, "arg")) e.argument = r.Argument(*arg, r.Join(field, "arg"));
  return e;
}

StateDef ReadState(const ControllerReader& r, const AnimatorController& c, const json& j,
                   const std::string& field) {
  r.OnlyKeys(j, field,
             {"name", "tag", "length", "speed", "speedParameter", "loop", "rootMotion", "events"});
  StateDef s;
  s.name = r.Name(r.Require(j, field, "name"), r.Join(field, "name"));
  if (const json* tag = r.Find(j, "tag")) s.tag = r.String(*tag, r.Join(field, "tag"));
  s.length = r.OptionalNumber(j, field, "length", 1);
  // Zero is refused along with negative lengths. The speed read next has no such limit and may be
  // zero or negative.
  if (!(s.length > 0)) r.Fail(r.Join(field, "length"), "must be greater than 0");
  s.speed = r.OptionalNumber(j, field, "speed", 1);
  if (const json* p = r.Find(j, "speedParameter")) {
    const std::string where = r.Join(field, "speedParameter");
    s.speedParameter = c.FindParameter(r.Name(*p, where));
    // The index is tested first because -1 must not be used to subscript the parameters.
    if (s.speedParameter < 0 || c.parameters[s.speedParameter].type != ParameterType::Float) {
      r.Fail(where, "must name a float parameter of the controller");
    }
  }
  s.loop = r.OptionalBool(j, field, "loop", false);
  if (const json* m = r.Find(j, "rootMotion"))
    s.rootMotion = ReadRootMotion(r, *m, r.Join(field, "rootMotion"));
  const json& events = r.Array(j, field, "events");
  const std::string eventsField = r.Join(field, "events");
  for (size_t i = 0; i < events.size(); ++i) {
    s.events.push_back(ReadEvent(r, events[i], r.Index(eventsField, i)));
  }
  // The file may list events in any order. The sort is stable so that events with equal times keep
  // their file order: times 0.5, 0.2, 0.5 become 0.2, then the first 0.5, then the last.
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  return s;
}

// Sees only the states already stored in `layer`, so it may be called only once all of them have
// been read.
int StateIndex(const ControllerReader& r, const LayerDef& layer, const json& j,
               const std::string& field) {
  const int index = layer.FindState(r.Name(j, field));
  if (index < 0) r.Fail(field, "names no state of the layer");
  return index;
}

TransitionDef ReadTransition(const ControllerReader& r, const AnimatorController& c,
                             const LayerDef& layer, const json& j, const std::string& field) {
  r.OnlyKeys(j, field,
             {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
  TransitionDef t;
  const json& from = r.Require(j, field, "from");
  // "any" leaves `from` at kAnyState. The word is tested before the state lookup, so a state that
  // is itself named "any" cannot be picked as a source, though "to" can still name it.
  if (from != "any") t.from = StateIndex(r, layer, from, r.Join(field, "from"));
  t.to = StateIndex(r, layer, r.Require(j, field, "to"), r.Join(field, "to"));
  const json& conditions = r.Array(j, field, "conditions");
  const std::string conditionsField = r.Join(field, "conditions");
  for (size_t i = 0; i < conditions.size(); ++i) {
    t.conditions.push_back(ReadCondition(r, c, conditions[i], r.Index(conditionsField, i)));
  }
  if (const json* exit = r.Find(j, "exitTime")) {
    // The flag is kept apart from the value because an exit time of 0 is legal and differs from
    // having none. There is no upper bound, so 2.5 is accepted too.
    t.hasExitTime = true;
    t.exitTime = r.Number(*exit, r.Join(field, "exitTime"));
    if (t.exitTime < 0) r.Fail(r.Join(field, "exitTime"), "must not be negative");
  }
  // Without an exit time or a condition the transition would fire every frame.
  if (!t.hasExitTime && t.conditions.empty()) r.Fail(field, "needs an exitTime or a condition");
  t.duration = r.NonNegative(j, field, "duration", 0);
  t.offset = r.NonNegative(j, field, "offset", 0);
  t.canTransitionToSelf = r.OptionalBool(j, field, "canTransitionToSelf", false);
  return t;
}

LayerDef ReadLayer(const ControllerReader& r, const AnimatorController& c, const json& j,
                   const std::string& field) {
  r.OnlyKeys(j, field, {"name", "weight", "ikPass", "defaultState", "states", "transitions"});
  LayerDef layer;
  layer.name = r.Name(r.Require(j, field, "name"), r.Join(field, "name"));
  layer.weight = r.OptionalNumber(j, field, "weight", 1);
  if (layer.weight < 0 || layer.weight > 1) r.Fail(r.Join(field, "weight"), "must lie in 0..1");
  layer.ikPass = r.OptionalBool(j, field, "ikPass", false);
  const std::string statesField = r.Join(field, "states");
  const json& states = r.Array(j, field, "states");
  // Covers both a missing and an empty "states" array. With at least one state, the default index
  // 0 is valid when "defaultState" is left out.
  if (states.empty()) r.Fail(statesField, "must hold at least one state");
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string where = r.Index(statesField, i);
    StateDef state = ReadState(r, c, states[i], where);
    // Has to run before the push, or the state would find itself. Unique names also make each
    // later lookup by name unambiguous.
    if (layer.FindState(state.name) >= 0) r.Fail(r.Join(where, "name"), "repeats a state name");
    layer.states.push_back(std::move(state));
  }
  if (const json* d = r.Find(j, "defaultState")) {
    layer.defaultState = StateIndex(r, layer, *d, r.Join(field, "defaultState"));
  }
  const std::string transitionsField = r.Join(field, "transitions");
  const json& transitions = r.Array(j, field, "transitions");
  // File order is kept, because it decides which transition wins when several hold.
  for (size_t i = 0; i < transitions.size(); ++i) {
    layer.transitions.push_back(
        ReadTransition(r, c, layer, transitions[i], r.Index(transitionsField, i)));
  }
  return layer;
}

}  // namespace

// These strings are also the spellings accepted in controller files, so changing one changes the
// file format. The final return is reached only for a value outside the enum.
std::string_view ParameterTypeName(ParameterType type) {
  switch (type) {
    case ParameterType::Float:
      return "float";
    case ParameterType::Int:
      return "int";
    case ParameterType::Bool:
      return "bool";
    case ParameterType::Trigger:
      return "trigger";
  }
  return "unknown";
}

// A linear, case-sensitive search. Transitions and `defaultState` store the index it returns, so
// reordering or removing states after loading would make them point at the wrong state.
int LayerDef::FindState(std::string_view state) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == state) return static_cast<int>(i);
  }
  return -1;
}

// Conditions and `speedParameter` store this index, so the parameter order must not change once
// layers have been read.
int AnimatorController::FindParameter(std::string_view parameter) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameter) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindLayer(std::string_view layer) const {
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].name == layer) return static_cast<int>(i);
  }
  return -1;
}

// `fileName` only labels errors; nothing is opened here, so a document built in memory works as
// well. On a failure the exception discards the partly built controller.
std::shared_ptr<AnimatorController> LoadController(const json& j, std::string_view fileName) {
  const ControllerReader r(fileName);
  r.OnlyKeys(j, "", {"name", "parameters", "layers"});
  auto c = std::make_shared<AnimatorController>();
  c->name = r.Name(r.Require(j, "", "name"), "name");
  const json& parameters = r.Array(j, "", "parameters");
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string where = r.Index("parameters", i);
    ParameterDef p = ReadParameter(r, parameters[i], where);
    if (c->FindParameter(p.name) >= 0) r.Fail(r.Join(where, "name"), "repeats a parameter name");
    c->parameters.push_back(std::move(p));
  }
  const json& layers = r.Array(j, "", "layers");
  if (layers.empty()) r.Fail("layers", "must hold at least one layer");
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string where = r.Index("layers", i);
    // `*c` already holds all parameters at this point, but only the layers before this one.
    LayerDef layer = ReadLayer(r, *c, layers[i], where);
    if (c->FindLayer(layer.name) >= 0) r.Fail(r.Join(where, "name"), "repeats a layer name");
    c->layers.push_back(std::move(layer));
  }
  return c;
}

std::shared_ptr<AnimatorController> LoadControllerFile(const std::filesystem::path& path) {
  json j;
  std::string error;
  if (!ReadJsonFile(path, j, error)) {
    // ReadJsonFile reports failure by its return value; it is turned into the same exception type
    // that Fail throws, so callers handle one kind of error for both.
    throw std::runtime_error(fmt::format("{}: {}", path.string(), error));
  }
  return LoadController(j, path.string());
}

std::shared_ptr<AnimatorController> LoadControllerAsset(Context& context, std::string_view path) {
  auto& assets = AssetRegistry::Of(context);
  auto controller = LoadControllerFile(assets.Resolve(path, "animator controller"));
  // The key is the "name" inside the file, not the path. Loading comes first, so a file that fails
  // to load registers nothing.
  assets.Add(controller->name, controller);
  return controller;
}

}  // namespace engine
