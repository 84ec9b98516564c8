// Object pools: lookups by pool id and by item kind, the zones' quotas at the first tick, and
// who hears that a player left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "frame/ManageEvent.h"
#include "tests/frame/MapScene.h"
#include "world/ManageObjects.h"

namespace cumbre::test {
namespace {

// Remembers who it was told left.
class LeaveProbe : public PickupObj {
 public:
  void PlayerLeft(const std::string& playerName) override { told.push_back(playerName); }
  std::vector<std::string> told;
};

// Builds pools by hand: Obj makes inactive probes, Pool groups them into a value, and Pools hands
// the groups to a ManageObjects in the world. The hub is created before any of them, so a test can
// raise room events through it.
class ManageObjectsTest : public ::testing::Test {
 protected:
  ManageObjectsTest() : scope_(ctx_) {
    RegisterTypes();
    hub_ = ctx_.world().CreateObject("Hub")->AddComponent<ManageEvent>();
  }
  LeaveProbe* Obj(int idView, int idZone = 0, bool forced = false) {
    engine::Object* o = ctx_.world().CreateObject("Obj" + std::to_string(objects_.size()));
    // Off from the start, so an active object in the quota test can only have been switched on by
    // the pool.
    o->SetActive(false);
    auto* obj = o->AddComponent<LeaveProbe>();
    obj->idView = idView;
    obj->idZone = idZone;
    obj->forceToBeActive = forced;
    objects_.push_back(obj);
    return obj;
  }
  ManageObjects* Pools(std::vector<TypeObjectPool> pools) {
    auto* m = ctx_.world().CreateObject("Pools")->AddComponent<ManageObjects>();
    m->objetos = std::move(pools);
    return m;
  }
  static TypeObjectPool Pool(int idPool, std::vector<engine::Ref<PickupObj>> objs,
                             std::vector<Zones> zonas = {}, int kind = -1) {
    TypeObjectPool p;
    p.idPool = idPool;
    p.objetos = std::move(objs);
    p.zonas = std::move(zonas);
    p.idDataObj = kind;
    return p;
  }

  engine::Context ctx_{"pools", 1};
  // Declared after ctx_ because it is built from it; members are destroyed in reverse, so the
  // scope ends while the context still exists.
  engine::ContextScope scope_;
  ManageEvent* hub_ = nullptr;
  std::vector<LeaveProbe*> objects_;
};

TEST_F(ManageObjectsTest, LookupsByPoolAndByKind) {
  LeaveProbe* a = Obj(1);
  LeaveProbe* b = Obj(2);
  LeaveProbe* c = Obj(3);
  LeaveProbe* d = Obj(3);
  // Pool id 5 appears twice. GetObject must go on past the null slot to find 5/2, and past the
  // first pool 5 to find 5/3.
  ManageObjects* m =
      Pools({Pool(5, {a, nullptr, b}, {}, 7), Pool(5, {c}, {}, 8), Pool(6, {d}, {}, 7)});
  struct Case {
    int pool, view;
    PickupObj* expected;
  };
  const Case byPool[] = {{5, 1, a}, {5, 2, b},       {5, 3, c},
                         {6, 3, d}, {6, 1, nullptr}, {9, 1, nullptr}};
  for (const Case& k : byPool) {
    SCOPED_TRACE(::testing::Message() << k.pool << "/" << k.view);
    EXPECT_EQ(m->GetObject(k.pool, k.view), k.expected);
  }
  // By kind only the first pool of that kind is searched.
  EXPECT_EQ(m->GetObjectByDataBase(7, 2), b);
  // View 3 does exist in pool 6, also of kind 7, but the first pool of that kind ends the search.
  EXPECT_EQ(m->GetObjectByDataBase(7, 3), nullptr);
  EXPECT_EQ(m->GetObjectByDataBase(8, 3), c);
  EXPECT_EQ(m->GetObjectByDataBase(9, 1), nullptr);
}

TEST_F(ManageObjectsTest, ZonesPutTheirQuotaIntoTheWorld) {
  struct Case {
    const char* name;
    bool online;
    int objOnline, objOffline;
    std::vector<bool> active;  // zone-1 objects, a forced one, a zone-2 one
  };
  // The quota for the mode counts unforced zone-1 objects, taken in list order: offline with 3 and
  // 1 switches on one, online with 2 and 0 switches on two. With 9 all three come on, yet the
  // forced and zone-2 objects stay off.
  const Case cases[] = {
      {"offline quota", false, 3, 1, {true, false, false, false, false}},
      {"online quota", true, 2, 0, {true, true, false, false, false}},
      {"quota above the count", true, 9, 0, {true, true, true, false, false}},
      {"quota 0", true, 0, 5, {false, false, false, false, false}},
      {"negative quota", true, -1, 5, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarts the indexes so that objects_[i] lines up with c.active[i]; earlier probes are only
    // forgotten here, not destroyed.
    objects_.clear();
    // A braced list is evaluated left to right, so objects_ fills in the same order as objs.
    std::vector<engine::Ref<PickupObj>> objs{Obj(1, 1), Obj(2, 1), Obj(3, 1), Obj(4, 1, true),
                                             Obj(5, 2)};
    Zones zone;
    zone.idZone = 1;
    zone.ObjOnline = c.objOnline;
    zone.ObjOffline = c.objOffline;
    TypeObjectPool pool = Pool(1, objs, {zone});
    pool.ActivarPorModoDeJuego(c.online);
    for (size_t i = 0; i < objects_.size(); ++i) {
      EXPECT_EQ(objects_[i]->object().activeSelf(), c.active[i]) << i;
    }
  }
}

TEST_F(ManageObjectsTest, OnlyImportantPoolsHearThatAPlayerLeft) {
  LeaveProbe* kept = Obj(1);
  LeaveProbe* other = Obj(2);
  // The null slot checks that passing the news on steps over empty entries.
  TypeObjectPool important = Pool(1, {kept, nullptr});
  important.type = TypeObject::Important;
  // The braces copy the pool, so its type has to be set before this.
  ManageObjects* m = Pools({important, Pool(2, {other})});
  engine::net::Player leaver;
  leaver.nickname = "Ana123";
  hub_->PlayerLeftRoom.Invoke(leaver);
  EXPECT_EQ(kept->told, std::vector<std::string>{"Ana123"});
  EXPECT_TRUE(other->told.empty());
  // An inactive ManageObjects passes nothing on, so the second departure leaves the count at 1.
  m->object().SetActive(false);
  hub_->PlayerLeftRoom.Invoke(leaver);
  EXPECT_EQ(kept->told.size(), 1u);
}

}  // namespace
}  // namespace cumbre::test
