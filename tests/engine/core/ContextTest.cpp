/*
 * Checks that singletons, random sequences and the current-context pointer belong to one Context.
 * Hub stores a handle to itself in a ClientStatic when it is created, and the open ContextScope
 * decides whose copy is written or read. Code that touches Hub::instance therefore has to open the
 * right scope first.
 */
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Random.h"

namespace engine {
namespace {

struct Hub : Component {
  static inline ClientStatic<Ref<Hub>> instance;
  int value = 0;
  void OnCreate() override { instance = Ref<Hub>(this); }
};

TEST(ContextTest, TwoClientsKeepTheirSingletonsApart) {
  Context a("a", 1), b("b", 2);
  {
    ContextScope scope(a);
    a.world().CreateObject("Hub")->AddComponent<Hub>()->value = 1;
  }
  {
    ContextScope scope(b);
    b.world().CreateObject("Hub")->AddComponent<Hub>()->value = 2;
  }
  {
    ContextScope scope(a);
    // This stops the test before the next line dereferences an empty handle.
    ASSERT_TRUE(Hub::instance.get());
    EXPECT_EQ(Hub::instance.get()->value, 1);
  }
  {
    ContextScope scope(b);
    EXPECT_EQ(Hub::instance.get()->value, 2);
    EXPECT_EQ(&Context::Current(), &b);
  }
}

TEST(ContextTest, ScopesNestAndRestore) {
  Context a("a"), b("b");
  ContextScope outer(a);
  {
    ContextScope inner(b);
    EXPECT_EQ(&Context::Current(), &b);
  }
  EXPECT_EQ(&Context::Current(), &a);
}

TEST(ContextTest, SeededRandomReplays) {
  // Both contexts take the same seed, 42, so their draws have to agree pairwise in order.
  Context a("a", 42), b("b", 42);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.random().Range(0, 1000), b.random().Range(0, 1000));
}

TEST(ContextTest, SingletonHandleGoesEmptyWithItsScene) {
  Context a("a");
  ContextScope scope(a);
  a.world().CreateObject("Hub")->AddComponent<Hub>();
  a.world().DestroySceneObjects();
  EXPECT_FALSE(Hub::instance.get());
}

}  // namespace
}  // namespace engine
