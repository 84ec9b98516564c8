#pragma once
// A client's named assets, which outlive scenes: assets of any kind by name (clips, curves,
// controllers, materials: each library registers its own kinds), templates by the name of their
// root object, and the base folder that every data path (scenes, templates, asset files) is
// relative to.
//
//   auto& assets = AssetRegistry::Of(ctx);
//   assets.Add<AudioClip>("step", clip);
//   std::shared_ptr<AudioClip> found = assets.Find<AudioClip>("step");
//   Object* coin = assets.LoadTemplate("assets/templates/Coin.json");
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Context;
class Object;

class AssetRegistry {
 public:
  explicit AssetRegistry(Context& context) : context_(context) {}
  // The client's registry, installed on first use.
  static AssetRegistry& Of(Context& context);

  // Data paths are relative to this folder (the working folder until set).
  void SetBaseFolder(std::filesystem::path folder) { base_ = std::move(folder); }
  const std::filesystem::path& baseFolder() const { return base_; }
  // The file a data path names. Throws SceneError, prefixed with `where`, for an empty or
  // absolute path and for one that climbs out of the base folder.
  std::filesystem::path Resolve(std::string_view path, std::string_view where) const;

  // Adds or replaces the asset of kind T named `name`.
  template <class T>
  void Add(std::string name, std::shared_ptr<T> asset) {
    assets_[typeid(T)][std::move(name)] = std::move(asset);
  }
  // nullptr when there is none of that kind and name.
  template <class T>
  std::shared_ptr<T> Find(std::string_view name) const {
    return std::static_pointer_cast<T>(FindErased(typeid(T), name));
  }
  template <class T>
  bool Remove(std::string_view name) {
    auto kind = assets_.find(typeid(T));
    if (kind == assets_.end()) return false;
    auto it = kind->second.find(name);
    if (it == kind->second.end()) return false;
    kind->second.erase(it);
    return true;
  }
  // Sorted names of the assets of kind T.
  template <class T>
  std::vector<std::string> Names() const {
    return NamesOf(typeid(T));
  }
  std::shared_ptr<void> FindErased(std::type_index kind, std::string_view name) const;
  std::vector<std::string> NamesOf(std::type_index kind) const;

  // Registers a template root (made with World::CreateTemplate) under its name. Throws SceneError
  // when another template already has that name.
  void AddTemplate(Object* root);
  // nullptr when no template has that name.
  Object* FindTemplate(std::string_view name) const;
  // Unregisters and destroys a template.
  void RemoveTemplate(std::string_view name);
  // Sorted names of the registered templates.
  std::vector<std::string> TemplateNames() const;
  // A failed load takes back the templates it registered: everything registered after the mark
  // is unregistered and destroyed.
  size_t TemplateMark() const { return templateOrder_.size(); }
  void RollBackTemplates(size_t mark);
  // Loads a template file once and registers it; loading the same path again returns the same
  // root. Throws SceneError naming the file, object and field on bad input; `where` prefixes
  // path errors (the file or field that named this one).
  Object* LoadTemplate(std::string_view path, std::string_view where = {});

 private:
  using ByName = std::map<std::string, std::shared_ptr<void>, std::less<>>;

  Context& context_;
  std::filesystem::path base_;
  std::unordered_map<std::type_index, ByName> assets_;
  std::map<std::string, Ref<Object>, std::less<>> templates_;
  std::vector<std::string> templateOrder_;  // names, in the order they were registered
  std::map<std::string, std::string, std::less<>> templateByFile_;  // normalised path -> name
  std::set<std::string, std::less<>> loadingFiles_;  // template files being loaded, for cycles
};

}  // namespace engine
