#pragma once
// Names of the core's types for headers that only mention them: a component that declares its
// Describe here and defines it in its .cpp includes this, not Registry.h and Fields.h.
namespace engine {

class Component;
class Context;
class Object;
class Registry;
class Transform;
class World;
struct ComponentType;

template <class T>
class Ref;
template <class T>
class TypeBuilder;
template <class S>
class StructBuilder;
template <class T>
class AssetRef;

}  // namespace engine
