// Player replication: the state stream that copies follow (smoothing, the controller's gates,
// platforms, the spawn pose), the checks on every call's payload, chat and the glide's
// parameter string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Markup.h"
#include "frame/Metodos.h"
#include "frame/Notice.h"
#include "tests/multiplayer/OnlineCourse.h"

namespace cumbre::test {
namespace {

using engine::Vec3;

class ReplicationTest : public OnlineCourse {
 protected:
  // Both clients join before the course loads, and the copy can only be looked up after that. A
  // failed ASSERT here also keeps the test body from running, so the tests use copy_ without a
  // null check.
  void SetUp() override {
    a_ = &Connect("Ana123");
    b_ = &Connect("Bruno456");
    LoadCourse(*a_);
    copy_ = b_->copyOf(*a_);
    ASSERT_NE(copy_, nullptr);
    Run(500);  // the copy has caught up with the owner
  }
  controlador& CopyControl() const { return *copy_->GetComponent<controlador>(); }
  SmoothSyncMovement& CopyStream() const { return *copy_->GetComponent<SmoothSyncMovement>(); }

  CourseClient* a_ = nullptr;
  CourseClient* b_ = nullptr;
  // Not owned: it lives in b_'s world, so read or move it under b_'s scope.
  engine::Object* copy_ = nullptr;
};

TEST_F(ReplicationTest, CopiesStartAtTheirSpawnPoseNotAtTheOrigin) {
  engine::Context ctx("solo", 9);
  engine::ContextScope scope(ctx);
  RegisterTypes();
  SaveLoad::multijugador.get() = true;
  engine::Object* o = ctx.world().CreateObject("Copy");
  // The pose is set before the stream is added, and no frame runs before the checks. CorrectPos
  // and angle must therefore be taken from the transform while the component is being added.
  o->transform().SetPosition({5, 1, 7});
  o->transform().SetEulerAngles({0, 120, 0});
  auto* stream = o->AddComponent<SmoothSyncMovement>();
  EXPECT_NEAR(glm::length(stream->CorrectPos - Vec3(5, 1, 7)), 0, 1e-4f);
  EXPECT_NEAR(stream->angle, 120, 1e-3f);
}

TEST_F(ReplicationTest, ACopyFollowsItsOwnersPosition) {
  engine::Object* own = a_->own();
  Vec3 target;
  {
    engine::ContextScope scope(*a_->ctx);
    // The position is copied out by value, so that it can be compared once b_'s scope is the
    // current one.
    target = own->transform().position();
  }
  engine::ContextScope scope(*b_->ctx);
  EXPECT_NEAR(glm::length(copy_->transform().position() - target), 0, 0.05f);
}

// With SmoothingDelay 5, a 10 ms frame closes 5% of the gap: of the position when the controller
// lets the copy follow it, of the yaw (the short way round) likewise, of the animator values
// always.
TEST_F(ReplicationTest, OneFrameClosesAFractionOfTheGapAsTheControllersFlagsAllow) {
  // pos, localPos and rot are the controller's flags for the case; moves and turns say what the
  // frame should then do. Either position flag alone is enough to hold the position, and neither
  // affects the yaw.
  struct Case {
    const char* name;
    bool pos, localPos, rot;
    bool moves, turns;
  };
  const Case cases[] = {
      {"free", true, true, true, true, true},
      {"position held (death, glide)", false, true, true, false, true},
      {"platform change settling", true, false, true, false, true},
      {"yaw held", true, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 start;
    float yaw = 0;
    {
      engine::ContextScope scope(*b_->ctx);
      controlador& control = CopyControl();
      control.transmitirPos = c.pos;
      control.transmitirLocalPos = c.localPos;
      control.transmitirRot = c.rot;
      const Vec3 at = CopyStream().CorrectPos;
      // A known gap of 2 along x: one frame that follows leaves 2 * 0.95 = 1.9, one that is held
      // leaves 2.
      copy_->transform().SetPosition(at + Vec3(2, 0, 0));
      // Starting 10 degrees short, the short way is half a degree forward in one frame. The long
      // way from 350 to 0 would be 17.5 degrees backward, so the check below tells them apart.
      yaw = Metodos::FixAngle(CopyStream().angle - 10, 180);  // 350 for a yaw of 0
      copy_->transform().SetEulerAngles({0, yaw, 0});
      control.anim->SetFloat("horizontal", 1);
      start = copy_->transform().position();
    }
    Frame();
    engine::ContextScope scope(*b_->ctx);
    const float gap = copy_->transform().position().x - CopyStream().CorrectPos.x;
    EXPECT_NEAR(gap, c.moves ? 1.9f : 2.0f, 0.01f);
    // The yaw is brought into the turn around its starting value before subtracting, so crossing
    // 360 does not look like a full turn: 350 to 350.5 gives 0.5.
    const float turned = Metodos::FixAngle(copy_->transform().eulerAngles().y, yaw) - yaw;
    EXPECT_NEAR(turned, c.turns ? 0.5f : 0.0f, 0.05f);
    // The owner stands still with the value at 0, so 1 falls to 0.95 in every case, whatever the
    // flags say.
    EXPECT_NEAR(CopyControl().anim->GetFloat("horizontal"), 0.95f, 0.01f);
    CopyControl().transmitirPos = CopyControl().transmitirLocalPos = CopyControl().transmitirRot =
        true;
  }
}

TEST_F(ReplicationTest, ADeadCopyStaysWhereItFellAndRevivesAtItsPoint) {
  {
    engine::ContextScope scope(*a_->ctx);
    a_->mine()->Dead();
  }
  Run(100);
  Vec3 fell;
  {
    engine::ContextScope scope(*b_->ctx);
    EXPECT_FALSE(CopyControl().transmitirPos);
    EXPECT_EQ(CopyControl().anim->GetInt("accion"), 2);
    // Taken only after the death has reached this client; from here on the copy must not follow
    // the stream.
    fell = copy_->transform().position();
  }
  {
    engine::ContextScope scope(*a_->ctx);
    // The owner moves 6 units sideways. A copy still following would cover several of them in the
    // 300 ms below, far more than the tolerance of 0.05.
    a_->own()->transform().SetPosition(a_->own()->transform().position() + Vec3(-6, 0, 0));
  }
  Run(300);
  {
    // Its own animation may carry it forward; it does not follow the owner sideways.
    engine::ContextScope scope(*b_->ctx);
    EXPECT_NEAR(copy_->transform().position().x, fell.x, 0.05f);
  }
  {
    engine::ContextScope scope(*a_->ctx);
    a_->mine()->Rising();
  }
  Run(100);
  engine::ContextScope scope(*b_->ctx);
  EXPECT_TRUE(CopyControl().transmitirPos);
  EXPECT_EQ(CopyControl().anim->GetInt("accion"), 0);
}

// Riding a platform, the owner sends its place on the platform; the copy, parented to the same
// platform on the other client, takes that place wherever the platform is there.
TEST_F(ReplicationTest, WhileRidingThePositionIsRelativeToThePlatform) {
  Vec3 relative;
  {
    engine::ContextScope scope(*a_->ctx);
    engine::Transform* platform = &a_->ctx->world().Find("Platform")->transform();
    auto* stream = a_->own()->GetComponent<SmoothSyncMovement>();
    stream->localPos = true;
    // The platform gives the stream the space to send in: with localPos on, the value sent is the
    // owner's position seen from this transform. It has to be the platform of the owner's own
    // world.
    stream->SetPlatform(platform);
    relative = platform->InverseTransformPoint(a_->own()->transform().position());
  }
  {
    engine::ContextScope scope(*b_->ctx);
    engine::Transform* platform = &b_->ctx->world().Find("Platform")->transform();
    // Putting the platform elsewhere on this client separates the two readings: world coordinates
    // from the owner would leave the copy far from the platform, while local ones still fit.
    platform->SetPosition({30, 0, 50});  // ahead here
    copy_->transform().SetParent(platform);
    CopyStream().localPos = true;
  }
  // Moving the platform away leaves a large gap to close. At 5% per 10 ms frame, 150 frames leave
  // less than a thousandth of it, so even 50 units shrink to about 0.02.
  Run(1500);
  engine::ContextScope scope(*b_->ctx);
  EXPECT_NEAR(glm::length(CopyStream().CorrectPos - relative), 0, 0.05f);
  EXPECT_NEAR(glm::length(copy_->transform().localPosition() - relative), 0, 0.1f);
}

// With localPos on but no platform set, the stream sends the game's localPosForClone in place of a
// position it works out itself.
TEST_F(ReplicationTest, WithoutAPlatformTheElevatorsValueIsSent) {
  {
    engine::ContextScope scope(*a_->ctx);
    a_->own()->GetComponent<SmoothSyncMovement>()->localPos = true;
    a_->game()->localPosForClone = {1, 2, 3};
  }
  Run(300);
  engine::ContextScope scope(*b_->ctx);
  // CorrectPos is the received target before any smoothing, hence the tight tolerance.
  EXPECT_NEAR(glm::length(CopyStream().CorrectPos - Vec3(1, 2, 3)), 0, 1e-4f);
}

// Malformed calls from the owner itself are dropped with one line naming the sender, and do
// nothing. (Numbers that are not finite never reach a receiver: the wire refuses them.)
TEST_F(ReplicationTest, MalformedPayloadsAreDroppedAndLogged) {
  struct Case {
    const char* method;
    engine::ValueList args;
    const char* why;
    // A fault already logged for this sender and call is not logged again.
    bool logged = true;
  };
  // The order matters, because a fault is logged once per sender and call. The first PickupRpc row
  // logs its fault; the next two, a text id and a bare number, give the same fault and add no
  // line. The fourth has one argument too many, which is a different fault of the same call, so it
  // is logged.
  const std::vector<Case> cases = {
      {"PickupRpc", {engine::Value(engine::ValueList{1})}, "without {idPool, idView}"},
      {"PickupRpc", {engine::Value(engine::ValueList{1, "1"})}, "without {idPool, idView}", false},
      {"PickupRpc", {1}, "without {idPool, idView}", false},
      {"PickupRpc", {engine::ValueList{1, 1}, 2}, "with 2 argument(s) instead of 1"},
      {"PickUpDataRpc", {engine::ValueList{1, 1}, 3}, "without a data list"},
      {"PosicionarRpc",
       {engine::Value(engine::ValueList{1, 1})},
       "without {idPool, idView, valueAnim}"},
      {"LeaveObjectRpc",
       {engine::Value(engine::ValueList{1, 1, 1})},
       "without {idPool, idView, wasUsed}"},
      {"IntValueRpc",
       {engine::Value(engine::ValueList{1, 1, 2.5f})},
       "without {idPool, idView, amount}"},
      {"GroundRpc", {"yes"}, "without a bool"},
      {"CrouchRpc", {}, "with 0 argument(s) instead of 1"},
      {"ChatRpc", {7}, "without a text"},
      {"DeadRpc", {true}, "with 1 argument(s) instead of 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // A new capture for each case, opened before the call is sent, so that lines from earlier
    // cases are not counted.
    engine::log::Capture log;
    {
      engine::ContextScope scope(*a_->ctx);
      a_->own()->GetComponent<engine::net::NetworkView>()->SendRpc(
          c.method, engine::net::RpcTarget::Others, c.args);
    }
    Run(100);
    // For GroundRpc the line must contain: "GroundRpc" from actor 1 ('Ana123') without a bool;
    // dropped. The actor is 1 because a_ joined first.
    EXPECT_EQ(log.Count(std::string("\"") + c.method + "\" from actor 1 ('Ana123') " + c.why +
                        "; dropped"),
              c.logged ? 1u : 0u);
  }
  engine::ContextScope scope(*b_->ctx);
  // No row left a trace: usable 1, which the pickup rows name, has no owner, and the DeadRpc with
  // an extra argument neither held the copy's position nor changed its action.
  EXPECT_TRUE(b_->usable(1)->owner.empty());
  EXPECT_TRUE(CopyControl().transmitirPos);
  EXPECT_EQ(CopyControl().anim->GetInt("accion"), 0);
}

TEST_F(ReplicationTest, ChatShowsTheSendersNameAndTextNeverAsMarkup) {
  const std::string text = "<size=90>hola</size>";
  std::vector<std::string> seenA, seenB;
  // Each client writes to its own list, so the checks below also show that the sender sees its own
  // message, and that each side gets it exactly once.
  for (auto [c, seen] : {std::pair{a_, &seenA}, std::pair{b_, &seenB}}) {
    engine::ContextScope scope(*c->ctx);
    c->hub()->chatTexto.AddListener([seen](const std::string& line) { seen->push_back(line); });
  }
  {
    engine::ContextScope scope(*a_->ctx);
    a_->mine()->Chat(text);
  }
  Run(300);
  const std::string line = NameTag("Ana123") + ": " + engine::EscapeMarkup(text);
  // Checks the expected line itself: if EscapeMarkup returned the text unchanged, the two
  // comparisons below could still pass.
  EXPECT_EQ(line.find("<size"), std::string::npos);
  EXPECT_EQ(seenA, std::vector<std::string>{line});
  EXPECT_EQ(seenB, std::vector<std::string>{line});
}

TEST_F(ReplicationTest, TheLocalPlayersOwnAlignmentIsNotGlidedASecondTime) {
  engine::ContextScope scope(*a_->ctx);
  const Vec3 before = a_->own()->transform().position();
  // The target is 3 units away and the string asks for everything (turn, rotation, height and
  // action 2), so the call would have plenty to do on a copy. On the owner's character even the
  // position must stay exactly equal.
  a_->mine()->AjustarSeguir(before + Vec3(3, 0, 0), {0, 90}, 1, "1112,accion");
  EXPECT_FALSE(a_->mine()->Gliding());
  EXPECT_TRUE(a_->own()->GetComponent<controlador>()->transmitirPos);
  EXPECT_EQ(a_->own()->transform().position(), before);
}

// The glide holds the stream while it runs; one already there is over in its first step, and a
// new glide replaces the running one.
TEST_F(ReplicationTest, AGlideOnACopyHoldsTheStreamUntilItArrives) {
  engine::ContextScope scope(*b_->ctx);
  DataMultiplayer* copy = copy_->GetComponent<DataMultiplayer>();
  const Vec3 at = copy_->transform().position();
  // A target 0.05 away is reached inside the call itself, so the stream is already released when
  // it returns, with no frame in between.
  copy->AjustarSeguir(at + Vec3(0.05f, 0, 0), {0, 0}, 1, "0000,");
  EXPECT_FALSE(copy->Gliding());
  EXPECT_TRUE(CopyControl().transmitirPos);
  // This glide heads along z and the next one along x. The z check further down shows that the
  // first was really stopped and not left running beside the second.
  copy->AjustarSeguir(at + Vec3(0, 0, -9), {0, 0}, 1, "0000,");
  copy->AjustarSeguir(at + Vec3(3, 0, 0), {0, 0}, 1, "0000,");
  EXPECT_TRUE(copy->Gliding());
  EXPECT_FALSE(CopyControl().transmitirPos);
  // Only the position is held; the yaw stays with the stream, as "0000," asks for no turn.
  EXPECT_TRUE(CopyControl().transmitirRot);
  // Long enough to be well on the way, too short to cover 3 units; the later 2000 ms let it
  // arrive.
  Run(300);
  EXPECT_TRUE(copy->Gliding());
  EXPECT_GT(copy_->transform().position().x, at.x + 0.5f);
  EXPECT_NEAR(copy_->transform().position().z, at.z, 0.05f);
  Run(2000);
  EXPECT_FALSE(copy->Gliding());
  EXPECT_TRUE(CopyControl().transmitirPos);
}

TEST(GlideParameters, DecodeEachCharacterWithDefaultsForWhatIsMissing) {
  struct Case {
    const char* text;
    bool turn, useRotation, useVectorY;
    int statusAnim;
    const char* nameAnim;
  };
  // The first three characters are the flags, the digits up to the comma are the action and the
  // rest is the name. In "01112,x" the flags are 0, 1, 1 and the action is 12. "01" ends before
  // the third flag, which stays false; "1007" has no comma, so the name is empty; in "000x,y" the
  // action is no number and becomes 0, but the name is still read.
  const Case cases[] = {
      {"0002,accion", false, false, false, 2, "accion"},
      {"1110,", true, true, true, 0, ""},
      {"01112,x", false, true, true, 12, "x"},
      {"", false, false, false, 0, ""},
      {"01", false, true, false, 0, ""},
      {"1007", true, false, false, 7, ""},
      {"000x,y", false, false, false, 0, "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DataMultiplayer::Parametros p = DataMultiplayer::Decode(c.text);
    EXPECT_EQ(p.turn, c.turn);
    EXPECT_EQ(p.useRotation, c.useRotation);
    EXPECT_EQ(p.useVectorY, c.useVectorY);
    EXPECT_EQ(p.statusAnim, c.statusAnim);
    EXPECT_EQ(p.nameAnim, c.nameAnim);
  }
}

}  // namespace
}  // namespace cumbre::test
