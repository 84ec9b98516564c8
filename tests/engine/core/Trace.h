#pragma once
// A component that writes every hook it receives into a shared trace, for order tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine::tests {

using TraceLog = std::vector<std::string>;

// Where the probe components of the running test write what they see; none between tests.
inline TraceLog* trace = nullptr;

inline void Note(std::string line) {
  if (trace) trace->push_back(std::move(line));
}

struct Traced : Component {
  TraceLog* log = nullptr;
  std::string label;
  std::function<void(Traced&)> onCreate, onActivate, onTick;

  void Note(const char* hook) {
    if (log) log->push_back(label + "." + hook);
  }
  void OnCreate() override {
    Note("create");
    if (onCreate) onCreate(*this);
  }
  void OnStart() override { Note("start"); }
  void OnActivate() override {
    Note("activate");
    if (onActivate) onActivate(*this);
  }
  void OnDeactivate() override { Note("deactivate"); }
  void Tick() override {
    Note("tick");
    if (onTick) onTick(*this);
  }
  void PhysicsTick() override { Note("physics"); }
  void LateTick() override { Note("late"); }
  void OnDestroy() override { Note("destroy"); }
};

struct EarlyTraced : Traced {
  static constexpr int kExecutionOrder = -100;
};

// Adds a traced component; its hooks run once its fields are set, as for a loaded scene.
inline Traced* AddTraced(Object& o, TraceLog& log, std::string label) {
  World::Construction construction(o.world());
  auto* t = o.AddComponent<Traced>();
  t->log = &log;
  t->label = std::move(label);
  return t;
}

}  // namespace engine::tests
