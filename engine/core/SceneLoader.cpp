/*
 * Turns scene or template JSON into objects in passes: layer names, templates, objects with their
 * components, references, and last the layer names written to the world. A Builder carries the
 * state between the passes, and its current object, component and field path follow the reading so
 * that an error can name its place. References wait until the objects exist, so a field may name
 * an object further down the file. A scene is built inside a World::Construction, and after a
 * failure the built objects are deactivated before that ends and destroyed after it.
 */
#include "engine/core/SceneLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <span>
#include <unordered_map>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Files.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {

using json = nlohmann::json;
using Keys = std::span<const std::string_view>;

constexpr std::array<std::string_view, 4> kFileKeys{"scene", "layers", "templates", "objects"};
constexpr std::array<std::string_view, 10> kObjectKeys{
    "id",       "name",     "tag",   "layer",      "active",
    "position", "rotation", "scale", "components", "children"};
constexpr std::array<std::string_view, 3> kComponentKeys{"type", "enabled", "fields"};
constexpr std::string_view kTemplatePrefix = "template:";
// Objects are built recursively; no scene of ours nests a tenth as deep.
constexpr int kMaxObjectDepth = 128;

enum class Mode { Scene, Template };

std::string JoinKeys(Keys keys) {
  std::string text;
  for (auto key : keys) text += (text.empty() ? "" : ", ") + std::string(key);
  return text;
}

std::string FieldNames(const ComponentType& type) {
  std::string text;
  for (const auto& f : type.fields) text += (text.empty() ? "" : ", ") + f.name;
  return text.empty() ? "no fields" : text;
}

// One file being built. It is the LoadContext of every field it reads, and remembers where each
// reference was written so that a reference that fails later is reported at its field.
class Builder final : public LoadContext {
 public:
  Builder(Context& context, std::string_view file, Mode mode)
      : world_(context.world()), assets_(AssetRegistry::Of(context)), file_(file), mode_(mode) {
    // Starting from the world's names lets a file use layers that were named before it. This
    // builder's changes stay in the copy until ApplyLayers.
    for (int i = 0; i < Layers::kCount; ++i) layerNames_[i] = world_.layers().NameOf(i);
  }

  std::string Where() const override {
    std::string where = file_;
    // The first part present follows a colon and later ones a comma, as in "a.json: object
    // 'player', component 'Spinner'".
    const char* separator = ": ";
    auto add = [&](std::string_view what, const std::string& name, bool present) {
      if (!present) return;
      where += fmt::format("{}{} '{}'", separator, what, name);
      separator = ", ";
    };
    add("object", object_, !object_.empty());
    add("component", component_, !component_.empty());
    add("field", FieldPath(), !fieldPath_.empty());
    return where;
  }

  void ResolveObject(const json& ref, std::function<void(Object*)> assign) override {
    // The shape is checked now, while the current place is the field's own; whether the target
    // exists is only known in ResolveReferences.
    if (!ref.is_null() && !ref.is_string()) {
      Fail("a reference is an object id, \"template:Name\" or null");
    }
    // The place and the JSON value are stored as copies, since the current place moves on with the
    // next field.
    pending_.push_back({{object_, component_, fieldPath_}, ref, std::move(assign)});
  }

  std::shared_ptr<void> ShareAsset(std::type_index kind, std::string_view name) const override {
    return assets_.FindErased(kind, name);
  }

  std::string SceneName(const json& file) {
    // The top-level keys are checked here, so this comes first for both kinds of file;
    // BuildTemplate calls it for this check alone and drops the name.
    CheckKeys(file, kFileKeys, "a scene or template file");
    // Without a "scene" key, "scenes/Sample.json" gives "Sample". The const operator[] of the JSON
    // library needs an existing key, hence the contains tests before each such access.
    if (!file.contains("scene")) return std::filesystem::path(file_).stem().string();
    FieldScope scope(*this, "scene");
    if (!file["scene"].is_string()) Fail("expected the scene's name");
    return file["scene"].get<std::string>();
  }

  void ReadLayers(const json& file) {
    if (!file.contains("layers")) return;
    FieldScope scope(*this, "layers");
    const json& layers = file["layers"];
    if (!layers.is_object()) Fail("expected an object of layer index to layer name");
    for (const auto& [key, value] : layers.items()) {
      FieldScope entry(*this, key);
      const int index = LayerIndex(key);
      if (!value.is_string() || value.get<std::string>().empty()) {
        Fail("a layer name is a non-empty string");
      }
      NameLayer(index, value.get<std::string>());
    }
  }

  void LoadTemplates(const json& file) {
    if (!file.contains("templates")) return;
    FieldScope scope(*this, "templates");
    const json& list = file["templates"];
    if (!list.is_array()) Fail("expected a list of template file paths");
    for (size_t i = 0; i < list.size(); ++i) {
      FieldScope entry(*this, IndexPart(i));
      if (!list[i].is_string()) Fail("expected a template file path");
      // Where() passes along the place of this list entry, with its index.
      assets_.LoadTemplate(list[i].get<std::string>(), Where());
    }
  }

  void BuildRoots(const json& file) {
    const bool isTemplate = mode_ == Mode::Template;
    {
      FieldScope scope(*this, "objects");
      if (!file.contains("objects")) {
        if (isTemplate) Fail("a template file holds its root object in \"objects\"");
        return;
      }
      if (!file["objects"].is_array()) Fail("expected a list of objects");
      if (isTemplate && file["objects"].size() != 1) {
        Fail("a template file holds exactly one root object");
      }
    }
    // Depth counts from 1 at the root, so level 128 is still built and level 129 fails.
    for (const json& o : file["objects"]) BuildObject(o, nullptr, {}, 1);
  }

  void ResolveReferences() {
    for (auto& p : pending_) {
      // The saved place is put back before the lookup and the assignment, so a failure in either
      // is reported at the field that holds the reference.
      object_ = p.where.object;
      component_ = p.where.component;
      fieldPath_ = p.where.path;
      p.assign(Target(p.ref));
    }
    pending_.clear();
    object_.clear();
    component_.clear();
    fieldPath_.clear();
  }

  void ApplyLayers() {
    for (int i = 0; i < Layers::kCount; ++i) {
      // Only names that differ are written. This runs after the objects and references have been
      // accepted, so a file rejected by those passes never gets here.
      if (world_.layers().NameOf(i) != layerNames_[i]) world_.layers().SetName(i, layerNames_[i]);
    }
  }

  // Inactive, the built objects' components are skipped when the construction ends.
  void DeactivateBuilt() {
    for (const auto& root : roots_) {
      if (root) root->SetActive(false);
    }
  }

  // Last built first, so the objects that were there before keep their places in the world.
  void DestroyBuilt() {
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) world_.DestroyImmediate(it->get());
    roots_.clear();
  }

  const std::vector<Ref<Object>>& roots() const { return roots_; }

 private:
  struct Location {
    std::string object;
    std::string component;
    std::vector<std::string> path;
  };
  struct PendingRef {
    Location where;
    // A string or null; ResolveObject lets nothing else through.
    json ref;
    std::function<void(Object*)> assign;
  };

  // Also the check that the value is a JSON object at all, so callers can look up keys after it.
  // An unknown key is an error rather than ignored, and the message lists the allowed ones.
  void CheckKeys(const json& j, Keys allowed, std::string_view what) {
    if (!j.is_object()) Fail("expected " + std::string(what) + " as a JSON object");
    for (const auto& [key, value] : j.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
      FieldScope scope(*this, key);
      Fail("unknown key (" + std::string(what) + " has: " + JoinKeys(allowed) + ")");
    }
  }

  int LayerIndex(const std::string& key) {
    int index = -1;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    // The whole key has to be a number: "8x" stops before its end, an empty key does not parse,
    // and "-1" parses but is out of range. "08" does pass as 8, so two keys can reach the same
    // layer; NameLayer then compares their names.
    if (error != std::errc() || end != key.data() + key.size() || index < 0 ||
        index >= Layers::kCount) {
      Fail("a layer index is a number from 0 to 31");
    }
    return index;
  }

  // Keeps one name per layer and one layer per name, which makes the lookup in ReadLayer
  // unambiguous. If layer 8 is "Player", then 8 as "Player" again is accepted, while 8 as "Enemy"
  // or 9 as "Player" fails.
  void NameLayer(int index, const std::string& name) {
    if (!layerNames_[index].empty() && layerNames_[index] != name) {
      Fail("layer " + std::to_string(index) + " is already named '" + layerNames_[index] + "'");
    }
    for (int i = 0; i < Layers::kCount; ++i) {
      if (i != index && layerNames_[i] == name) {
        Fail("the name '" + name + "' is already layer " + std::to_string(i));
      }
    }
    layerNames_[index] = name;
  }

  // A missing key gives the fallback; a key with a value of another type, null included, is an
  // error.
  std::string ReadString(const json& j, const char* key, const std::string& fallback) {
    if (!j.contains(key)) return fallback;
    FieldScope scope(*this, key);
    if (!j[key].is_string()) Fail("expected a string");
    return j[key].get<std::string>();
  }

  // Objects with an id are named by it in errors; others by their path of names.
  void EnterObject(const json& j, const std::string& parentLabel, std::string& id,
                   std::string& name) {
    component_.clear();
    // A provisional label, so that an error in reading the id or name already has a place to
    // report.
    object_ = parentLabel.empty() ? "(an object)" : parentLabel + "/(an object)";
    if (!j.is_object()) Fail("an object is a JSON object");
    id = ReadString(j, "id", "");
    name = ReadString(j, "name", id.empty() ? "Object" : id);
    // An id stands alone, as in "pivot"; without one, the name "Arm" under "player" becomes
    // "player/Arm".
    object_ = !id.empty() ? id : parentLabel.empty() ? name : parentLabel + "/" + name;
    CheckKeys(j, kObjectKeys, "an object");
    // Tests for the key, not for an empty id, so that "id": "" is refused instead of passing as an
    // object without an id.
    if (j.contains("id")) {
      FieldScope scope(*this, "id");
      if (id.empty()) Fail("an id is a non-empty string");
      // Target would take such a reference for a template name, so an object with this id could
      // never be found.
      if (id.starts_with(kTemplatePrefix)) Fail("ids starting with \"template:\" are reserved");
      if (ids_.count(id)) Fail("the id '" + id + "' is used twice in this file");
    }
  }

  void BuildObject(const json& j, Object* parent, const std::string& parentLabel, int depth) {
    std::string id, name;
    EnterObject(j, parentLabel, id, name);
    // Checked before this level creates its object, which bounds the recursion through "children".
    if (depth > kMaxObjectDepth) {
      Fail(fmt::format("objects nest deeper than {} levels; nothing of this file is built",
                       kMaxObjectDepth));
    }
    // Kept because each child overwrites object_; it is also the parent label for the children.
    const std::string label = object_;
    // Only the root is made as a template; its descendants are ordinary objects under it.
    Object* o = mode_ == Mode::Template && !parent ? world_.CreateTemplate(name)
                                                   : world_.CreateObject(name, parent);
    // Recorded as soon as it exists, so that DestroyBuilt finds it if anything below throws.
    if (!parent) roots_.emplace_back(o);
    // Registered before the children are built, so a child that repeats its parent's id is caught
    // as a duplicate.
    if (!id.empty()) ids_[id] = o;
    o->SetTag(ReadString(j, "tag", o->tag()));
    if (j.contains("layer")) o->SetLayer(ReadLayer(j["layer"]));
    ReadPose(j, *o);
    const bool active = ReadActive(j);
    ForEachIn(j, "components", [&](const json& c, size_t i) { AddComponent(c, i, *o); });
    ForEachIn(j, "children", [&](const json& c, size_t) { BuildObject(c, o, label, depth + 1); });
    object_ = label;
    // The flag was read and checked above, but takes effect only once the components and children
    // are in place.
    o->SetActive(active);
  }

  // A missing key counts as an empty list. The key is in the field path only for the "expected a
  // list" error; errors inside an entry are placed by the callback.
  template <class Fn>
  void ForEachIn(const json& j, const char* key, Fn&& fn) {
    if (!j.contains(key)) return;
    if (!j[key].is_array()) {
      FieldScope scope(*this, key);
      Fail("expected a list");
    }
    for (size_t i = 0; i < j[key].size(); ++i) fn(j[key][i], i);
  }

  int ReadLayer(const json& layer) {
    FieldScope scope(*this, "layer");
    if (layer.is_number_integer()) {
      // Read as 64 bits so that the range check sees the full number: 4294967304 would become 8 if
      // narrowed to 32 bits first.
      const auto index = layer.get<int64_t>();
      if (index < 0 || index >= Layers::kCount) Fail("a layer index is a number from 0 to 31");
      return static_cast<int>(index);
    }
    if (!layer.is_string()) Fail("expected a layer name or index");
    const std::string name = layer.get<std::string>();
    for (int i = 0; i < Layers::kCount; ++i) {
      // Unnamed layers hold an empty string, so without the first test an empty name would match
      // the first of them. The names searched include those from this file's "layers", which the
      // world does not have yet.
      if (!name.empty() && layerNames_[i] == name) return i;
    }
    Fail("unknown layer '" + name + "'");
  }

  bool ReadActive(const json& j) {
    if (!j.contains("active")) return true;
    FieldScope scope(*this, "active");
    bool active = true;
    FieldCodec<bool>::Load(j["active"], active, *this);
    return active;
  }

  // Keys that are missing leave the defaults: the origin, no rotation and a scale of 1. All three
  // values are set either way.
  void ReadPose(const json& j, Object& o) {
    Transform& t = o.transform();
    Vec3 position{0, 0, 0}, scale{1, 1, 1};
    Quat rotation = kIdentity;
    ReadField(j, "position", position);
    ReadField(j, "rotation", rotation);
    ReadField(j, "scale", scale);
    t.SetLocalPosition(position);
    t.SetLocalRotation(rotation);
    t.SetLocalScale(scale);
  }

  template <class T>
  void ReadField(const json& j, const char* key, T& out) {
    if (!j.contains(key)) return;
    FieldScope scope(*this, key);
    FieldCodec<T>::Load(j[key], out, *this);
  }

  void AddComponent(const json& j, size_t index, Object& o) {
    // The type is checked before CheckKeys because errors name the component by it; until it is
    // known, the index in the list marks the place.
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      FieldScope scope(*this, "components" + IndexPart(index));
      Fail("a component is an object with a \"type\" name");
    }
    component_ = j["type"].get<std::string>();
    CheckKeys(j, kComponentKeys, "a component");
    const ComponentType* type = Registry::Global().Find(component_);
    if (!type) Fail("unknown component type");
    if (!type->create) Fail("this component type cannot be created from scene data");
    // The object takes the component before its fields are read, so a bad field leaves it attached
    // to an object that DestroyBuilt can reach.
    Component* c = o.AdoptComponent(type->create(), type->tickMask, type->order);
    bool enabled = true;
    ReadField(j, "enabled", enabled);
    c->SetEnabled(enabled);
    if (j.contains("fields")) LoadFields(j["fields"], *type, *c);
    // Later errors in this object, such as a "children" that is not a list, should not name the
    // last component.
    component_.clear();
  }

  void LoadFields(const json& fields, const ComponentType& type, Component& c) {
    if (!fields.is_object()) {
      FieldScope scope(*this, "fields");
      Fail("expected an object of field values");
    }
    for (const auto& [key, value] : fields.items()) {
      FieldScope scope(*this, key);
      const FieldInfo* field = type.FindField(key);
      if (!field) Fail("unknown field (" + type.name + " has: " + FieldNames(type) + ")");
      // A JSON exception is turned into the loader's own error here, which adds the place;
      // SceneManager catches only SceneError.
      try {
        field->load(value, c, *this);
      } catch (const json::exception& e) {
        Fail(e.what());  // a codec that read the JSON without checking it first
      }
    }
  }

  // "template:Coin" is looked up as "Coin" among the registered templates; any other text has to
  // be an id from this file. Null is a valid target and clears the reference.
  Object* Target(const json& ref) {
    if (ref.is_null()) return nullptr;
    const std::string text = ref.get<std::string>();
    if (text.starts_with(kTemplatePrefix)) {
      const std::string name = text.substr(kTemplatePrefix.size());
      Object* t = assets_.FindTemplate(name);
      if (!t) Fail("no template named '" + name + "' (list its file under \"templates\")");
      return t;
    }
    auto it = ids_.find(text);
    if (it == ids_.end()) Fail("no object with id '" + text + "' in this file");
    return it->second;
  }

  World& world_;
  AssetRegistry& assets_;
  std::string file_;
  Mode mode_;
  // The place being read now. Where() reports it, and each pending reference saves a copy.
  std::string object_, component_;
  std::unordered_map<std::string, Object*> ids_;
  std::vector<PendingRef> pending_;
  std::vector<Ref<Object>> roots_;
  std::array<std::string, Layers::kCount> layerNames_;
};

}  // namespace

json ReadSceneFile(Context& context, std::string_view path) {
  const std::string name(path);
  const auto file = AssetRegistry::Of(context).Resolve(path, name);
  json data;
  std::string error;
  // Resolved by path, but reported under the path the caller gave.
  if (!ReadJsonFile(file, data, error)) throw SceneError(name + ": " + error);
  return data;
}

LoadedScene LoadScene(Context& context, std::string_view path) {
  const json scene = ReadSceneFile(context, path);
  return LoadScene(context, scene, path);
}

LoadedScene LoadScene(Context& context, const json& scene, std::string_view fileName,
                      const std::function<void()>& beforeHooks) {
  ContextScope current(context);
  AssetRegistry& assets = AssetRegistry::Of(context);
  Builder builder(context, fileName, Mode::Scene);
  LoadedScene loaded{builder.SceneName(scene), std::string(fileName), {}};
  // Taken before LoadTemplates, so that rolling back to it covers the templates this load brings
  // in.
  const size_t templateMark = assets.TemplateMark();
  try {
    builder.ReadLayers(scene);
    builder.LoadTemplates(scene);
    // Lives only inside the outer try. On success the creation hooks run when it ends, after
    // beforeHooks; on failure it has ended before the outer catch runs.
    World::Construction construction(context.world());
    try {
      builder.BuildRoots(scene);
      builder.ResolveReferences();
      builder.ApplyLayers();
      if (beforeHooks) beforeHooks();
    } catch (...) {
      // Has to happen while the construction is still open: its end then skips these components,
      // and only afterwards does the outer catch destroy the objects.
      builder.DeactivateBuilt();
      throw;
    }
  } catch (...) {
    builder.DestroyBuilt();
    assets.RollBackTemplates(templateMark);
    throw;
  }
  loaded.roots = builder.roots();
  return loaded;
}

// Opens no World::Construction itself and returns a plain pointer to the root; registering it is
// left to the caller.
Object* BuildTemplate(Context& context, const json& file, std::string_view fileName) {
  ContextScope current(context);
  Builder builder(context, fileName, Mode::Template);
  builder.SceneName(file);
  try {
    builder.ReadLayers(file);
    builder.LoadTemplates(file);
    builder.BuildRoots(file);
    builder.ResolveReferences();
    builder.ApplyLayers();
  } catch (...) {
    builder.DestroyBuilt();
    throw;
  }
  // BuildRoots insists on exactly one root for a template, so front() exists here.
  return builder.roots().front().get();
}

}  // namespace engine
