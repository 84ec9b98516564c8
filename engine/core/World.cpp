/*
 * Owns a client's objects, runs their components' hooks and drives the frame. An added component
 * passes through CreateHooks, UpdateLive and Activate, which enters it in the tick lists and
 * queues its OnStart; Dispatch skips it until it has started. Hooks may add or remove things in
 * the middle of a walk, so the lists change through holes, incoming entries and batches moved out
 * first. Step fixes the order of the stages, and Destroy queues work that ProcessDestroyQueue does
 * near the end of the frame. Routines are coroutines resumed from these stages once their armed
 * wait is over.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {

// Lower order goes first and the serial breaks ties. Insert and Remove both search by this rule,
// so a component's order must not change while it is in a list.
bool EntryBefore(int order, uint64_t serial, int otherOrder, uint64_t otherSerial) {
  return order != otherOrder ? order < otherOrder : serial < otherSerial;
}

void RecordComponent(Context& context, std::string_view kind, const Component& c) {
  if (!context.journal().enabled() || c.TypeName().empty()) return;
  context.journal().Record(kind, {{"type", c.TypeName()}, {"object", c.object().name()}});
}

}  // namespace

World::World(Context& context) : context_(context) {}

World::~World() {
  tearingDown_ = true;
  // Each pass looks up the last object afresh, because destroying a tree shrinks and reorders the
  // list.
  while (!objects_.empty()) {
    Object* root = &objects_.back()->root();
    DestroyNow(*root);
  }
  for (auto& entry : routines_) {
    if (entry->handle) entry->handle.destroy();
  }
}

// ---- objects ----

Object* World::NewObject(std::string name, Object* parent, bool isTemplate) {
  auto owned = std::unique_ptr<Object>(new Object(*this, std::move(name)));
  Object* o = owned.get();
  o->slot_ = objects_.size();
  // Being a template passes down from the parent, so components added to a child of a template get
  // no creation hooks either.
  o->isTemplate_ = isTemplate || (parent && parent->isTemplate_);
  objects_.push_back(std::move(owned));
  if (parent) parent->AttachChild(o);
  o->RefreshActive(parent ? parent->activeInHierarchy_ : true);
  o->transform_ = o->AddComponent<Transform>();
  return o;
}

Object* World::CreateObject(std::string name, Object* parent) {
  return NewObject(std::move(name), parent, false);
}

Object* World::CreateTemplate(std::string name) {
  return NewObject(std::move(name), nullptr, true);
}

World::Construction::Construction(World& world) : world_(world) {
  ++world_.constructionDepth_;
}

World::Construction::~Construction() {
  // The depth is already zero when the hooks run, so a component added by one of them gets its own
  // hooks at once. Nested constructions leave the work to the outermost one.
  if (--world_.constructionDepth_ == 0) world_.RunPendingCreations();
}

void World::OnComponentAdded(Component& c) {
  if (c.object().isTemplate_) return;
  if (constructionDepth_ > 0) {
    pendingCreations_.emplace_back(&c);
    return;
  }
  if (c.object().activeInHierarchy_) CreateHooks(c);
}

void World::RunPendingCreations() {
  // Moved out first, so a hook that opens another Construction fills a fresh list and not the one
  // being walked.
  auto ordered = std::move(pendingCreations_);
  pendingCreations_.clear();
  // Components destroyed while the construction lived read as empty and are skipped.
  std::erase_if(ordered, [](const Ref<Component>& c) { return !c; });
  // Stable, so components of equal order keep the order in which they were added. The empty
  // references had to go first because the comparison dereferences both sides.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a->order_ < b->order_; });
  for (const auto& ref : ordered) {
    Component* c = ref.get();
    // Checked again for each component, since an earlier hook may have destroyed it, created it or
    // made its object inactive.
    if (c && !c->created_ && c->object().activeInHierarchy_) CreateHooks(*c);
  }
}

void World::CreateHooks(Component& c) {
  if (c.created_) return;
  // Set before the hook, so a call that comes back here from OnCreate returns at once.
  c.created_ = true;
  RecordComponent(context_, "component created", c);
  Ref<Component> self(&c);
  c.OnCreate();
  // OnCreate may have destroyed its own component, in which case the reference reads empty.
  if (self) UpdateLive(c);
}

void World::UpdateLive(Component& c) {
  const bool wanted = c.created_ && c.enabled_ && c.object().activeInHierarchy_;
  // Hooks run on a change of state alone; setting the same state twice does nothing.
  if (wanted == c.live_) return;
  if (wanted) {
    Activate(c);
  } else {
    Deactivate(c);
  }
}

void World::Activate(Component& c) {
  // Set before OnActivate, so a hook that changes the enabled state is compared with the new
  // state. Deactivate does the same.
  c.live_ = true;
  for (uint8_t bit : {kTickFrame, kTickPhysics, kTickLate}) {
    if (c.tickMask_ & bit) Insert(*ListFor(bit), c);
  }
  // A component switched off and on before it starts can be queued twice; RunPendingStarts skips
  // the second entry because started_ is set by then.
  if (!c.started_) pendingStarts_.emplace_back(&c);
  c.OnActivate();
}

void World::Deactivate(Component& c) {
  c.live_ = false;
  for (uint8_t bit : {kTickFrame, kTickPhysics, kTickLate}) {
    if (c.tickMask_ & bit) Remove(*ListFor(bit), c);
  }
  c.OnDeactivate();
}

World::TickList* World::ListFor(uint8_t bit) {
  switch (bit) {
    case kTickFrame:
      return &frameList_;
    case kTickPhysics:
      return &physicsList_;
    default:
      return &lateList_;
  }
}

void World::Insert(TickList& list, Component& c) {
  const TickEntry entry{c.order_, c.serial_, &c};
  // Inserting now would shift entries under the index that Dispatch is using. Compact merges the
  // newcomers after the walk.
  if (list.walking) {
    list.incoming.push_back(entry);
    return;
  }
  auto at = std::upper_bound(list.entries.begin(), list.entries.end(), entry,
                             [](const TickEntry& a, const TickEntry& b) {
                               return EntryBefore(a.order, a.serial, b.order, b.serial);
                             });
  // With entries (0, 5) and (10, 2) as order and serial, a new (0, 7) goes between them.
  list.entries.insert(at, entry);
}

void World::Remove(TickList& list, Component& c) {
  auto incoming = std::find_if(list.incoming.begin(), list.incoming.end(),
                               [&](const TickEntry& e) { return e.component == &c; });
  // It was added during the current walk and has not been merged, so it can be erased outright.
  if (incoming != list.incoming.end()) {
    list.incoming.erase(incoming);
    return;
  }
  auto at = std::lower_bound(list.entries.begin(), list.entries.end(), c,
                             [](const TickEntry& e, const Component& key) {
                               return EntryBefore(e.order, e.serial, key.order_, key.serial_);
                             });
  if (at == list.entries.end() || at->component != &c) return;
  // Leaves a hole instead of erasing, because erasing would shift the entries that Dispatch is
  // walking by index.
  at->component = nullptr;
  list.hasHoles = true;
}

void World::Compact(TickList& list) {
  if (list.hasHoles) {
    std::erase_if(list.entries, [](const TickEntry& e) { return e.component == nullptr; });
    list.hasHoles = false;
  }
  // Must run with walking false, or Insert would put each entry straight back into incoming.
  auto incoming = std::move(list.incoming);
  list.incoming.clear();
  for (const TickEntry& e : incoming) Insert(list, *e.component);
}

template <class Hook>
void World::Dispatch(TickList& list, Hook hook) {
  Compact(list);
  list.walking = true;
  const size_t count = list.entries.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list.entries[i].component;
    // The pointer is null when an earlier hook in this walk removed the component.
    if (c && c->started_) hook(*c);
  }
  list.walking = false;
  Compact(list);
}

void World::RunPendingStarts() {
  // An OnStart may activate further components; the loop goes on until none are waiting, so they
  // start in the same call.
  while (!pendingStarts_.empty()) {
    auto pending = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (const auto& ref : pending) {
      Component* c = ref.get();
      // A component that is no longer live is dropped here; Activate queues it again when it comes
      // back.
      if (!c || !c->live_ || c->started_) continue;
      c->started_ = true;
      c->OnStart();
    }
  }
}

// ---- copies ----

namespace {

Object* CopyTree(World& world, const Object& original, Object* parent, CloneMap& map) {
  Object* copy = world.CreateObject(original.name(), parent);
  // Records which copy stands for which original, for the field pass that follows.
  map.objects[&original] = copy;
  copy->SetTag(original.tag());
  copy->SetLayer(original.layer());
  Transform& t = copy->transform();
  t.SetLocalPosition(original.transform().localPosition());
  t.SetLocalRotation(original.transform().localRotation());
  t.SetLocalScale(original.transform().localScale());
  for (const auto& c : original.components()) {
    // CreateObject has already made the copy's transform, and its values were set above.
    if (dynamic_cast<const Transform*>(c.get())) continue;
    const ComponentType* type = Registry::Global().Find(TypeOf(*c));
    if (!type || !type->create) {
      log::Error("cannot copy a component of unregistered type on '{}'", original.name());
      continue;
    }
    // The component is still blank here. The Construction held by Instantiate keeps its hooks back
    // until CopyFields has filled it.
    Component* made = copy->AdoptComponent(type->create(), type->tickMask, type->order);
    made->SetEnabled(c->enabled());
  }
  for (Object* child : original.children()) CopyTree(world, *child, copy, map);
  copy->SetActive(original.activeSelf());
  return copy;
}

// Runs once the whole tree exists, so a field that refers to another object of the tree can find
// its copy in the map, even one made later in the walk.
void CopyFields(const Object& original, const CloneMap& map) {
  Object* copy = map.objects.at(&original);
  const auto& sources = original.components();
  const auto& targets = copy->components();
  size_t t = 0;
  for (const auto& src : sources) {
    if (t >= targets.size()) break;
    // Walks both lists in step. If the sources are Transform, A, B and A could not be copied, the
    // targets are Transform, B: A fails to match B and is passed over, then B matches.
    if (TypeOf(*src) != TypeOf(*targets[t])) continue;  // skipped when it could not be copied
    if (const ComponentType* type = Registry::Global().Find(TypeOf(*src))) {
      for (const FieldInfo& field : type->fields) field.clone(*src, *targets[t], map);
    }
    ++t;
  }
  for (Object* child : original.children()) CopyFields(*child, map);
}

}  // namespace

Object* World::Instantiate(const Object& original, Object* parent) {
  Construction construction(*this);
  CloneMap map;
  Object* copy = CopyTree(*this, original, parent, map);
  CopyFields(original, map);
  return copy;
}

Object* World::Instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
  Construction construction(*this);
  CloneMap map;
  Object* copy = CopyTree(*this, original, parent, map);
  // The pose is in world space even under a parent; the scale stays the original's local scale.
  copy->transform().SetPositionAndRotation(position, rotation);
  CopyFields(original, map);
  return copy;
}

// ---- destruction ----

void World::Destroy(Object* object, float delaySeconds) {
  if (!object || !object->alive()) return;
  if (delaySeconds > 0) {
    // Counted in scaled game time: a delay of 2.5 at time 10 falls due at 12.5. The object is not
    // flagged as queued, so a plain Destroy can still take it earlier.
    destroyQueue_.push_back({Ref<Object>(object), {}, clock_.time_ + delaySeconds});
    return;
  }
  if (object->destroyQueued_) return;
  // DestroyNow sets this flag on the whole subtree too, so a hook that calls Destroy without a
  // delay on a dying object adds nothing.
  object->destroyQueued_ = true;
  destroyQueue_.push_back({Ref<Object>(object), {}, 0});
}

void World::Destroy(Component* component) {
  if (!component || !component->alive()) return;
  if (dynamic_cast<Transform*>(component)) {
    log::Error("the transform of '{}' cannot be destroyed alone", component->object().name());
    return;
  }
  destroyQueue_.push_back({{}, Ref<Component>(component), 0});
}

void World::DestroyImmediate(Object* object) {
  if (object && object->alive()) DestroyNow(*object);
}

void World::MarkPersistent(Object* object) {
  if (!object) return;
  // The root carries the mark because DestroySceneObjects looks at roots alone.
  object->root().persistent_ = true;
}

void World::DestroySceneObjects() {
  // Collected as references first: destroying one root reorders objects_, and its hooks may
  // destroy another root on the list.
  std::vector<Ref<Object>> roots;
  for (const auto& o : objects_) {
    if (!o->parent_ && !o->persistent_ && !o->isTemplate_) roots.emplace_back(o.get());
  }
  for (const auto& root : roots) {
    if (root) DestroyNow(*root);
  }
  // Pending destroys of what survived (persistent objects) still happen.
  std::erase_if(destroyQueue_, [](const PendingDestroy& p) { return !p.object && !p.component; });
}

void World::ProcessDestroyQueue(bool all) {
  // Destruction hooks may queue more; those run in the same pass.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    // A copy, because hooks run below may push to the queue and move its storage.
    const PendingDestroy item = destroyQueue_[i];
    if (!all && item.at > clock_.time_ + 1e-9) continue;
    // Real due times are never negative, so -1 marks the item as handled for the sweep below.
    destroyQueue_[i].at = -1;
    if (Object* o = item.object.get()) DestroyNow(*o);
    if (Component* c = item.component.get()) DestroyComponentNow(*c);
  }
  std::erase_if(destroyQueue_,
                [](const PendingDestroy& p) { return p.at < 0 || (!p.object && !p.component); });
}

// A component's last moments: its routines end, then its destruction hook runs (only when its
// creation hook did).
void World::EndComponent(Component& c) {
  StopRoutines(c, {}, true);
  if (!c.created_) return;
  RecordComponent(context_, "component destroyed", c);
  c.OnDestroy();
}

void World::TearDown(Object& object) {
  for (size_t i = 0; i < object.components_.size(); ++i) EndComponent(*object.components_[i]);
  const auto children = object.children_;
  for (Object* child : children) TearDown(*child);
}

// Works in phases over the whole subtree: flag, deactivate, run the destruction hooks, detach,
// then free. The hooks therefore run before this call frees any object of the subtree.
void World::DestroyNow(Object& object) {
  Ref<Object> guard(&object);
  std::vector<Object*> subtree;
  object.Visit(true, [&](const Object& o) {
    subtree.push_back(const_cast<Object*>(&o));
    return true;
  });
  for (Object* o : subtree) o->destroyQueued_ = true;
  object.RefreshActive(false);
  TearDown(object);
  // A hook may have destroyed this object through DestroyImmediate; the pointers in subtree are
  // then stale and must not be used.
  if (!guard) return;
  object.DetachFromParent();
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) EraseObject(**it);
}

void World::EraseObject(Object& object) {
  const size_t slot = object.slot_;
  std::unique_ptr<Object> owned = std::move(objects_[slot]);
  if (slot + 1 != objects_.size()) {
    // Fills the gap with the last object, so removal takes constant time: erasing slot 1 of 4
    // moves the object in slot 3 there. The order of objects_ is therefore not the order of
    // creation.
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->slot_ = slot;
  }
  objects_.pop_back();
  // The object is freed last, when the list and its slot numbers are consistent again.
  owned.reset();
}

void World::DestroyComponentNow(Component& c) {
  Object& owner = c.object();
  // Switching it off first makes a live component leave the tick lists and get OnDeactivate before
  // OnDestroy.
  c.enabled_ = false;
  UpdateLive(c);
  EndComponent(c);
  if (owner.transform_ == &c) return;
  std::erase_if(owner.components_, [&](const auto& p) { return p.get() == &c; });
}

// ---- queries ----

Object* World::Find(std::string_view name) const {
  // When several active objects share a name, the one in the lowest slot wins, and that can change
  // whenever an object is erased.
  for (const auto& o : objects_) {
    if (o->activeInHierarchy_ && o->name_ == name) return o.get();
  }
  return nullptr;
}

Object* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  }
  return nullptr;
}

std::vector<Object*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<Object*> found;
  for (const auto& o : objects_) {
    if (o->activeInHierarchy_ && o->tag_ == tag) found.push_back(o.get());
  }
  return found;
}

void World::AddSystem(System* system) {
  systems_.push_back(system);
}

// A removed system leaves a hole until the stage that walks the list is over.
void World::RemoveSystem(System* system) {
  std::replace(systems_.begin(), systems_.end(), system, static_cast<System*>(nullptr));
}

// Systems installed during a stage (a service reached for the first time from a hook) join
// from the next stage on; the list may grow while it is walked.
template <class Fn>
void World::ForEachSystem(Fn fn) {
  const size_t count = systems_.size();
  for (size_t i = 0; i < count; ++i) {
    if (systems_[i]) fn(*systems_[i]);
  }
  std::erase(systems_, nullptr);
}

// ---- routines ----

World::RoutineEntry* World::StartRoutine(Component& owner, std::string_view name, Routine routine) {
  if (!routine) return nullptr;
  if (!owner.object().activeInHierarchy_) {
    log::Warn("routine '{}' not started: '{}' is inactive", name, owner.object().name());
    return nullptr;
  }
  // The entry takes over the coroutine handle. It lives behind a pointer so that its address holds
  // when the routine itself starts others and the list grows.
  routines_.push_back(
      std::make_unique<RoutineEntry>(RoutineEntry{&owner, std::string(name), routine.release()}));
  RoutineEntry* entry = routines_.back().get();
  // Runs up to the first wait before returning, so the returned entry may already be finished,
  // with an empty handle.
  Resume(*entry);
  return entry;
}

void World::Resume(RoutineEntry& entry) {
  entry.running = true;
  Innermost(entry.handle).resume();
  entry.running = false;
  // A stop asked for while the coroutine was running is carried out here, now that it has
  // suspended.
  if (entry.stopped || entry.handle.done()) {
    entry.handle.destroy();
    entry.handle = {};
    routinesHaveHoles_ = true;
    return;
  }
  Arm(Innermost(entry.handle).promise().wait);
}

void World::Arm(RoutineWait& wait) const {
  // Turns a relative wait into a fixed moment, once: 2 seconds armed at time 5 becomes until = 7.
  // Arming twice would add the clock again.
  if (wait.armed) return;
  wait.armed = true;
  wait.frame = clock_.frameCount_;
  wait.physicsStep = clock_.physicsSteps_;
  if (wait.kind == RoutineWait::Kind::Seconds) wait.until += clock_.time_;
  if (wait.kind == RoutineWait::Kind::RealSeconds) wait.until += clock_.unscaledTime_;
}

bool World::Ready(const RoutineWait& wait, bool physicsPhase) const {
  // Summed frame times can fall just short of the target; the slack saves waiting one more frame
  // for that.
  constexpr double kSlack = 1e-6;
  if (wait.kind == RoutineWait::Kind::PhysicsStep) {
    return physicsPhase && clock_.physicsSteps_ > wait.physicsStep;
  }
  // Other waits last at least until the next frame, so a wait of 0 seconds still skips one.
  if (physicsPhase || clock_.frameCount_ <= wait.frame) return false;
  switch (wait.kind) {
    case RoutineWait::Kind::Seconds:
      return clock_.time_ + kSlack >= wait.until;
    case RoutineWait::Kind::RealSeconds:
      return clock_.unscaledTime_ + kSlack >= wait.until;
    case RoutineWait::Kind::Until:
      return wait.condition && wait.condition();
    default:
      return true;
  }
}

void World::ResumeRoutines(bool physicsPhase) {
  // Routines started during the walk have already run to their first wait, so they are left for a
  // later pass.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineEntry* entry = routines_[i].get();
    if (!entry->handle || entry->stopped) continue;
    if (Ready(Innermost(entry->handle).promise().wait, physicsPhase)) Resume(*entry);
  }
  CompactRoutines();
}

void World::CompactRoutines() {
  if (!routinesHaveHoles_) return;
  std::erase_if(routines_, [](const auto& e) { return !e->handle; });
  routinesHaveHoles_ = false;
}

void World::StopRoutine(RoutineEntry& entry) {
  if (!entry.handle || entry.stopped) return;
  entry.stopped = true;
  routinesHaveHoles_ = true;
  // A coroutine cannot be destroyed while it is executing, as when it stops itself.
  if (entry.running) return;  // it ends when it next suspends
  entry.handle.destroy();
  entry.handle = {};
}

void World::StopRoutines(Component& owner, std::string_view name, bool all) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& entry = *routines_[i];
    if (entry.owner == &owner && (all || entry.name == name)) StopRoutine(entry);
  }
}

bool World::IsRoutineRunning(const Component& owner, std::string_view name) const {
  return std::any_of(routines_.begin(), routines_.end(), [&](const auto& e) {
    return e->owner == &owner && e->handle && !e->stopped && e->name == name;
  });
}

// ---- the frame ----

void World::FixedSteps() {
  const double step = clock_.fixedDeltaTime_;
  // Steps until the fixed time catches up. With a step of 0.02, a fixed time of 0.10 and a time of
  // 0.15, two steps run and the remaining 0.01 carries over.
  while (clock_.fixedTime_ + step <= clock_.time_ + 1e-9) {
    clock_.fixedTime_ += step;
    clock_.inPhysics_ = true;
    Dispatch(physicsList_, [](Component& c) { c.PhysicsTick(); });
    ForEachSystem([&](System& s) { s.PhysicsStep(clock_.fixedDeltaTime_); });
    ForEachSystem([](System& s) { s.AfterPhysicsStep(); });
    clock_.inPhysics_ = false;
    // Counted before the routines resume, so one that armed a physics wait during this step's
    // PhysicsTick goes on at the end of the same step.
    ++clock_.physicsSteps_;
    ResumeRoutines(true);
    RunPendingStarts();
  }
}

void World::Step(float dt) {
  if (dt < 0) dt = 0;
  ++clock_.frameCount_;
  clock_.unscaledDeltaTime_ = dt;
  clock_.unscaledTime_ += dt;
  // Capped before scaling: a dt of 0.5 with a maximum of 0.1 and a time scale of 2 gives 0.2,
  // while the unscaled time advances by the full 0.5.
  clock_.deltaTime_ = std::min(dt, clock_.maximumDeltaTime_) * clock_.timeScale_;
  clock_.time_ += clock_.deltaTime_;
  inFrame_ = true;

  ForEachSystem([&](System& s) { s.BeginFrame(clock_.deltaTime_); });
  RunPendingStarts();
  FixedSteps();
  // Starts whatever was activated since the last round, so it ticks this frame. A component first
  // activated in Tick or later waits for the next frame's starts.
  RunPendingStarts();
  Dispatch(frameList_, [](Component& c) { c.Tick(); });
  ResumeRoutines(false);
  ForEachSystem([&](System& s) { s.Animate(clock_.deltaTime_); });
  Dispatch(lateList_, [](Component& c) { c.LateTick(); });
  ForEachSystem([&](System& s) { s.LateFrame(clock_.deltaTime_); });
  // Objects queued during the frame stay until here, so the stages above can still reach them.
  ProcessDestroyQueue(false);
  // Cleared before NetworkSend, so work done in that last stage counts as outside the frame.
  inFrame_ = false;
  ForEachSystem([](System& s) { s.NetworkSend(); });
}

void World::Advance(float seconds, float dt) {
  if (dt <= 0 || seconds <= 0) return;
  // Rounds up to whole frames: 0.05 seconds at 0.02 takes 3. The small subtraction keeps a
  // quotient such as 50.00001 from costing a 51st frame.
  const auto frames = static_cast<long>(std::ceil(seconds / dt - 1e-4));
  for (long i = 0; i < frames; ++i) Step(dt);
}

}  // namespace engine
