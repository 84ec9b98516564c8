// Climbing online: three clients on the in-process room service in the course fixture. The
// owner's grab, climb, drop and return to movement reach the other clients' copies through the
// character's view; nobody else's calls do, and a malformed one is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkView.h"
#include "player/SetPos.h"
#include "player/climb.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "tests/support/OnlineCourseRoom.h"

namespace cumbre::test {
namespace {

using engine::Vec3;
using engine::net::RpcTarget;

struct ClimbClient : OnlineClient {
  climb* own() const {
    ManageGame* g = game();
    return g && g->jugador ? g->jugador->GetComponent<climb>() : nullptr;
  }
  climb* copyClimb(const OnlineClient& owner) const {
    controlador* c = copyOf(owner);
    return c ? c->GetComponent<climb>() : nullptr;
  }
};

class ClimbOnlineTest : public OnlineCourseRoom<ClimbClient> {
 protected:
  ClimbOnlineTest() : OnlineCourseRoom(19, "tests/fixtures/player/course.json") {}

  template <class F>
  void As(ClimbClient& c, F f) {
    engine::ContextScope scope(*c.ctx);
    f();
  }
  bool InState(ClimbClient& c, controlador* who, const char* state) {
    engine::ContextScope scope(*c.ctx);
    return who->anim->GetCurrentStateInfo(0).IsName(state);
  }
  Vec3 PositionOf(ClimbClient& c, controlador* who) {
    engine::ContextScope scope(*c.ctx);
    return who->transform().position();
  }
};

TEST_F(ClimbOnlineTest, TheCopyFollowsTheGrabTheClimbAndTheReturnToMovement) {
  auto [a, b, copy] = TwoOnTheCourse();
  ASSERT_NE(copy, nullptr);
  auto* copyGlide = copy->GetComponent<SetPos>();
  Vec3 grab{0};
  As(a, [&] {
    grab = a.own()->transform().position() + Vec3(0, 0.8f, 0.5f);
    a.own()->Accion(grab, 30);
  });
  ASSERT_TRUE(RunUntil([&] { return InState(b, copy, "Colgar"); }, 1000));
  As(b, [&] {
    EXPECT_TRUE(copyGlide->enabled());
    EXPECT_TRUE(copyGlide->parametros.callByClone);
    EXPECT_FALSE(copy->transmitirPos);
    // The local player of b is left alone.
    EXPECT_FALSE(b.game()->jugador->GetComponent<controlador>()->haciendo);
    EXPECT_FALSE(b.game()->inputMobile->block);
  });
  // Glided there while the stream is held off.
  ASSERT_TRUE(RunUntil([&] { return glm::length(PositionOf(b, copy) - grab) < 0.05f; }, 2000));
  As(a, [&] { a.own()->ClimbTop(); });
  ASSERT_TRUE(RunUntil([&] { return InState(b, copy, "SubirCornisa"); }, 1000));
  As(b, [&] { EXPECT_TRUE(copy->useRootPosition); });
  As(a, [&] { a.own()->ResetMove(); });
  ASSERT_TRUE(RunUntil(
      [&] {
        engine::ContextScope scope(*b.ctx);
        return !copyGlide->enabled() && copy->transmitirPos;
      },
      1000));
}

TEST_F(ClimbOnlineTest, TheCopyLetsGoWhenTheOwnerDoes) {
  auto [a, b, copy] = TwoOnTheCourse();
  ASSERT_NE(copy, nullptr);
  As(a, [&] { a.own()->Accion(a.own()->transform().position() + Vec3(0, 0.8f, 0), 0); });
  ASSERT_TRUE(RunUntil([&] { return InState(b, copy, "Colgar"); }, 1000));
  As(a, [&] {
    a.own()->ClimbDown();
    a.own()->ResetMove();
  });
  ASSERT_TRUE(
      RunUntil([&] { return InState(b, copy, "Caer") || InState(b, copy, "Reposo"); }, 1000));
}

// The calls go to the character's view: someone else's are refused however often they come, and
// the owner's own malformed ones are dropped with one line.
TEST_F(ClimbOnlineTest, OnlyTheOwnersWellFormedCallsMoveTheCopy) {
  ClimbClient& a = Join("Ana123");
  ClimbClient& b = Join("Bruno456");
  ClimbClient& c = Join("Carla789");
  LoadCourse(a);
  controlador* copyOnC = c.copyOf(a);
  ASSERT_NE(copyOnC, nullptr);
  engine::log::Capture log;
  for (const char* call : {climb::kAccionRpc, climb::kClimbTopRpc, climb::kResetRpc}) {
    As(b, [&] {
      auto* view = b.copyOf(a)->GetComponent<engine::net::NetworkView>();
      if (std::string(call) == climb::kAccionRpc) {
        view->Rpc(call, RpcTarget::Others, Vec3(50, 9, 50), 10.0f);
      } else {
        view->Rpc(call, RpcTarget::Others);
      }
    });
    Frame();
  }
  As(a, [&] {
    auto* view = a.own()->GetComponent<engine::net::NetworkView>();
    view->Rpc(climb::kAccionRpc, RpcTarget::Others, Vec3(50, 9, 50));
    view->Rpc(climb::kAccionRpc, RpcTarget::Others, std::string("up"), 10.0f);
    view->Rpc(climb::kAccionRpc, RpcTarget::Others, Vec3(50, 9, 50), 10.0f, 1.0f);
    view->Rpc(climb::kClimbTopRpc, RpcTarget::Others, 1);
  });
  // A grab point that is not a number, as a decoder that let it through would hand it over.
  As(c, [&] {
    engine::net::Sender owner;
    owner.actor = a.room->LocalActor();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    copyOnC->GetComponent<engine::net::NetworkView>()->OnRemoteCall(climb::kAccionRpc,
                                                                    {Vec3(nan, 0, 0), 1.0f}, owner);
  });
  Run(500);
  EXPECT_TRUE(log.Contains("\"AccionRpc\" from actor 1 has a number that is not finite; dropped"));
  EXPECT_EQ(log.Count("remote call \"AccionRpc\" from actor 2 ('Bruno456') refused: the view "
                      "takes calls only from its owner (actor 1)"),
            2u);
  EXPECT_TRUE(
      log.Contains("'Male': \"AccionRpc\" from actor 1 has the wrong number of "
                   "arguments; dropped"));
  EXPECT_TRUE(log.Contains("\"AccionRpc\" from actor 1 is not a position and a yaw; dropped"));
  EXPECT_TRUE(log.Contains("\"ClimbTopRpc\" from actor 1 has the wrong number of arguments"));
  engine::ContextScope scope(*c.ctx);
  EXPECT_FALSE(copyOnC->GetComponent<SetPos>()->enabled());
  EXPECT_FALSE(copyOnC->anim->GetCurrentStateInfo(0).IsName("Colgar"));
  EXPECT_FALSE(copyOnC->useRootPosition && copyOnC->anim->GetCurrentStateInfo(0).IsTag("root"));
}

}  // namespace
}  // namespace cumbre::test
