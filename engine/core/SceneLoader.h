#pragma once
// Builds the objects of a scene or template file in a client's world. docs/scene-format.md has
// the whole format; in short:
//
//   {
//     "scene": "Sample",                        name (defaults to the file's stem)
//     "layers": {"8": "Player"},                names for free layers (8..31)
//     "templates": ["assets/templates/Coin.json"],
//     "objects": [
//       {"id": "player", "name": "Player", "tag": "Player", "layer": "Player", "active": true,
//        "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//        "components": [{"type": "Spinner", "enabled": true,
//                        "fields": {"speed": 90, "pivot": "pivot"}}],
//        "children": [{"id": "pivot", "name": "Pivot"}]}
//     ]
//   }
//
// `id`s are unique in a file and are what reference fields name (or null, or "template:Name" for
// a template root); a component reference takes the named object's component of the field's
// type. Pose values are local, rotations Euler degrees. A template file has the same shape with
// one root object; its references resolve within it.
//
// Every field is set and every reference resolved before any hook runs; the hooks then run in
// execution order. Any error throws a SceneError naming the file, the object and the component
// or field, and leaves the world as it was: what was built is destroyed without running a hook.
// So that this holds, a scene is not loaded while the caller holds a World::Construction of its
// own (the objects of a failed load would still be waiting in it).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {

class Context;
class Object;

struct LoadedScene {
  std::string name;
  std::string file;
  std::vector<Ref<Object>> roots;  // in file order
};

// Reads and parses a data file under the client's base folder; throws SceneError naming it.
nlohmann::json ReadSceneFile(Context& context, std::string_view path);

// Loads a scene file under the client's base folder.
LoadedScene LoadScene(Context& context, std::string_view path);
// Loads scene data; `fileName` names it in errors. `beforeHooks` runs once everything is built
// and resolved, just before the new objects' creation hooks (the scene manager unloads the old
// scene there, so a failed load leaves it standing).
LoadedScene LoadScene(Context& context, const nlohmann::json& scene, std::string_view fileName,
                      const std::function<void()>& beforeHooks = {});

// Builds the template root of template data, without registering it.
Object* BuildTemplate(Context& context, const nlohmann::json& file, std::string_view fileName);

}  // namespace engine
