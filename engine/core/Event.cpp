/*
 * Loads, copies and fires calls that are wired up as data: a target object, a component type name,
 * a method name and an argument. Loading checks the names against the registry and turns JSON into
 * typed values, while firing looks the names up again and quietly does nothing if the target, type
 * or component is not found. Cloning points the targets at the objects given by the clone map.
 */
#include "engine/core/Event.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {

void InvokePersistent(const PersistentCall& call, const Value* dynamicArgument) {
  Object* target = call.target.get();
  if (!target) return;  // the wired object is gone: nothing to call
  // The event's own argument is used only if the call is dynamic and one was passed; otherwise the
  // stored constant applies.
  const Value& argument = call.dynamic && dynamicArgument ? *dynamicArgument : call.argument;
  if (call.component == kObjectCalls) {
    target->SetActive(argument.AsBool());
    return;
  }
  const ComponentType* type = Registry::Global().Find(call.component);
  if (!type) return;
  for (const auto& c : target->components()) {
    // The match is on the exact type, so a component of a derived class is passed over.
    if (TypeOf(*c) != type->type) continue;
    if (const MethodInfo* m = type->FindMethod(call.method)) {
      m->invoke(*c, argument);
    }
    // Only the first component of the type is called. Returning straight away also means the
    // component list is not walked further after a method that may have changed it.
    return;
  }
}

namespace {

// Lists are read recursively; a constant argument has no use for deeper ones, and none could go
// over the network.
constexpr int kMaxValueDepth = 8;

Value ValueFromJson(const nlohmann::json& j, const LoadContext& ctx, int depth) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) {
    // Unsigned and signed numbers are tested apart, so that a huge unsigned value is not first
    // squeezed into int64_t. 2147483647 is accepted and 2147483648 fails, while -2147483648 is
    // still in range.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > INT32_MAX
                               : !std::in_range<int32_t>(j.get<int64_t>())) {
      ctx.Fail("the integer " + j.dump() + " is out of range");
    }
    return j.get<int32_t>();
  }
  // The way a number is written decides its type: 1 has become an int32_t above, and 1.0 becomes a
  // float here.
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  if (j.is_object() && j.size() == 1) {
    const std::string key = j.begin().key();
    const nlohmann::json& inner = j.begin().value();
    auto numbers = [&](size_t n) {
      if (!inner.is_array() || inner.size() != n)
        ctx.Fail("'" + key + "' needs " + std::to_string(n) + " numbers");
      std::vector<float> v;
      for (const auto& x : inner) {
        if (!x.is_number()) ctx.Fail("'" + key + "' needs numbers");
        v.push_back(x.get<float>());
      }
      return v;
    };
    if (key == "vec2") {
      auto v = numbers(2);
      return Vec2(v[0], v[1]);
    }
    if (key == "vec3") {
      auto v = numbers(3);
      return Vec3(v[0], v[1], v[2]);
    }
    if (key == "euler") {
      auto v = numbers(3);
      return FromEuler({v[0], v[1], v[2]});
    }
    if (key == "list" && inner.is_array()) {
      // The outermost value has depth 0, so eight lists may nest; a ninth would be read at depth 8
      // and fails.
      if (depth >= kMaxValueDepth) {
        ctx.Fail("lists nest deeper than " + std::to_string(kMaxValueDepth) + " levels");
      }
      ValueList list;
      for (const auto& x : inner) list.push_back(ValueFromJson(x, ctx, depth + 1));
      return list;
    }
  }
  ctx.Fail(
      "a value is a number, bool, string, or one of {\"vec2\"|\"vec3\"|\"euler\"|\"list\": [...]}");
}

}  // namespace

Value ValueFromJson(const nlohmann::json& j, const LoadContext& ctx) {
  return ValueFromJson(j, ctx, 0);
}

void LoadPersistentCalls(const nlohmann::json& j, std::vector<PersistentCall>& out,
                         LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("an event is a list of calls");
  out.clear();
  // The list gets its full size before the loop, because the callbacks below hold references to
  // its elements and growth would leave them dangling.
  out.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& call = j[i];
    if (!call.is_object() || !call.contains("component") || !call.contains("method") ||
        !call["component"].is_string() || !call["method"].is_string()) {
      ctx.Fail("each call needs \"target\", \"component\" and \"method\"");
    }
    PersistentCall& p = out[i];
    p.component = call["component"].get<std::string>();
    p.method = call["method"].get<std::string>();
    const ComponentType* type = Registry::Global().Find(p.component);
    // The object's own call is tested before the registry result, since it is not looked up as a
    // component type; its single permitted method is kSetActive.
    if (p.component == kObjectCalls) {
      if (p.method != kSetActive) {
        ctx.Fail("an object's own call is \"" + std::string(kSetActive) + "\", not '" + p.method +
                 "'");
      }
    } else if (!type) {
      ctx.Fail("unknown component type '" + p.component + "' in a call");
    } else if (!type->FindMethod(p.method)) {
      ctx.Fail("component type '" + p.component + "' has no method '" + p.method + "'");
    }
    if (call.contains("arg")) p.argument = ValueFromJson(call["arg"], ctx);
    p.dynamic = call.value("dynamic", false);
    // An absent target is passed on as null. The callback writes through p, so if a context runs
    // it later, the list must not have been reallocated by then.
    ctx.ResolveObject(call.value("target", nlohmann::json()),
                      [&p](Object* o) { p.target = Ref<Object>(o); });
  }
}

void ClonePersistentCalls(const std::vector<PersistentCall>& src, std::vector<PersistentCall>& dst,
                          const CloneMap& map) {
  // Component and method are plain names and can be copied as they are; only the target needs to
  // be mapped.
  dst = src;
  for (auto& call : dst) call.target = Ref<Object>(map.MapObject(call.target.get()));
}

}  // namespace engine
