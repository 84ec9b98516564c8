/*
 * Stores component type descriptions and finds them by name or by C++ type. Insert takes ownership
 * in types_ and indexes each description in two maps, which the Find overloads read. InvokeMethod
 * goes from a live component to its description and then to the named method, so a type must be
 * registered before its methods can be called by name.
 */
#include "engine/core/Registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

const FieldInfo* ComponentType::FindField(std::string_view field) const {
  auto it =
      std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == field; });
  return it == fields.end() ? nullptr : &*it;
}

const MethodInfo* ComponentType::FindMethod(std::string_view method) const {
  auto it =
      std::find_if(methods.begin(), methods.end(), [&](const auto& m) { return m.name == method; });
  return it == methods.end() ? nullptr : &*it;
}

std::string TypeName(std::type_index type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so it has to be released with free rather than
  // delete.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const size_t scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

ComponentType& Registry::Insert(std::unique_ptr<ComponentType> type) {
  ComponentType& ref = *type;
  if (byName_.count(ref.name)) {
    log::Error("component type name '{}' is registered twice; the second is not reachable by name",
               ref.name);
  } else {
    byName_[ref.name] = &ref;
  }
  // Done even when the name was taken, so the second type can still be found by its C++ type.
  byType_[ref.type] = &ref;
  // Moving the unique_ptr leaves the description where it is, so ref and the map pointers stay
  // valid as types_ grows.
  types_.push_back(std::move(type));
  return ref;
}

const ComponentType* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, type] : byName_) names.push_back(name);
  // The hash map's order is unspecified; sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool InvokeMethod(Component& component, std::string_view method, const Value& argument) {
  // typeid on the reference gives the component's dynamic type, so a derived component uses its
  // own registration, not its base's.
  const ComponentType* type = Registry::Global().Find(std::type_index(typeid(component)));
  const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
  if (!m) return false;
  m->invoke(component, argument);
  return true;
}

}  // namespace engine
