#pragma once
// A client's world: its objects, the frame loop that calls their hooks in a fixed order, the
// routine scheduler and deferred destruction.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/System.h"

namespace engine {

class Context;

class World {
 public:
  explicit World(Context& context);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Context& context() const { return context_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Layers& layers() { return layers_; }
  const Layers& layers() const { return layers_; }

  // A new live object, active, with only its transform.
  Object* CreateObject(std::string name, Object* parent = nullptr);
  // A new template root: it and everything under it never runs hooks or ticks.
  Object* CreateTemplate(std::string name);

  // While a construction lives, new components wait; when it ends, their creation and
  // activation hooks run, ordered by execution order and then by creation. This is how a loaded
  // scene or a copy gets all its fields set before any hook sees it.
  class Construction {
   public:
    explicit Construction(World& world);
    ~Construction();
    Construction(const Construction&) = delete;
    Construction& operator=(const Construction&) = delete;

   private:
    World& world_;
  };

  // Copies an object and its descendants (their components' scene fields included; references
  // inside the copied hierarchy point to the copies). The copy's hooks run inside the call.
  Object* Instantiate(const Object& original, Object* parent = nullptr);
  Object* Instantiate(const Object& original, Vec3 position, Quat rotation,
                      Object* parent = nullptr);

  // Destroys at the end of the frame, or once `delaySeconds` of game time have passed.
  void Destroy(Object* object, float delaySeconds = 0);
  void Destroy(Component* component);
  // Destroys now, hooks included. Not for use from inside the object's own hooks.
  void DestroyImmediate(Object* object);
  // Keeps a root object (and its hierarchy) when another scene loads.
  void MarkPersistent(Object* object);
  // Destroys every live object that is not persistent: a scene unload.
  void DestroySceneObjects();

  // Active live objects only.
  Object* Find(std::string_view name) const;
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindComponent() const;
  template <class T>
  std::vector<T*> FindComponents() const;
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

  void AddSystem(System* system);
  void RemoveSystem(System* system);

  // Runs one frame of `dt` seconds of real time.
  void Step(float dt);
  // From the frame's start until its network send, the last pass of the frame.
  bool inFrame() const { return inFrame_; }
  // Runs as many frames of `dt` as fit in `seconds` of real time (rounded up).
  void Advance(float seconds, float dt);

 private:
  friend class Object;
  friend class Component;
  bool inFrame_ = false;

  struct TickEntry {
    int order;
    uint64_t serial;
    Component* component;
  };
  struct TickList {
    std::vector<TickEntry> entries;
    std::vector<TickEntry> incoming;  // added while the list was being walked
    bool walking = false;
    bool hasHoles = false;
  };
  struct RoutineEntry {
    Component* owner;
    std::string name;
    Routine::Handle handle;
    bool running = false;
    bool stopped = false;
  };

  Object* NewObject(std::string name, Object* parent, bool isTemplate);
  void OnComponentAdded(Component& component);
  void CreateHooks(Component& component);
  void UpdateLive(Component& component);
  void Activate(Component& component);
  void Deactivate(Component& component);
  void RunPendingCreations();
  void RunPendingStarts();
  template <class Hook>
  void Dispatch(TickList& list, Hook hook);
  static void Insert(TickList& list, Component& component);
  static void Remove(TickList& list, Component& component);
  static void Compact(TickList& list);
  TickList* ListFor(uint8_t tickBit);

  RoutineEntry* StartRoutine(Component& owner, std::string_view name, Routine routine);
  void StopRoutine(RoutineEntry& entry);
  void StopRoutines(Component& owner, std::string_view name, bool all);
  bool IsRoutineRunning(const Component& owner, std::string_view name) const;
  void Resume(RoutineEntry& entry);
  void Arm(RoutineWait& wait) const;
  bool Ready(const RoutineWait& wait, bool physicsPhase) const;
  void ResumeRoutines(bool physicsPhase);
  void CompactRoutines();

  template <class Fn>
  void ForEachSystem(Fn fn);
  void FixedSteps();
  void ProcessDestroyQueue(bool all);
  void DestroyNow(Object& object);
  void EndComponent(Component& component);
  void TearDown(Object& object);
  void EraseObject(Object& object);
  void DestroyComponentNow(Component& component);

  Context& context_;
  Clock clock_;
  Layers layers_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<System*> systems_;
  TickList frameList_, physicsList_, lateList_;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Component>> pendingCreations_;
  int constructionDepth_ = 0;
  uint64_t nextSerial_ = 1;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  bool routinesHaveHoles_ = false;
  struct PendingDestroy {
    Ref<Object> object;
    Ref<Component> component;
    double at;
  };
  std::vector<PendingDestroy> destroyQueue_;
  bool tearingDown_ = false;
};

template <class T>
T* World::FindComponent() const {
  for (const auto& o : objects_) {
    if (o->isTemplate() || !o->activeInHierarchy()) continue;
    if (T* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindComponents() const {
  std::vector<T*> found;
  for (const auto& o : objects_) {
    if (!o->isTemplate() && o->activeInHierarchy()) o->GetComponents(found);
  }
  return found;
}

}  // namespace engine
