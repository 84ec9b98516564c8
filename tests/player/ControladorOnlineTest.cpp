// The player controller online: two clients on the in-process room service in the course
// fixture (tests/fixtures/player/course.json), each with the character templates of
// assets/templates. A vault on one client is seen on the other; a character takes remote calls
// only from its owner, and never runs its scene methods for a peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "player/controlador.h"
#include "player/inputMobile.h"
#include "tests/support/OnlineCourseRoom.h"
#include "world/obstaculo.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

struct Client : OnlineClient {
  controlador* own() const {
    ManageGame* g = game();
    return g && g->jugador ? g->jugador->GetComponent<controlador>() : nullptr;
  }
};

class ControladorOnlineTest : public OnlineCourseRoom<Client> {
 protected:
  ControladorOnlineTest() : OnlineCourseRoom(11, "tests/fixtures/player/course.json") {}

  // Starts a running vault on `c`'s own character, in front of the course's wall.
  void Vault(Client& c) {
    engine::ContextScope scope(*c.ctx);
    inputMobile* buttons = c.game()->inputMobile.get();
    buttons->run = true;
    Frame();
    ASSERT_TRUE(c.own()->obstaculo);
    buttons->Saltar();
    ASSERT_TRUE(buttons->jumpObstacle);
  }
};

TEST_F(ControladorOnlineTest, CopiesAreTaggedAndShowTheOwnersNickname) {
  auto [a, b, copy] = TwoOnTheCourse();
  ASSERT_NE(copy, nullptr);
  engine::ContextScope scope(*b.ctx);
  EXPECT_TRUE(copy->IsRemoteCopy());
  EXPECT_EQ(copy->object().tag(), "PlayerClone");
  EXPECT_TRUE(copy->anim->GetBool("clone"));
  EXPECT_EQ(b.own()->object().tag(), "Player");
  ASSERT_TRUE(copy->canvasName->object().activeSelf());
  auto* text = copy->canvasName->GetChild(0)->GetComponent<engine::Text>();
  EXPECT_EQ(text->text, "Ana");
  EXPECT_FALSE(text->richText);
  EXPECT_EQ(b.game()->CantidadDeJugadores(), 2);
}

TEST_F(ControladorOnlineTest, AVaultIsSeenOnTheOtherClient) {
  auto [a, b, copy] = TwoOnTheCourse();
  ASSERT_NE(copy, nullptr);
  const Vec3 before = copy->transform().position();
  // Without the vault's root motion on the copy, where the glide alone takes it: the spot the
  // owner's vault starts from.
  copy->useRootPosition = false;
  Vec3 spot{0};
  {
    engine::ContextScope scope(*a.ctx);
    obstaculo* wall = a.ctx->world().FindComponents<obstaculo>().front();
    spot = wall->GetPos(a.own()->transform())->position();
  }
  Vault(a);
  ASSERT_TRUE(RunUntil([&] { return a.own()->haciendo; }, 500));
  bool seen = false;
  RunUntil(
      [&] {
        engine::ContextScope scope(*b.ctx);
        seen = copy->anim->GetInt("accion") == 2;
        return seen;
      },
      500);
  EXPECT_TRUE(seen);
  // The glide brings the copy to the spot; afterwards the owner's stream leads it on.
  float closest = std::numeric_limits<float>::max();
  RunUntil(
      [&] {
        engine::ContextScope scope(*b.ctx);
        const Vec3 at = copy->transform().position();
        closest = std::min(closest, glm::length(engine::Vec2(at.x - spot.x, at.z - spot.z)));
        return copy->anim->GetInt("accion") == 0;
      },
      1500);
  engine::ContextScope scope(*b.ctx);
  EXPECT_EQ(copy->anim->GetInt("accion"), 0);
  EXPECT_NE(copy->transform().position(), before);
  EXPECT_LT(closest, 0.05f);
}

// A copy follows its owner, never this client's controls.
TEST_F(ControladorOnlineTest, ACopyIgnoresTheLocalControls) {
  auto [a, b, copy] = TwoOnTheCourse();
  ASSERT_NE(copy, nullptr);
  {
    engine::ContextScope scope(*b.ctx);
    b.game()->inputMobile->run = true;
    b.game()->inputMobile->crouch = true;
  }
  Run(500);
  engine::ContextScope scope(*b.ctx);
  EXPECT_GT(b.own()->anim->GetFloat(b.own()->parametro), 0.5f);
  EXPECT_LT(copy->anim->GetFloat(copy->parametro), 0.01f);
  EXPECT_FALSE(copy->anim->GetBool("agachado"));
}

TEST_F(ControladorOnlineTest, AVaultAnnouncedForSomeoneElsesCharacterIsRefusedAndNamedOnce) {
  Client& a = Join("Ana123");
  Client& b = Join("Bruno456");
  Client& c = Join("Carla789");
  LoadCourse(a);
  controlador* mine = a.own();
  const Vec3 before = mine->transform().position();
  engine::log::Capture log;
  for (int i = 0; i < 10; ++i) {
    engine::ContextScope scope(*b.ctx);
    auto* view = b.copyOf(a)->GetComponent<engine::net::NetworkView>();
    view->Rpc(controlador::kSetPosObstacle, engine::net::RpcTarget::Others, Vec3(12, 5, 1));
    Frame();
  }
  Run(300);
  // Refused on a (the owner's client) and on c, one line each however often it came.
  EXPECT_EQ(log.Count("remote call \"SetPosObstacle\" from actor 2 ('Bruno456') refused: the "
                      "view takes calls only from its owner (actor 1)"),
            2u);
  engine::ContextScope scope(*a.ctx);
  EXPECT_EQ(mine->anim->GetInt("accion"), 0);
  EXPECT_NEAR(glm::length(mine->transform().position() - before), 0, 0.01f);
  engine::ContextScope other(*c.ctx);
  EXPECT_EQ(c.copyOf(a)->anim->GetInt("accion"), 0);
}

// The controller's named methods are the scene's (buttons, animation events): another player
// cannot run them on someone else's character.
TEST_F(ControladorOnlineTest, APeerCannotRunTheNamedMethodsOfAnothersCharacter) {
  Client& a = Join("Ana123");
  Client& b = Join("Bruno456");
  LoadCourse(a);
  inputMobile* buttons = a.game()->inputMobile.get();
  buttons->block = true;  // as during a vault: Reset would release it
  engine::log::Capture log;
  {
    engine::ContextScope scope(*b.ctx);
    auto* view = b.copyOf(a)->GetComponent<engine::net::NetworkView>();
    view->Rpc("Reset", engine::net::RpcTarget::Others);
  }
  Run(300);
  EXPECT_TRUE(buttons->block);
  EXPECT_TRUE(
      log.Contains("remote call \"Reset\" with 0 argument(s) from actor 2 ('Bruno456') "
                   "reaches no receiver of remote calls"));
}

}  // namespace
}  // namespace cumbre::test
