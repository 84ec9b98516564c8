#pragma once
// A client's scenes: the build list (index -> scene name -> file), loading by name or index,
// synchronously or in the background with activation held back, and the active scene.
//
// Loading a scene builds it first and unloads the old one (every live object not marked
// persistent) just before the new scene's hooks run, so a scene that fails to load leaves the old
// one standing. A load asked for while a frame runs (from a hook, a button, a routine) happens
// at the end of that frame, so no hook's own object is destroyed under it.
//
// A background load reads and parses the file in the next frame, then reports 0.9 and waits
// until `allowSceneActivation` is true; the old scene stays until then. In the first frame that
// finds it allowed, the scene is built and activated and the operation is done with progress 1.
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/System.h"

namespace engine {

class Context;
class Object;

struct BuildListEntry {
  std::string name;
  std::string file;  // relative to the asset registry's base folder
};

struct ActiveScene {
  std::string name;
  std::string file;
  int buildIndex = -1;  // -1 before the first load
};

class SceneLoadOperation {
 public:
  // 0 when asked, 0.9 once the file is read and the load waits for activation, 1 when done.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // Done without loading; error() says why (file, object, field).
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return entry_.name; }
  int buildIndex() const { return buildIndex_; }

  // While false, the load stops at 0.9 and the old scene stays.
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  BuildListEntry entry_;
  int buildIndex_ = -1;
  std::optional<nlohmann::json> data_;
  float progress_ = 0;
  bool done_ = false;
  std::string error_;
};

class SceneManager : public System {
 public:
  explicit SceneManager(Context& context) : context_(context) {}
  // The client's scene manager, installed on first use.
  static SceneManager& Of(Context& context);

  // Appends a scene and returns its build index. Throws SceneError for an empty or repeated name
  // and for a path that is absolute or leaves the base folder.
  int AddToBuildList(std::string name, std::string file);
  const std::vector<BuildListEntry>& buildList() const { return buildList_; }
  // -1 when the build list has no scene of that name.
  int BuildIndexOf(std::string_view name) const;

  // Loads now (at the end of the frame when a frame is running). False when the scene is not in
  // the build list or failed to load; lastError() then says why and the old scene stays.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  // Never null: an unknown scene gives an operation that is done and failed.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

  const ActiveScene& activeScene() const { return active_; }
  const std::string& lastError() const { return lastError_; }

  // Keeps an object's root (and its hierarchy) across scene loads.
  void MarkPersistent(Object* object);

  // Raised with the scene's name once its objects' creation hooks have run.
  Event<std::string> sceneLoaded;

  void BeginFrame(float dt) override;
  void NetworkSend() override;

 private:
  std::optional<int> Lookup(std::string_view name);
  std::optional<int> Lookup(int buildIndex);
  bool LoadNow(int buildIndex);
  // Builds the parsed scene, unloads the old one and runs the new one's hooks.
  bool Activate(int buildIndex, const nlohmann::json& data);
  bool Fail(std::string error);
  std::shared_ptr<SceneLoadOperation> Queue(std::optional<int> buildIndex);
  void Advance(SceneLoadOperation& op);
  void RunDeferredLoad();

  Context& context_;
  std::vector<BuildListEntry> buildList_;
  ActiveScene active_;
  std::string lastError_;
  std::deque<std::shared_ptr<SceneLoadOperation>> operations_;
  int activating_ = 0;  // depth of Activate calls: a hook of a new scene may ask for another
  std::optional<int> deferredLoad_;
};

}  // namespace engine
