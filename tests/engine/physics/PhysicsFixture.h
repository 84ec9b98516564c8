#pragma once
// A client with a physics world and helpers that place colliders by hand.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::tests {

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  PhysicsTest() : scope_(ctx) {
    RegisterPhysicsTypes();
    ctx.clock().SetFixedDeltaTime(kDt);
  }

  PhysicsWorld& physics() { return PhysicsWorld::Of(ctx); }
  World& world() { return ctx.world(); }

  Object* Place(const std::string& name, Vec3 position, int layer = 0) {
    Object* o = world().CreateObject(name);
    o->transform().SetPosition(position);
    o->SetLayer(layer);
    return o;
  }
  // Adds a component whose fields `setup` fills before any hook sees it, as a scene load does.
  template <class T, class Setup>
  T* Add(Object* o, Setup setup) {
    World::Construction construction(world());
    T* c = o->AddComponent<T>();
    setup(*c);
    return c;
  }
  BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0,
                   bool trigger = false) {
    return Add<BoxCollider>(Place(name, position, layer), [&](BoxCollider& b) {
      b.size = size;
      b.isTrigger = trigger;
    });
  }
  SphereCollider* Sphere(const std::string& name, Vec3 position, float radius, int layer = 0,
                         bool trigger = false) {
    return Add<SphereCollider>(Place(name, position, layer), [&](SphereCollider& s) {
      s.radius = radius;
      s.isTrigger = trigger;
    });
  }
  // One frame of exactly one physics step.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) ctx.Step(kDt);
  }

  Context ctx;

 private:
  ContextScope scope_;
};

}  // namespace engine::tests
