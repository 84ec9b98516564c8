#pragma once
// How a scene field of each C++ type is read from scene data and copied into a template's copy.
// A field type T is supported when FieldCodec<T> has Kind(), Load() and Clone(). Besides the
// built-in kinds, plain records (a type with `static void Describe(StructBuilder<S>&)`), named
// assets (AssetRef<T>), animation curves and enums with names (EnumNames<E>) load and copy.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A scene or template file that cannot be loaded; the message names the file, the object, the
// component and the field.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a field's loader may ask of the scene being loaded.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // "file: object 'x', component 'T', field 'f'": where the loader is reading.
  virtual std::string Where() const = 0;
  // Throws a SceneError naming the file, object, component and field being read.
  [[noreturn]] void Fail(std::string_view message) const {
    throw SceneError(Where() + ": " + std::string(message));
  }
  // Resolves an object reference (an id string, "template:Name", or null) once every object of
  // the file exists. A failure inside `assign` is reported at the field that asked for it.
  virtual void ResolveObject(const nlohmann::json& ref, std::function<void(Object*)> assign) = 0;
  // A named asset of a kind; nullptr when there is none.
  virtual std::shared_ptr<void> ShareAsset(std::type_index kind, std::string_view name) const = 0;
  const void* FindAsset(std::type_index kind, std::string_view name) const {
    return ShareAsset(kind, name).get();
  }

  // Names a part of the field being read ("levels", "[2]", "name") for as long as it lives, so
  // errors inside records and lists say exactly where they are.
  class FieldScope {
   public:
    FieldScope(LoadContext& ctx, std::string part) : ctx_(ctx) {
      ctx_.fieldPath_.push_back(std::move(part));
    }
    ~FieldScope() { ctx_.fieldPath_.pop_back(); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

   private:
    LoadContext& ctx_;
  };
  // "levels[2].name"; empty outside a field.
  std::string FieldPath() const;
  // "[2]": the part of a field path that names a list entry.
  static std::string IndexPart(size_t index);

 protected:
  std::vector<std::string> fieldPath_;
};

// Originals to copies, while a hierarchy is being copied.
struct CloneMap {
  std::unordered_map<const Object*, Object*> objects;

  // The copy of an object inside the copied hierarchy, else the object itself.
  Object* MapObject(Object* original) const;
  // The component at the same place on the copied object, else the component itself.
  Component* MapComponent(Component* original) const;
};

// The reading of scene data behind the codecs below, compiled once in Fields.cpp so that a
// header that lists fields needs only nlohmann's forward declarations. Each fails through `ctx`.
namespace field_data {
// An integer within [min, max]; "expected an integer", or "the integer N is out of range".
int64_t Signed(const nlohmann::json& j, int64_t min, int64_t max, LoadContext& ctx);
uint64_t Unsigned(const nlohmann::json& j, uint64_t max, LoadContext& ctx);
double Number(const nlohmann::json& j, LoadContext& ctx);
// An enum's value: its integer, or the value of its name among `names` (when it has names).
int Enum(const nlohmann::json& j, std::span<const std::pair<std::string_view, int>> names,
         bool named, LoadContext& ctx);
// The entries of a list (fails on anything else) and one of them.
size_t ListSize(const nlohmann::json& j, LoadContext& ctx);
const nlohmann::json& ListEntry(const nlohmann::json& j, size_t index);
// Calls `field` with each key and value of a record (fails on anything but an object).
void ForEachField(const nlohmann::json& j, LoadContext& ctx,
                  const std::function<void(const std::string&, const nlohmann::json&)>& field);
// An asset's name; nullopt for null; fails on anything else, naming the asset kind.
std::optional<std::string> AssetName(const nlohmann::json& j, std::string_view kind,
                                     LoadContext& ctx);
}  // namespace field_data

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

// Integers must fit the field's type: 300 in a byte is an error, not 44.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    : PlainCodec<T> {
  static std::string Kind() { return "int"; }
  static void Load(const nlohmann::json& j, T& out, LoadContext& ctx) {
    using L = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<T>) {
      out = static_cast<T>(field_data::Signed(j, L::min(), L::max(), ctx));
    } else {
      out = static_cast<T>(field_data::Unsigned(j, L::max(), ctx));
    }
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCodec<T> {
  static std::string Kind() { return "float"; }
  static void Load(const nlohmann::json& j, T& out, LoadContext& ctx) {
    out = static_cast<T>(field_data::Number(j, ctx));
  }
};

// An enum type may name its values for scene files:
//   template <> struct EnumNames<Mode> {
//     static constexpr std::array<std::pair<std::string_view, Mode>, 2> values{
//         {{"Walk", Mode::Walk}, {"Run", Mode::Run}}};
//   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = requires {
  EnumNames<E>::values;
};

// Enums load from their integer value, or from a name when the type has names.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> : PlainCodec<T> {
  static std::string Kind() { return "enum"; }
  static void Load(const nlohmann::json& j, T& out, LoadContext& ctx) {
    out = static_cast<T>(field_data::Enum(j, Names(), NamedEnum<T>, ctx));
  }

 private:
  static std::span<const std::pair<std::string_view, int>> Names() {
    if constexpr (NamedEnum<T>) {
      static const auto names = [] {
        std::array<std::pair<std::string_view, int>, EnumNames<T>::values.size()> out{};
        for (size_t i = 0; i < out.size(); ++i) {
          out[i] = {EnumNames<T>::values[i].first,
                    static_cast<int>(EnumNames<T>::values[i].second)};
        }
        return out;
      }();
      return names;
    } else {
      return {};
    }
  }
};

// Layer masks are written as their 32 bits, one unsigned integer.
template <>
struct FieldCodec<LayerMask> : PlainCodec<LayerMask> {
  static std::string Kind() { return "layer mask"; }
  static void Load(const nlohmann::json& j, LayerMask& out, LoadContext& ctx) {
    FieldCodec<uint32_t>::Load(j, out.bits, ctx);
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

// A curve is written in place ({"keys": [...]}) or names a curve asset.
template <>
struct FieldCodec<AnimationCurve> : PlainCodec<AnimationCurve> {
  static std::string Kind() { return "curve"; }
  static void Load(const nlohmann::json& j, AnimationCurve& out, LoadContext& ctx);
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
    const size_t size = field_data::ListSize(j, ctx);
    out.clear();
    out.resize(size);
    for (size_t i = 0; i < size; ++i) {
      LoadContext::FieldScope scope(ctx, LoadContext::IndexPart(i));
      FieldCodec<T>::Load(field_data::ListEntry(j, i), out[i], ctx);
    }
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
    if (!c)
      where->Fail("the referenced object '" + o->name() + "' has no component of the field's type");
    out = Ref<T>(c);
  });
}

// ---- plain records ----

// The fields of a plain record, listed by its Describe:
//   struct LevelId {
//     int id = 0;
//     std::string levelName;
//     static void Describe(StructBuilder<LevelId>& s) {
//       s.Field("id", &LevelId::id).Field("LevelName", &LevelId::levelName);
//     }
//   };
template <class S>
class StructBuilder {
 public:
  struct Entry {
    std::string name;
    std::function<void(const nlohmann::json&, S&, LoadContext&)> load;
    std::function<void(const S&, S&, const CloneMap&)> clone;
  };

  template <class F>
  StructBuilder& Field(std::string name, F S::*member) {
    fields_.push_back(Entry{std::move(name),
                            [member](const nlohmann::json& j, S& s, LoadContext& ctx) {
                              FieldCodec<F>::Load(j, s.*member, ctx);
                            },
                            [member](const S& src, S& dst, const CloneMap& map) {
                              FieldCodec<F>::Clone(src.*member, dst.*member, map);
                            }});
    return *this;
  }
  const std::vector<Entry>& fields() const { return fields_; }

 private:
  std::vector<Entry> fields_;
};

template <class S>
concept DescribedStruct = requires(StructBuilder<S>& b) {
  S::Describe(b);
};

// A record is a JSON object of its fields; fields left out keep their defaults, unknown ones are
// errors. References inside a record resolve and copy as they do on a component.
template <DescribedStruct S>
struct FieldCodec<S> {
  static std::string Kind() { return "record"; }
  static void Load(const nlohmann::json& j, S& out, LoadContext& ctx) {
    field_data::ForEachField(j, ctx, [&](const std::string& key, const nlohmann::json& value) {
      const auto* entry = Find(key);
      if (!entry) ctx.Fail("unknown field '" + key + "' in the record");
      LoadContext::FieldScope scope(ctx, key);
      entry->load(value, out, ctx);
    });
  }
  static void Clone(const S& src, S& dst, const CloneMap& map) {
    for (const auto& entry : Fields()) entry.clone(src, dst, map);
  }

 private:
  using Entry = typename StructBuilder<S>::Entry;
  static const std::vector<Entry>& Fields() {
    static const StructBuilder<S> builder = [] {
      StructBuilder<S> b;
      S::Describe(b);
      return b;
    }();
    return builder.fields();
  }
  static const Entry* Find(std::string_view name) {
    for (const auto& entry : Fields()) {
      if (entry.name == name) return &entry;
    }
    return nullptr;
  }
};

// ---- named assets ----

// What an asset kind is called in messages: T::kAssetKind when T has one, else "asset".
template <class T>
std::string AssetKindName() {
  if constexpr (requires { T::kAssetKind; }) {
    return std::string(T::kAssetKind);
  } else {
    return "asset";
  }
}

// A handle to a named asset of the client's asset registry (a clip, a material, a controller...).
// It keeps the asset alive, so replacing a registered asset never leaves a field dangling.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::string name, std::shared_ptr<T> asset)
      : name_(std::move(name)), asset_(std::move(asset)) {}

  const std::string& name() const { return name_; }
  T* get() const { return asset_.get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return asset_ != nullptr; }
  const std::shared_ptr<T>& shared() const { return asset_; }
  bool operator==(const AssetRef& other) const { return asset_ == other.asset_; }

 private:
  std::string name_;
  std::shared_ptr<T> asset_;
};

// An asset field names its asset; null leaves it empty; an unknown name is an error.
template <class T>
struct FieldCodec<AssetRef<T>> : PlainCodec<AssetRef<T>> {
  static std::string Kind() { return AssetKindName<T>(); }
  static void Load(const nlohmann::json& j, AssetRef<T>& out, LoadContext& ctx) {
    std::optional<std::string> name = field_data::AssetName(j, Kind(), ctx);
    if (!name) {
      out = {};
      return;
    }
    auto asset = std::static_pointer_cast<T>(ctx.ShareAsset(typeid(T), *name));
    if (!asset) ctx.Fail("unknown " + Kind() + " '" + *name + "'");
    out = AssetRef<T>(std::move(*name), std::move(asset));
  }
};

}  // namespace engine
