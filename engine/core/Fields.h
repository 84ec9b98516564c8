#pragma once
// How a scene field of each C++ type is read from scene data and copied into a template's copy.
// A field type T is supported when FieldCodec<T> has Kind(), Load() and Clone().
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// What a field's loader may ask of the scene being loaded.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Throws the load error, naming the file, object, component and field being read.
  [[noreturn]] virtual void Fail(std::string_view message) const = 0;
  // Resolves an object reference (an id string, or null) once every object of the file exists.
  virtual void ResolveObject(const nlohmann::json& ref, std::function<void(Object*)> assign) = 0;
  // A named asset of a kind; nullptr when there is none.
  virtual const void* FindAsset(std::type_index kind, std::string_view name) const = 0;
};

// Originals to copies, while a hierarchy is being copied.
struct CloneMap {
  std::unordered_map<const Object*, Object*> objects;

  // The copy of an object inside the copied hierarchy, else the object itself.
  Object* MapObject(Object* original) const;
  // The component at the same place on the copied object, else the component itself.
  Component* MapComponent(Component* original) const;
};

template <class T, class Enable = void>
struct FieldCodec;

// Fields copied as they are.
template <class T>
struct PlainCodec {
  static void Clone(const T& src, T& dst, const CloneMap&) { dst = src; }
};

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
  static std::string Kind() { return "bool"; }
  static void Load(const nlohmann::json& j, bool& out, LoadContext& ctx);
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    : PlainCodec<T> {
  static std::string Kind() { return "int"; }
  static void Load(const nlohmann::json& j, T& out, LoadContext& ctx) {
    if (!j.is_number_integer()) ctx.Fail("expected an integer");
    out = j.get<T>();
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCodec<T> {
  static std::string Kind() { return "float"; }
  static void Load(const nlohmann::json& j, T& out, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    out = j.get<T>();
  }
};

// Enums load from their integer value.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> : PlainCodec<T> {
  static std::string Kind() { return "enum"; }
  static void Load(const nlohmann::json& j, T& out, LoadContext& ctx) {
    if (!j.is_number_integer()) ctx.Fail("expected an integer enum value");
    out = static_cast<T>(j.get<int>());
  }
};

template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
  static std::string Kind() { return "string"; }
  static void Load(const nlohmann::json& j, std::string& out, LoadContext& ctx);
};

template <>
struct FieldCodec<Vec2> : PlainCodec<Vec2> {
  static std::string Kind() { return "vector2"; }
  static void Load(const nlohmann::json& j, Vec2& out, LoadContext& ctx);
};

template <>
struct FieldCodec<Vec3> : PlainCodec<Vec3> {
  static std::string Kind() { return "vector3"; }
  static void Load(const nlohmann::json& j, Vec3& out, LoadContext& ctx);
};

template <>
struct FieldCodec<Vec4> : PlainCodec<Vec4> {
  static std::string Kind() { return "vector4"; }
  static void Load(const nlohmann::json& j, Vec4& out, LoadContext& ctx);
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> : PlainCodec<Quat> {
  static std::string Kind() { return "rotation"; }
  static void Load(const nlohmann::json& j, Quat& out, LoadContext& ctx);
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> : PlainCodec<Color> {
  static std::string Kind() { return "color"; }
  static void Load(const nlohmann::json& j, Color& out, LoadContext& ctx);
};

template <>
struct FieldCodec<Ref<Object>> {
  static std::string Kind() { return "ref object"; }
  static void Load(const nlohmann::json& j, Ref<Object>& out, LoadContext& ctx) {
    ctx.ResolveObject(j, [&out](Object* o) { out = Ref<Object>(o); });
  }
  static void Clone(const Ref<Object>& src, Ref<Object>& dst, const CloneMap& map) {
    dst = Ref<Object>(map.MapObject(src.get()));
  }
};

// A reference to a component names its object; the object's component of that type is taken.
template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static std::string Kind() { return "ref component"; }
  static void Load(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx);
  static void Clone(const Ref<T>& src, Ref<T>& dst, const CloneMap& map) {
    dst = Ref<T>(dynamic_cast<T*>(map.MapComponent(src.get())));
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string Kind() { return "list of " + FieldCodec<T>::Kind(); }
  static void Load(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list");
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Load(j[i], out[i], ctx);
  }
  static void Clone(const std::vector<T>& src, std::vector<T>& dst, const CloneMap& map) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldCodec<T>::Clone(src[i], dst[i], map);
  }
};

template <class T>
  requires std::is_base_of_v<Component, T>
void FieldCodec<Ref<T>>::Load(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
  const LoadContext* where = &ctx;
  ctx.ResolveObject(j, [&out, where](Object* o) {
    if (!o) {
      out.reset();
      return;
    }
    T* c = o->GetComponent<T>();
    if (!c) where->Fail("the referenced object '" + o->name() + "' has no component of the field's type");
    out = Ref<T>(c);
  });
}

}  // namespace engine
