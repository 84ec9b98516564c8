#pragma once
// Component types by name: how to create one, its scene fields (used by the scene loader, by
// copying and by diagnostics) and the methods that scenes, buttons, animation events and
// messages may call by name with one optional constant argument. Only the methods registered
// with RemoteMethod are also remote calls that other players may send through the object's
// network view.
//
//   struct Spinner : Component {
//     float speed = 90;
//     Ref<Transform> pivot;
//     void Spin(float degrees);
//     static void Describe(TypeBuilder<Spinner>& t) {
//       t.Field("speed", &Spinner::speed).Field("pivot", &Spinner::pivot);
//       t.Method("Spin", &Spinner::Spin);
//       t.RemoteMethod("Stop", &Spinner::Stop);  // also a remote call
//     }
//   };
//   Registry::Global().Register<Spinner>();  // as "Spinner"
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Value.h"

namespace engine {

struct FieldInfo {
  std::string name;
  std::string kind;  // for diagnostics: "float", "ref Transform", "list of ..."
  std::function<void(const nlohmann::json&, Component&, LoadContext&)> load;
  std::function<void(const Component& source, Component& copy, const CloneMap&)> clone;
};

// Who may send a remote call: the senders the view takes calls from (on an owner-only view,
// its owner alone), or, opted in per call, any player in the room.
enum class RemoteSenders : uint8_t { View, Anyone };

struct MethodInfo {
  std::string name;
  int arity = 0;  // 0 or 1
  std::function<void(Component&, const Value&)> invoke;
  bool remote = false;  // a remote call too, not only a scene method
  RemoteSenders senders = RemoteSenders::View;
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  int order = 0;
  uint8_t tickMask = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(std::string_view method) const;
};

// Converts a constant argument to a method's parameter type.
template <class A>
A ArgumentAs(const Value& v) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) {
    return v.AsBool();
  } else if constexpr (std::is_same_v<D, int> || std::is_same_v<D, int32_t>) {
    return v.AsInt();
  } else if constexpr (std::is_same_v<D, float>) {
    return v.AsFloat();
  } else if constexpr (std::is_same_v<D, std::string>) {
    return v.AsString();
  } else if constexpr (std::is_same_v<D, Vec2>) {
    return v.AsVec2();
  } else if constexpr (std::is_same_v<D, Vec3>) {
    return v.AsVec3();
  } else if constexpr (std::is_same_v<D, Value>) {
    return v;
  } else if constexpr (std::is_enum_v<D>) {
    return static_cast<D>(v.AsInt());
  } else {
    static_assert(sizeof(D) == 0, "named methods take bool, int, float, string, vectors or Value");
  }
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <class F, class Owner>
  TypeBuilder& Field(std::string name, F Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    type_.fields.push_back(FieldInfo{
        std::move(name), FieldCodec<F>::Kind(),
        [member](const nlohmann::json& j, Component& c, LoadContext& ctx) {
          FieldCodec<F>::Load(j, static_cast<T&>(c).*member, ctx);
        },
        [member](const Component& src, Component& dst, const CloneMap& map) {
          FieldCodec<F>::Clone(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member,
                               map);
        }});
    return *this;
  }

  template <class Owner>
  TypeBuilder& Method(std::string name, void (Owner::*fn)()) {
    type_.methods.push_back(
        MethodInfo{std::move(name), 0, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

  template <class Owner, class A>
  TypeBuilder& Method(std::string name, void (Owner::*fn)(A)) {
    type_.methods.push_back(MethodInfo{std::move(name), 1, [fn](Component& c, const Value& v) {
                                         (static_cast<T&>(c).*fn)(ArgumentAs<A>(v));
                                       }});
    return *this;
  }

  // A named method that is also a remote call, from the senders given.
  template <class Fn>
  TypeBuilder& RemoteMethod(std::string name, Fn fn, RemoteSenders senders = RemoteSenders::View) {
    Method(std::move(name), fn);
    type_.methods.back().remote = true;
    type_.methods.back().senders = senders;
    return *this;
  }

 private:
  ComponentType& type_;
};

// A type's C++ name without its namespaces ("ManageGame" for cumbre::ManageGame).
std::string TypeName(std::type_index type);

class Registry {
 public:
  static Registry& Global();

  // Registers T under `name` (idempotent for the same type); fields and methods come from
  // T::Describe when T has one. A base's Describe, written as a template over the builder, can
  // be called first to share its fields.
  template <class T>
  ComponentType& Register(std::string name);
  // Registers T under its C++ name without namespaces: cumbre::ManageGame is "ManageGame".
  template <class T>
  ComponentType& Register() {
    return Register<T>(TypeName(typeid(T)));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  template <class T>
  const ComponentType* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  std::vector<std::string> Names() const;

 private:
  ComponentType& Insert(std::unique_ptr<ComponentType> type);

  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::Describe(b); };

template <class T>
ComponentType& Registry::Register(std::string name) {
  if (auto it = byType_.find(typeid(T)); it != byType_.end()) return *it->second;
  auto type = std::make_unique<ComponentType>();
  type->name = std::move(name);
  type->type = typeid(T);
  type->order = T::kExecutionOrder;
  type->tickMask = TickMaskOf<T>();
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    type->create = [] { return std::make_unique<T>(); };
  }
  if constexpr (Describable<T>) {
    TypeBuilder<T> builder(*type);
    T::Describe(builder);
  }
  return Insert(std::move(type));
}

// Calls a named method on a component; false when its type has no such method.
bool InvokeMethod(Component& component, std::string_view method, const Value& argument);

}  // namespace engine
