// The designers' small scene utilities: destruction, activation events, followers, ground
// fixing, screen placement, readiness checks and the one-time thank-you.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavSettings.h"
#include "engine/nav/Navigation.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "frame/AgentPos.h"
#include "frame/Agradecer.h"
#include "frame/BotonClick.h"
#include "frame/CheckReady.h"
#include "frame/ConvertPointToWold.h"
#include "frame/EnableDisable.h"
#include "frame/Eventos.h"
#include "frame/FixGround.h"
#include "app/GameTypes.h"
#include "frame/Location.h"
#include "frame/LookAt.h"
#include "frame/ManageGame.h"
#include "frame/Movement.h"
#include "frame/PocisionarXYZ.h"
#include "frame/RigibodyMoveRotate.h"
#include "frame/RotationLock.h"
#include "frame/SaveLoad.h"
#include "frame/SimulateCam.h"
#include "frame/destroy.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VecExpect.h"

namespace cumbre {
namespace {

using engine::Object;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

// Used both as the frame time and as the fixed step, so one Step runs one fixed step.
constexpr float kDt = 0.02f;

using testsupport::ExpectNear;

using testsupport::TempFolder;

class SceneUtilitiesTest : public ::testing::Test {
 protected:
  // The scene loading tests name components by type, which needs the game's types registered
  // first.
  SceneUtilitiesTest() {
    RegisterGameTypes();
    ctx.clock().SetFixedDeltaTime(kDt);
  }

  engine::World& world() { return ctx.world(); }
  // The position is in world space even under a parent: a child placed at -3.5 beneath an object
  // at -4 sits at -3.5, half a unit above it.
  Object* Place(const std::string& name, Vec3 position, Object* parent = nullptr) {
    Object* o = world().CreateObject(name, parent);
    o->transform().SetPosition(position);
    return o;
  }
  // Adds a component whose fields `setup` fills before any hook sees it, as a scene load does.
  template <class T, class Setup>
  T* Add(Object* o, Setup setup) {
    // The guard ends when this function returns, so the hooks have run by the time the caller goes
    // on. The activation test relies on this when it counts one event straight after Add.
    engine::World::Construction construction(world());
    T* c = o->AddComponent<T>();
    setup(*c);
    return c;
  }
  // A sequence of one immediate step that counts its runs.
  Eventos* Counter(const std::string& name, int& runs) {
    // The counter is captured by reference, so it must outlive the sequence or at least its last
    // run.
    return Add<Eventos>(world().CreateObject(name), [&](Eventos& e) {
      e.eventos.emplace_back();
      e.eventos[0].evento.AddListener([&runs] { ++runs; });
    });
  }
  // A game manager that never ran its start-up, standing in for a scene's own.
  ManageGame* Game(bool online, int players) {
    // Holder and characters are templates, so their start-up hooks stay out of the way and the
    // manager is registered by hand below. A later call replaces the registered manager, which
    // lets a test go through several set-ups.
    Object* holder = world().CreateTemplate("Game");
    auto* game = holder->AddComponent<ManageGame>();
    game->IsMultiplayer = online;
    for (int i = 0; i < players; ++i) {
      Object* character = world().CreateTemplate("Character" + std::to_string(i));
      game->jugadores.emplace_back(character->AddComponent<engine::net::NetworkView>());
    }
    ManageGame::mg.get() = Ref<ManageGame>(game);
    return game;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) ctx.Step(kDt);
  }

  engine::Context ctx;
  engine::ContextScope scope{ctx};
};

// ---- destroy ----

TEST_F(SceneUtilitiesTest, DestroyWithoutAWaitDestroysDuringTheCall) {
  Ref<Object> a = Place("a", {});
  Ref<Object> b = Place("b", {});
  Ref<Object> child = Place("child", {}, b.get());
  // The list mixes an empty entry with both a child and its parent. The call has to get past the
  // empty one and must not destroy the child twice. All three objects are gone when Ejecutar
  // returns, before any frame has run.
  auto* d = Add<destroy>(Place("host", {}), [&](destroy& c) {
    c.objToDestroy = {Ref<engine::Transform>(a->transform()), Ref<engine::Transform>(),
                      Ref<engine::Transform>(child->transform()),
                      Ref<engine::Transform>(b->transform())};
  });
  d->Ejecutar();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_FALSE(child);  // gone with its parent before its own entry came up
  // One more frame has to run with nothing left that still touches the destroyed objects.
  Step();
}

// The component sits on a child of the first listed object, so destroying that object on the spot
// would remove the component in the middle of its own call. That entry is put off to the end of
// the frame, while the unrelated one goes at once.
TEST_F(SceneUtilitiesTest, DestroyListingItsOwnObjectLetsTheCallFinish) {
  Ref<Object> other = Place("other", {});
  Object* host = Place("host", {});
  Ref<Object> hostRef(host);
  Ref<Object> inner = Place("inner", {}, host);
  auto* d = Add<destroy>(inner.get(), [&](destroy& c) {
    c.objToDestroy = {Ref<engine::Transform>(host->transform()),
                      Ref<engine::Transform>(other->transform())};
  });
  d->Ejecutar();
  EXPECT_FALSE(other);   // the others go at once
  EXPECT_TRUE(hostRef);  // the caller's own hierarchy goes at the end of the frame
  Step();
  EXPECT_FALSE(hostRef);
  EXPECT_FALSE(inner);
}

// The wait is counted in frame time: four frames make 0.08 s, just short of 0.09, and the fifth
// brings it to 0.10. The host is in its own list, so this also covers a component that removes
// itself after waiting.
TEST_F(SceneUtilitiesTest, DestroyWithAWaitDestroysOnceItHasPassed) {
  Ref<Object> target = Place("target", {});
  Ref<Object> host = Place("host", {});
  auto* d = Add<destroy>(host.get(), [&](destroy& c) {
    c.timeToWait = 0.09f;
    c.objToDestroy = {Ref<engine::Transform>(target->transform()),
                      Ref<engine::Transform>(host->transform())};
  });
  Step();
  d->Ejecutar();
  Step(4);  // 0.08 s of the 0.09
  EXPECT_TRUE(target);
  Step(1);
  EXPECT_FALSE(target);
  EXPECT_FALSE(host);  // its own object too, at the end of that frame
}

// The wait belongs to the host and ends when the host is deactivated. Ten frames make 0.2 s, four
// times the wait, so a countdown still running would have fired.
TEST_F(SceneUtilitiesTest, DeactivatingTheHostCancelsAWaitingDestroy) {
  Ref<Object> target = Place("target", {});
  Object* host = Place("host", {});
  auto* d = Add<destroy>(host, [&](destroy& c) {
    c.timeToWait = 0.05f;
    c.objToDestroy = {Ref<engine::Transform>(target->transform())};
  });
  d->Ejecutar();
  host->SetActive(false);
  Step(10);
  EXPECT_TRUE(target);
}

// ---- activation events and followers ----

TEST_F(SceneUtilitiesTest, EnableDisableFiresOnEverySwitch) {
  // The listeners are attached during setup, so the first activation is already counted when Add
  // returns. Toggling the object adds one event of each kind, and disabling only the component
  // adds another Disable, which makes two of each.
  int enabled = 0, disabled = 0;
  Object* o = Place("o", {});
  auto* c = Add<EnableDisable>(o, [&](EnableDisable& e) {
    e.Enable.AddListener([&] { ++enabled; });
    e.Disable.AddListener([&] { ++disabled; });
  });
  EXPECT_EQ(enabled, 1);
  o->SetActive(false);
  o->SetActive(true);
  c->SetEnabled(false);
  EXPECT_EQ(enabled, 2);
  EXPECT_EQ(disabled, 2);
}

// The component turns the object it refers to, not the one it sits on. While it is disabled the
// target moves and the old heading has to stay. Enabling it again catches up within one frame.
TEST_F(SceneUtilitiesTest, LookAtTurnsOnlyWhileActive) {
  Object* target = Place("target", {5, 0, 0});
  Object* obj = Place("obj", {});
  auto* look = Add<LookAt>(Place("looker", {}), [&](LookAt& l) {
    l.obj = obj->transform();
    l.target = target->transform();
  });
  Step();
  ExpectNear(obj->transform().forward(), {1, 0, 0});
  look->SetEnabled(false);
  target->transform().SetPosition({0, 0, -5});
  Step();
  ExpectNear(obj->transform().forward(), {1, 0, 0});
  look->SetEnabled(true);
  Step();
  ExpectNear(obj->transform().forward(), {0, 0, -1});
}

// The follower hangs under a rotated, unevenly scaled parent, so writing its world position goes
// through a conversion that can round. With no axis flagged it must not be written at all, which
// is why that case compares local positions exactly.
TEST_F(SceneUtilitiesTest, PocisionarXYZTakesTheTargetsCoordinateOnFlaggedAxesOnly) {
  Object* parent = Place("parent", {1, 2, 3});
  parent->transform().SetEulerAngles({10, 33, 5});
  parent->transform().SetLocalScale({1.7f, 0.3f, 2.1f});
  Object* follower = Place("follower", {0.3f, 0.7f, 0.9f}, parent);
  Object* target = Place("target", {10, 20, 30});
  struct Case {
    bool x, y, z;
  };
  for (Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, true},
                 Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.x << c.y << c.z);
    const Vec3 start = follower->transform().position();
    const Vec3 localStart = follower->transform().localPosition();
    auto* p = Add<PocisionarXYZ>(Place("p", {}), [&](PocisionarXYZ& f) {
      f.target = target;
      f.thisObj = follower;
      f.x = c.x;
      f.y = c.y;
      f.z = c.z;
    });
    // Several frames, because the follower is placed again each time and its unflagged coordinates
    // must not drift.
    Step(3);
    if (!c.x && !c.y && !c.z) {
      EXPECT_EQ(follower->transform().localPosition(), localStart);  // not even rounded
    }
    ExpectNear(follower->transform().position(),
               {c.x ? 10 : start.x, c.y ? 20 : start.y, c.z ? 30 : start.z}, 1e-3f);
    // The old component has to go before the next case, or it would keep pulling the follower
    // along its own axes.
    world().DestroyImmediate(&p->object());
    follower->transform().SetPosition({0.3f, 0.7f, 0.9f});
  }
}

// With no target set, the character is looked up through the game manager on each frame until one
// is found, so a manager or character that appears late is still picked up. The target is then
// stored and used directly.
TEST_F(SceneUtilitiesTest, PocisionarXYZFallsBackToTheLocalCharacter) {
  Object* follower = Place("follower", {1, 1, 1});
  auto* p = Add<PocisionarXYZ>(Place("p", {}), [&](PocisionarXYZ& f) {
    f.thisObj = follower;
    f.x = f.y = f.z = true;
  });
  Step();  // no game manager: nothing to follow
  ExpectNear(follower->transform().position(), {1, 1, 1});
  ManageGame* game = Game(false, 0);
  Step();  // a game manager without a character: still nothing
  ExpectNear(follower->transform().position(), {1, 1, 1});
  Object* character = Place("character", {4, 5, 6});
  game->jugador = character;
  Step();
  ExpectNear(follower->transform().position(), {4, 5, 6});
  EXPECT_EQ(p->target.get(), character);  // kept from now on
}

// The object goes to the target's position raised by 0.5 in world height, here from 1 to 1.5. Its
// local rotation is reset, so it keeps the parent's quarter turn and takes nothing from the
// rotation of the target.
TEST_F(SceneUtilitiesTest, RotationLockSitsHalfAUnitAboveWithNoLocalRotation) {
  Object* parent = Place("parent", {0, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  Object* obj = Place("obj", {}, parent);
  obj->transform().SetLocalEulerAngles({20, 30, 40});
  Object* target = Place("target", {3, 1, -2});
  target->transform().SetEulerAngles({0, 45, 70});
  Add<RotationLock>(Place("lock", {}), [&](RotationLock& r) {
    r.obj = obj->transform();
    r.target = target->transform();
  });
  Step();
  ExpectNear(obj->transform().position(), {3, 1.5f, -2});
  EXPECT_EQ(obj->transform().localRotation(), engine::kIdentity);
}

// Position and rotation are copied independently. The target's yaw of 90 turns forward from +z to
// +x, which makes a copied rotation easy to tell from an untouched one.
TEST_F(SceneUtilitiesTest, SimulateCamCopiesPositionAndRotationOnRequest) {
  Object* target = Place("target", {3, 4, 5});
  target->transform().SetEulerAngles({0, 90, 0});
  struct Case {
    bool usePos, useRot;
  };
  for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << c.usePos << c.useRot);
    Object* cam = Place("cam", {-1, -1, -1});
    Add<SimulateCam>(cam, [&](SimulateCam& s) {
      s.target = target->transform();
      s.usePos = c.usePos;
      s.useRot = c.useRot;
    });
    Step();
    ExpectNear(cam->transform().position(), c.usePos ? Vec3(3, 4, 5) : Vec3(-1, -1, -1));
    ExpectNear(cam->transform().forward(), c.useRot ? Vec3(1, 0, 0) : Vec3(0, 0, 1));
    world().DestroyImmediate(cam);
  }
}

// Ten frames make 0.2 s, so (0, 2, 5) adds (0, 0.4, 1) and the object ends at (1, 0.4, 1). The
// parent is turned by 90 degrees to tell the two spaces apart: in local space the 5 would have
// gone along x.
TEST_F(SceneUtilitiesTest, MovementMovesAtItsVelocityInWorldSpace) {
  Object* parent = Place("parent", {});
  parent->transform().SetEulerAngles({0, 90, 0});
  Object* mover = Place("mover", {1, 0, 0}, parent);
  Add<Movement>(mover, [](Movement& m) { m.movementVector = {0, 2, 5}; });
  Step(10);
  ExpectNear(mover->transform().position(), Vec3(1, 0, 0) + Vec3(0, 2, 5) * (10 * kDt));
}

// The share of the gap closed in a step is 15 times the step time: 0.02 s gives 0.3, which is 3 of
// 10 units and 27 of 90 degrees. At 0.1 s it would be 1.5, and the clamp to 1 prevents
// overshooting the target.
TEST_F(SceneUtilitiesTest, RigibodyMoveRotateClosesPartOfTheGapEachStep) {
  engine::PhysicsWorld::Of(ctx).SetGravity({0, 0, 0});
  Object* target = Place("target", {10, 0, 0});
  target->transform().SetEulerAngles({0, 90, 0});
  Object* body = Place("body", {});
  auto* rb = Add<engine::Rigidbody>(body, [](engine::Rigidbody& r) { r.isKinematic = true; });
  body->AddComponent<engine::BoxCollider>();
  Add<RigibodyMoveRotate>(body, [&](RigibodyMoveRotate& m) {
    m.target = target->transform();
    m.rb = rb;
  });
  Step();  // one fixed step of 0.02 s: 30% of the way
  ExpectNear(body->transform().position(), {3, 0, 0});
  EXPECT_NEAR(body->transform().eulerAngles().y, 27, 1e-2f);

  // The fixed step is raised together with the frame time, so the next frame still runs exactly
  // one step.
  ctx.clock().SetFixedDeltaTime(0.1f);  // 150% clamps to the whole way
  ctx.Step(0.1f);
  ExpectNear(body->transform().position(), {10, 0, 0});
  EXPECT_NEAR(body->transform().eulerAngles().y, 90, 1e-2f);
}

// ---- ground ----

TEST_F(SceneUtilitiesTest, FixGroundRisesUntilItsProbeTouchesGround) {
  // The probe is the segment from start down to end, one unit long, and it moves with the object.
  // The object rises until that segment meets solid ground on the layer from above. A start still
  // inside the ground does not stop it, so the object settles only when start has come out on top.
  constexpr int kGround = 8;
  auto box = [&](const char* name, Vec3 position, Vec3 size, int layer, bool trigger) {
    Object* o = Place(name, position);
    o->SetLayer(layer);
    Add<engine::BoxCollider>(o, [&](engine::BoxCollider& b) {
      b.size = size;
      b.isTrigger = trigger;
    });
  };
  box("ground", {0, -1, 0}, {20, 2, 20}, kGround, false);  // top at y = 0
  box("sensor", {0, -3, 0}, {20, 1, 20}, kGround, true);   // triggers are not ground
  // Both extra boxes have their top at -2.5 and lie in the probe's path. If either counted as
  // ground, the rise would stop there, far below the real surface.
  box("decor", {0, -3, 0}, {20, 1, 20}, 9, false);         // nor other layers
  Object* sunk = Place("sunk", {0, -4, 0});
  Object* start = Place("start", {0, -3.5f, 0}, sunk);
  Object* end = Place("end", {0, -4.5f, 0}, sunk);
  Add<FixGround>(sunk, [&](FixGround& f) {
    f.start = start->transform();
    f.end = end->transform();
    f.layerGround = engine::LayerMask::Of(kGround);
    f.speedToUp = 5;
  });
  Step();
  // One frame lifts it by 5 * 0.02 = 0.1, from -4 to -3.9.
  EXPECT_NEAR(sunk->transform().position().y, -4 + 5 * kDt, 1e-4f);
  // The probe's start rises above the ground's top while its end is still below it.
  for (int i = 0; i < 200 && sunk->transform().position().y < 0; ++i) Step();
  const float settled = sunk->transform().position().y;
  EXPECT_GT(start->transform().position().y, 0);
  EXPECT_LT(end->transform().position().y, 0);
  // Further frames must not lift it again: once the probe touches, the height stays exactly the
  // same.
  Step(20);
  EXPECT_FLOAT_EQ(sunk->transform().position().y, settled);
}

// ---- screen placement ----

TEST_F(SceneUtilitiesTest, ConvertPointToWoldPlacesObjectsFromTheScreenWidth) {
  // The size matters for the expected value: the point is derived from the width, and the 4/3
  // below is the ratio of 800 to 600.
  engine::Screen::Of(ctx).SetSize(800, 600);
  Object* cameraObject = Place("camera", {});
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  Object* parent = Place("parent", {0, 0, 1});
  Ref<Object> a = Place("a", {7, 1, 2});
  Ref<Object> b = Place("b", {7, -3, 4});
  // The screen point (800 / -2.5, 0) lies 320 px left of the screen's left edge: 1.8 half
  // widths left of centre. At the near plane (0.3) the half height is 0.3 tan 30° and the half
  // width 4/3 of it.
  const float x = -1.8f * 0.3f * std::tan(glm::radians(30.0f)) * 4 / 3;
  // The computed x is about -0.416, and a multiplier of 2 makes it about -0.831. Only x is
  // replaced: y and z keep their world values, even when the object is also moved under the parent
  // at z = 1. The empty entry between the two objects is skipped.
  struct Case {
    float multiplier;
    bool withParent;
  };
  for (Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(testing::Message() << "multiplier " << c.multiplier);
    a->transform().SetParent(nullptr);
    a->transform().SetPosition({7, 1, 2});
    b->transform().SetPosition({7, -3, 4});
    Object* host = world().CreateObject("host");
    // Placement happens on activation, so the host stays inactive until its fields are filled in.
    host->SetActive(false);
    Add<ConvertPointToWold>(host, [&](ConvertPointToWold& p) {
      p.multiplier = c.multiplier;
      p.objs = {a->transform(), Ref<engine::Transform>(), b->transform()};
      if (c.withParent) p.parent = parent->transform();
      p.camera = camera;
    });
    host->SetActive(true);
    ExpectNear(a->transform().position(), {x * c.multiplier, 1, 2});
    ExpectNear(b->transform().position(), {x * c.multiplier, -3, 4});
    EXPECT_EQ(a->transform().parent(), c.withParent ? &parent->transform() : nullptr);
    world().DestroyImmediate(host);
  }
}

// Dividing the width by 0 would send the objects to infinity. Instead the placement is given up
// with a log entry, and the object keeps its position.
TEST_F(SceneUtilitiesTest, ConvertPointToWoldLeavesObjectsWhenTheDivisorIsZero) {
  Object* cameraObject = Place("camera", {});
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  Object* a = Place("a", {7, 1, 2});
  engine::log::Capture log;
  Object* host = world().CreateObject("host");
  host->SetActive(false);
  auto* p = Add<ConvertPointToWold>(host, [&](ConvertPointToWold& c) {
    c.objs = {a->transform()};
    c.camera = camera;
  });
  // Must come before the activation below, which is when the divisor is used.
  p->SetAmountToDivide(0);
  host->SetActive(true);
  ExpectNear(a->transform().position(), {7, 1, 2});
  EXPECT_TRUE(log.Contains("amount is 0"));
}

// Each setter replaces one Euler angle on every listed object and leaves the other two as that
// object had them, so the objects keep their differences until all three angles have been set.
// Empty entries are skipped.
TEST_F(SceneUtilitiesTest, ConvertPointToWoldSetsOneEulerAngleAndKeepsTheOthers) {
  Object* a = Place("a", {});
  a->transform().SetEulerAngles({10, 20, 30});
  Object* b = Place("b", {});
  b->transform().SetEulerAngles({40, 50, 60});
  auto* p = Add<ConvertPointToWold>(Place("host", {}), [&](ConvertPointToWold& c) {
    c.objs = {a->transform(), Ref<engine::Transform>(), b->transform()};
  });
  p->SetRotationY(90);
  ExpectNear(a->transform().eulerAngles(), {10, 90, 30}, 1e-3f);
  ExpectNear(b->transform().eulerAngles(), {40, 90, 60}, 1e-3f);
  p->SetRotationX(5);
  p->SetRotationZ(15);
  ExpectNear(a->transform().eulerAngles(), {5, 90, 15}, 1e-3f);
  ExpectNear(b->transform().eulerAngles(), {5, 90, 15}, 1e-3f);
}

// ---- navigation ----

TEST_F(SceneUtilitiesTest, AgentPosPinsTheAgentsSimulatedPositionToTheTarget) {
  // The component takes over from the agent: it switches off the agent's own position and rotation
  // updates, puts its simulated position on the target and gives the walker the target's rotation.
  // The walker's own position is left alone, so something else is free to move it.
  TempFolder cache("agentpos");
  engine::Navigation& nav = engine::Navigation::Of(ctx);
  nav.SetCacheFolder(cache.path());
  engine::NavGeometry floor;
  // The box is 0.5 high and centred at -0.25, which puts the walkable surface at y = 0, the height
  // of the targets.
  floor.AddBox(engine::Mat4(1.0f), {0, -0.25f, 0}, {20, 0.5f, 20});
  engine::NavSettings settings;
  settings.cellSize = 0.2f;
  settings.cellHeight = 0.1f;
  settings.tileSize = 64;
  // Asserted rather than expected, because without a mesh the agent has nowhere to stand and the
  // later checks would mean nothing.
  ASSERT_TRUE(nav.Build(floor, settings).ok);

  Object* target = Place("target", {2, 0, 1});
  target->transform().SetEulerAngles({0, 30, 0});
  Object* walker = Place("walker", {});
  auto* agent = walker->AddComponent<engine::NavAgent>();
  Add<AgentPos>(walker, [&](AgentPos& p) {
    p.agent = agent;
    p.target = target->transform();
  });
  Step();
  EXPECT_FALSE(agent->updatePosition);
  EXPECT_FALSE(agent->updateRotation);
  ExpectNear(agent->nextPosition(), {2, 0, 1}, 0.15f);  // on the mesh, a cell above the floor
  ExpectNear(walker->transform().position(), {0, 0, 0}, 0.1f);  // the agent no longer moves it
  ExpectNear(walker->transform().eulerAngles(), {0, 30, 0}, 1e-3f);

  // A second target shows that the agent follows on each frame, not only at the start, while the
  // walker still stays at the origin.
  target->transform().SetPosition({-3, 0, 4});
  target->transform().SetEulerAngles({0, 200, 0});
  Step();
  ExpectNear(agent->nextPosition(), {-3, 0, 4}, 0.15f);
  ExpectNear(walker->transform().position(), {0, 0, 0}, 0.1f);
  ExpectNear(walker->transform().eulerAngles(), {0, 200, 0}, 1e-3f);
}

// ---- buttons ----

TEST_F(SceneUtilitiesTest, BotonClickPressesTheButtonAsAFingerWould) {
  // The click goes through the button, so its interactable flag is respected and a disabled button
  // ignores it. With no button assigned the call does nothing.
  int clicks = 0;
  auto* button = Place("button", {})->AddComponent<engine::Button>();
  button->onClick.AddListener([&] { ++clicks; });
  auto* clicker = Add<BotonClick>(Place("clicker", {}), [&](BotonClick& b) { b.boton = button; });
  clicker->SimulateClick();
  EXPECT_EQ(clicks, 1);
  button->interactable = false;
  clicker->SimulateClick();
  EXPECT_EQ(clicks, 1);
  clicker->boton.reset();
  clicker->SimulateClick();
  EXPECT_EQ(clicks, 1);
}

// ---- readiness ----

TEST_F(SceneUtilitiesTest, CheckReadyNeedsTwoPlayersOnlineOnly) {
  // Offline play is ready with any number of characters, even none. Online play needs at least two
  // entries in the manager's player list. Exactly one of the two sequences runs for each check.
  struct Case {
    bool online;
    int players;
    bool ready;
  };
  const Case cases[] = {{false, 0, true}, {false, 1, true}, {true, 0, false},
                        {true, 1, false}, {true, 2, true},  {true, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "online " << c.online << ", players " << c.players);
    Game(c.online, c.players);
    int ready = 0, notReady = 0;
    Eventos* readySequence = Counter("ready", ready);
    Eventos* notReadySequence = Counter("notReady", notReady);
    auto* check = Add<CheckReady>(Place("check", {}), [&](CheckReady& r) {
      r.Ready = readySequence;
      r.NotReady = notReadySequence;
    });
    check->CheckReadyForPlay();
    EXPECT_EQ(ready, c.ready ? 1 : 0);
    EXPECT_EQ(notReady, c.ready ? 0 : 1);
    // A player's use reaches the same check by message.
    EXPECT_TRUE(check->object().SendMessage("Interactuar"));
    EXPECT_EQ(ready, c.ready ? 2 : 0);
    EXPECT_EQ(notReady, c.ready ? 0 : 2);
    world().DestroyImmediate(&check->object());
    // The sequences hold references to the counters of this round, so they are removed before
    // those variables go out of scope.
    world().DestroyImmediate(&readySequence->object());
    world().DestroyImmediate(&notReadySequence->object());
  }
}

// Without a manager, the run's own multiplayer setting stands in for it. It starts as false, so
// the first check is ready. Once it is true there are no players to count, and the check is not
// ready.
TEST_F(SceneUtilitiesTest, CheckReadyWithoutAGameManagerGoesByTheRunsChoice) {
  int ready = 0, notReady = 0;
  Eventos* readySequence = Counter("ready", ready);
  Eventos* notReadySequence = Counter("notReady", notReady);
  auto* check = Add<CheckReady>(Place("check", {}), [&](CheckReady& r) {
    r.Ready = readySequence;
    r.NotReady = notReadySequence;
  });
  check->CheckReadyForPlay();
  EXPECT_EQ(ready, 1);
  SaveLoad::multijugador = true;
  check->CheckReadyForPlay();
  EXPECT_EQ(notReady, 1);
  check->NotReady.reset();
  check->CheckReadyForPlay();  // nothing wired: nothing runs
  EXPECT_EQ(ready, 1);
}

// ---- the thank-you ----

class AgradecerTest : public SceneUtilitiesTest {
 protected:
  // One run of the program: a client on the saved preferences, a frame with the thank-you.
  int Run(const std::filesystem::path& prefsFile) {
    // Each run gets a client of its own, nested inside the fixture's. Only the preferences file
    // links one run to the next, as with a real restart.
    engine::Context client("run");
    engine::ContextScope clientScope(client);
    client.SetPrefs(std::make_unique<engine::FilePrefs>(prefsFile));
    int plays = 0;
    Eventos* thanks = nullptr;
    {
      // This guard closes before the first frame, so the component already has its sequence when
      // its start-up hook runs.
      engine::World::Construction construction(client.world());
      thanks = client.world().CreateObject("thanks")->AddComponent<Eventos>();
      thanks->eventos.emplace_back();
      thanks->eventos[0].evento.AddListener([&plays] { ++plays; });
      client.world().CreateObject("agradecer")->AddComponent<Agradecer>()->agradecer = thanks;
    }
    client.Step(kDt);
    // A second frame shows that the sequence is not played again within the same run.
    client.Step(kDt);
    return plays;
  }

  TempFolder folder{"agradecer"};
};

TEST_F(AgradecerTest, PlaysOncePerInstallation) {
  const auto file = folder.path() / "prefs.json";
  EXPECT_EQ(Run(file), 1);
  EXPECT_EQ(Run(file), 0);  // the reopened store remembers
  EXPECT_EQ(Run(file), 0);
  engine::FilePrefs prefs(file);
  // The marker left in the store uses the same text as key and value. Changing that key would make
  // the thank-you play again for players who have already seen it.
  EXPECT_EQ(prefs.GetString("agradecer1"), "agradecer1");
}

// Only the presence of the key counts. Zero and an empty string would look unset to a check that
// read the value, so they are tried along with a float.
TEST_F(AgradecerTest, NeverPlaysWhenTheKeyExistsWhateverItsValue) {
  const auto file = folder.path() / "prefs.json";
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    {
      engine::FilePrefs prefs(file);
      // Clears the marker of the previous kind, so that each round tests a single stored type.
      prefs.DeleteAll();
      if (kind == 0) prefs.SetInt("agradecer1", 0);
      if (kind == 1) prefs.SetFloat("agradecer1", 2.5f);
      if (kind == 2) prefs.SetString("agradecer1", "");
      prefs.Save();
    }
    EXPECT_EQ(Run(file), 0);
  }
}

// ---- scene data ----

TEST_F(SceneUtilitiesTest, SceneFilesSetTheUtilitiesFields) {
  // References are written as object ids and resolved to what the field holds: a transform for the
  // probe ends, a component for the sequence. The mask 768 is 256 + 512, that is layers 8 and 9. A
  // null in a list stays as an empty entry, and a field left out keeps its default, as the
  // multiplier does with 1.
  const nlohmann::json scene = R"({
    "objects": [
      {"id": "seq", "name": "Seq", "components": [{"type": "Eventos"}]},
      {"id": "probe", "name": "Probe", "children": [{"id": "low", "name": "Low"}]},
      {"id": "utils", "name": "Utils", "components": [
        {"type": "FixGround", "fields": {"start": "probe", "end": "low", "layerGround": 768,
                                         "speedToUp": 3}},
        {"type": "destroy", "fields": {"timeToWait": 2, "objToDestroy": ["probe", null]}},
        {"type": "CheckReady", "fields": {"Ready": "seq", "NotReady": null}},
        {"type": "Location", "fields": {"idLocation": "Summit"}},
        {"type": "PocisionarXYZ", "fields": {"thisObj": "probe", "x": true, "z": true}},
        {"type": "ConvertPointToWold", "fields": {"amount": -4, "objs": ["low"]}},
        {"type": "Movement", "fields": {"movementVector": [1, 2, 3]}}
      ]}
    ]})"_json;
  const auto loaded = engine::LoadScene(ctx, scene, "utilities.json");
  // Asserted because the next lines index into the roots. They come in file order, and "low" is
  // not among them since it is a child.
  ASSERT_EQ(loaded.roots.size(), 3u);
  Object* utils = loaded.roots[2].get();
  Object* probe = loaded.roots[1].get();
  const auto* ground = utils->GetComponent<FixGround>();
  EXPECT_EQ(ground->start.get(), &probe->transform());
  EXPECT_EQ(ground->layerGround, engine::LayerMask::Of(8) | engine::LayerMask::Of(9));
  EXPECT_FLOAT_EQ(ground->speedToUp, 3);
  const auto* d = utils->GetComponent<destroy>();
  EXPECT_FLOAT_EQ(d->timeToWait, 2);
  ASSERT_EQ(d->objToDestroy.size(), 2u);
  EXPECT_FALSE(d->objToDestroy[1]);
  EXPECT_EQ(utils->GetComponent<CheckReady>()->Ready.get(),
            loaded.roots[0]->GetComponent<Eventos>());
  EXPECT_EQ(utils->GetComponent<Location>()->idLocation, "Summit");
  const auto* follow = utils->GetComponent<PocisionarXYZ>();
  EXPECT_TRUE(follow->x && !follow->y && follow->z);
  EXPECT_FLOAT_EQ(utils->GetComponent<ConvertPointToWold>()->amount, -4);
  EXPECT_FLOAT_EQ(utils->GetComponent<ConvertPointToWold>()->multiplier, 1);
  EXPECT_EQ(utils->GetComponent<Movement>()->movementVector, Vec3(1, 2, 3));
}

// A mask has to be a whole number that fits in 32 bits without a sign. The cases are a layer name,
// a negative number, 4294967296, which is one past the largest, and a fraction. The error has to
// name the field, so a designer can find the entry in the scene file.
TEST_F(SceneUtilitiesTest, ALayerMaskThatIsNotAMaskFailsTheLoadAtItsField) {
  for (const char* bad : {R"("Ground")", "-1", "4294967296", "1.5"}) {
    SCOPED_TRACE(bad);
    // Each bad value is spliced in as raw JSON, which is why the text case carries its own quotes.
    const nlohmann::json scene = nlohmann::json::parse(
        std::string(R"({"objects": [{"id": "g", "name": "G", "components": [)") +
        R"({"type": "FixGround", "fields": {"layerGround": )" + bad + "}}]}]}");
    try {
      engine::LoadScene(ctx, scene, "bad.json");
      // Without this line a load that wrongly succeeded would pass unnoticed, since the check sits
      // in the handler.
      ADD_FAILURE() << "loaded";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("layerGround"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace cumbre
