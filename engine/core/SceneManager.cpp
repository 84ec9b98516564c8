/*
 * Switches scenes by their place in the build list, at once or through a queue of operations. A
 * direct load asked for during a frame or an activation is kept in deferredLoad_ and run later,
 * from NetworkSend or at the end of the outermost Activate. Queued operations advance one step per
 * BeginFrame, front first: read the file, then activate. Both ways end in Activate, and load
 * errors are logged and kept in lastError_.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace engine {

namespace {

// Counts how deep we are in scene activations while it lives.
class Nested {
 public:
  // Tied to scope so that the count also drops on an early return or an exception.
  explicit Nested(int& depth) : depth_(depth) { ++depth_; }
  ~Nested() { --depth_; }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;

 private:
  int& depth_;
};

}  // namespace

SceneManager& SceneManager::Of(Context& context) {
  if (auto* manager = context.Find<SceneManager>()) return *manager;
  return context.Install<SceneManager>(context);
}

int SceneManager::AddToBuildList(std::string name, std::string file) {
  if (name.empty()) throw SceneError("build list: a scene needs a name");
  // Names stay unique, so BuildIndexOf has at most one match.
  if (BuildIndexOf(name) >= 0) {
    throw SceneError("build list: the scene '" + name + "' is listed twice");
  }
  // The result is dropped: the call is made for its check, before the entry is added.
  AssetRegistry::Of(context_).Resolve(file, "build list: scene '" + name + "'");
  buildList_.push_back({std::move(name), std::move(file)});
  return static_cast<int>(buildList_.size()) - 1;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i) {
    if (buildList_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::optional<int> SceneManager::Lookup(std::string_view name) {
  const int index = BuildIndexOf(name);
  if (index >= 0) return index;
  Fail("no scene named '" + std::string(name) + "' in the build list");
  return std::nullopt;
}

std::optional<int> SceneManager::Lookup(int buildIndex) {
  if (buildIndex >= 0 && buildIndex < static_cast<int>(buildList_.size())) return buildIndex;
  Fail("no scene with build index " + std::to_string(buildIndex) + " in the build list");
  return std::nullopt;
}

bool SceneManager::LoadScene(std::string_view name) {
  const auto index = Lookup(name);
  return index && LoadNow(*index);
}

bool SceneManager::LoadScene(int buildIndex) {
  const auto index = Lookup(buildIndex);
  return index && LoadNow(*index);
}

// True can mean that the load was only accepted for later; if it then fails, that shows only in
// the log and lastError_. There is one slot, so asking for 2 and then 5 within a frame loads only
// 5.
bool SceneManager::LoadNow(int buildIndex) {
  if (context_.world().inFrame() || activating_ > 0) {
    deferredLoad_ = buildIndex;
    return true;
  }
  try {
    const nlohmann::json data = ReadSceneFile(context_, buildList_[buildIndex].file);
    return Activate(buildIndex, data);
  } catch (const SceneError& e) {
    return Fail(e.what());
  }
}

bool SceneManager::Activate(int buildIndex, const nlohmann::json& data) {
  // A copy, because code run by the load may add to the build list and move its entries.
  const BuildListEntry entry = buildList_[buildIndex];
  World& world = context_.world();
  // Collected before the new scene is built, so its roots are not among those to destroy.
  std::vector<Ref<Object>> oldRoots;
  for (const auto& o : world.objects()) {
    if (!o->parent() && !o->isTemplate() && !o->persistent()) oldRoots.emplace_back(o.get());
  }
  {
    Nested nested(activating_);
    try {
      engine::LoadScene(context_, data, entry.file, [&] {
        for (const auto& root : oldRoots) {
          // Tested again because an earlier teardown may have removed a later root or marked it
          // persistent.
          if (root && !root->persistent()) world.DestroyImmediate(root.get());
        }
        // Set before the creation hooks run, so they already see the new scene as the active one.
        active_ = {entry.name, entry.file, buildIndex};
      });
    } catch (const SceneError& e) {
      return Fail(e.what());
    }
    lastError_.clear();
    context_.journal().Record("scene loaded", {{"name", entry.name}, {"index", buildIndex}});
    log::Info("scene '{}' loaded", entry.name);
    // Still inside the nested scope, so a listener that calls LoadScene has its load deferred.
    sceneLoaded.Invoke(entry.name);
  }
  // Inside a frame, the request waits for NetworkSend instead.
  if (activating_ == 0 && !context_.world().inFrame()) RunDeferredLoad();
  return true;
}

bool SceneManager::Fail(std::string error) {
  log::Error("{}", error);
  lastError_ = std::move(error);
  return false;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  return Queue(Lookup(name));
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  return Queue(Lookup(buildIndex));
}

// A failed lookup still returns an operation, already done and carrying the error, and never
// queued.
std::shared_ptr<SceneLoadOperation> SceneManager::Queue(std::optional<int> buildIndex) {
  auto op = std::make_shared<SceneLoadOperation>();
  if (!buildIndex) {
    op->error_ = lastError_;
    op->done_ = true;
    return op;
  }
  op->entry_ = buildList_[*buildIndex];
  op->buildIndex_ = *buildIndex;
  operations_.push_back(op);
  return op;
}

void SceneManager::Advance(SceneLoadOperation& op) {
  if (!op.data_) {
    try {
      op.data_ = ReadSceneFile(context_, op.entry_.file);
      op.progress_ = 0.9f;
    } catch (const SceneError& e) {
      Fail(e.what());
      op.error_ = e.what();
      op.done_ = true;
    }
    // Reading ends the step, so activation comes in a later frame at the earliest.
    return;
  }
  // A held operation stays at 0.9 and, being at the front, also holds back those queued behind it.
  if (!op.allowSceneActivation) return;
  if (Activate(op.buildIndex_, *op.data_)) {
    op.progress_ = 1;
  } else {
    op.error_ = lastError_;
  }
  op.data_.reset();
  op.done_ = true;
}

void SceneManager::BeginFrame(float) {
  if (operations_.empty()) return;
  // Copying the shared pointer keeps the operation alive while activation runs other code; Queue
  // only appends, so it stays at the front.
  const auto op = operations_.front();
  Advance(*op);
  if (op->done_) operations_.pop_front();
}

void SceneManager::NetworkSend() {
  RunDeferredLoad();
}

// Needs to run outside a frame and outside an activation: otherwise LoadNow stores the request
// again and the loop does not end.
void SceneManager::RunDeferredLoad() {
  while (deferredLoad_) {
    const int index = *deferredLoad_;
    // Cleared before the load, so that a request made during it is kept for the next turn.
    deferredLoad_.reset();
    LoadNow(index);
  }
}

void SceneManager::MarkPersistent(Object* object) {
  context_.world().MarkPersistent(object);
}

}  // namespace engine
