/*
 * Stores one client's named assets and templates, and loads template files. LoadTemplate answers
 * from templateByFile_ while that file's template is still registered; otherwise it builds the
 * template and registers it through AddTemplate. templates_, templateOrder_ and templateByFile_
 * describe the same templates and must stay in step: RemoveTemplate clears a name from all three,
 * and RollBackTemplates uses the order to undo a failed load.
 */
#include "engine/core/Assets.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneLoader.h"

namespace engine {

namespace {

// Without a `where` the path itself opens the message, as in "a.json: the path ...".
std::string Prefix(std::string_view where, std::string_view path) {
  return std::string(where.empty() ? path : where) + ": ";
}

// Erases the entry of a set when the scope ends, however it ends.
class Entered {
 public:
  Entered(std::set<std::string, std::less<>>& set, std::string key)
      : set_(set), key_(std::move(key)) {
    set_.insert(key_);
  }
  ~Entered() { set_.erase(key_); }
  Entered(const Entered&) = delete;
  Entered& operator=(const Entered&) = delete;

 private:
  std::set<std::string, std::less<>>& set_;
  std::string key_;
};

}  // namespace

AssetRegistry& AssetRegistry::Of(Context& context) {
  if (auto* registry = context.Find<AssetRegistry>()) return *registry;
  return context.Install<AssetRegistry>(context);
}

std::filesystem::path AssetRegistry::Resolve(std::string_view path, std::string_view where) const {
  const std::filesystem::path relative(path);
  if (path.empty()) throw SceneError(Prefix(where, path) + "the path is empty");
  // Both tests are needed on Windows, where "C:a.json" has a root name but no root directory and
  // "/a.json" the reverse.
  if (relative.has_root_name() || relative.has_root_directory()) {
    throw SceneError(Prefix(where, path) + "the path '" + std::string(path) +
                     "' must be relative to the base folder");
  }
  // Normalising moves any climb to the front, so testing the first part is enough: "a/../../b"
  // becomes "../b" and is refused, while "a/../b" becomes "b" and passes.
  const auto normal = relative.lexically_normal();
  if (*normal.begin() == "..") {
    throw SceneError(Prefix(where, path) + "the path '" + std::string(path) +
                     "' leaves the base folder");
  }
  return base_ / normal;
}

// Assets are filed under their type first, which is what makes the cast from void back to T in
// Find valid. The same name may exist once per type.
std::shared_ptr<void> AssetRegistry::FindErased(std::type_index kind, std::string_view name) const {
  auto byKind = assets_.find(kind);
  if (byKind == assets_.end()) return nullptr;
  auto it = byKind->second.find(name);
  return it == byKind->second.end() ? nullptr : it->second;
}

std::vector<std::string> AssetRegistry::NamesOf(std::type_index kind) const {
  std::vector<std::string> names;
  auto byKind = assets_.find(kind);
  if (byKind == assets_.end()) return names;
  for (const auto& [name, asset] : byKind->second) names.push_back(name);
  return names;
}

void AssetRegistry::AddTemplate(Object* root) {
  if (!root || !root->isTemplate() || root->parent()) {
    throw SceneError("only a template root (made with CreateTemplate) can be a template");
  }
  // A name whose Ref has become empty counts as free. Adding the same root again changes nothing,
  // not even its place in the order.
  if (auto it = templates_.find(root->name()); it != templates_.end() && it->second) {
    if (it->second.get() == root) return;
    throw SceneError("a template named '" + root->name() + "' is already registered");
  }
  templates_[root->name()] = Ref<Object>(root);
  // A reused name may still stand at its old place; removing it keeps each name in the order once,
  // at its latest registration.
  std::erase(templateOrder_, root->name());
  templateOrder_.push_back(root->name());
}

Object* AssetRegistry::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

void AssetRegistry::RemoveTemplate(std::string_view name) {
  auto it = templates_.find(name);
  if (it == templates_.end()) return;
  // The pointer is taken before the entry is erased, and the object is destroyed last, when no
  // table names it any more.
  Object* root = it->second.get();
  templates_.erase(it);
  std::erase(templateOrder_, name);
  std::erase_if(templateByFile_, [&](const auto& entry) { return entry.second == name; });
  if (root) context_.world().DestroyImmediate(root);
}

std::vector<std::string> AssetRegistry::TemplateNames() const {
  std::vector<std::string> names;
  for (const auto& [name, root] : templates_) {
    if (root) names.push_back(name);
  }
  return names;
}

// Removes the newest first. The name is copied because RemoveTemplate erases that very string from
// templateOrder_ while still using the view it was given.
void AssetRegistry::RollBackTemplates(size_t mark) {
  while (templateOrder_.size() > mark) RemoveTemplate(std::string(templateOrder_.back()));
}

Object* AssetRegistry::LoadTemplate(std::string_view path, std::string_view where) {
  // Called only for its checks. The key below stays relative to the base folder, and spellings
  // such as "./a.json" and "a.json" share one key.
  Resolve(path, where);
  const std::string key = std::filesystem::path(path).lexically_normal().generic_string();
  if (auto it = templateByFile_.find(key); it != templateByFile_.end()) {
    if (Object* root = FindTemplate(it->second)) return root;
    // The template was removed or destroyed since it was loaded, so the file is forgotten and read
    // again.
    templateByFile_.erase(it);
  }
  // A template is registered only after its build, so the lookup above cannot catch a file that is
  // reached again during its own build; this set does.
  if (loadingFiles_.count(key)) {
    throw SceneError(Prefix(where, path) + "template files include each other ('" + key + "')");
  }
  Entered loading(loadingFiles_, key);
  // Taken before the build, so that templates registered while building this one are rolled back
  // with it.
  const size_t mark = TemplateMark();
  try {
    Object* root = BuildTemplate(context_, ReadSceneFile(context_, key), key);
    if (Object* other = FindTemplate(root->name()); other && other != root) {
      // The new root is not registered yet, so the rollback would not reach it and it is destroyed
      // here.
      context_.world().DestroyImmediate(root);
      throw SceneError(key + ": a template named '" + other->name() + "' is already registered");
    }
    AddTemplate(root);
    templateByFile_[key] = root->name();
    return root;
  } catch (...) {
    RollBackTemplates(mark);
    throw;
  }
}

}  // namespace engine
