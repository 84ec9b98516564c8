// Footsteps and held objects online: two clients on the in-process room service in the course
// fixture (tests/fixtures/player/course.json). A copy steps on its own audio source, quieter
// while this client's player crouches, and shows what its player holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "frame/PlayerReplication.h"
#include "player/controlador.h"
#include "player/handleIk.h"
#include "player/inputMobile.h"
#include "player/myObject.h"
#include "player/step.h"
#include "tests/support/OnlineCourseRoom.h"

namespace cumbre::test {
namespace {

using nlohmann::json;

// Runs two clients in one room and observes on b the copy of a's character. Start joins both,
// loads the course on a, finds the copy and begins recording b's journal. The tests then change
// one client's world inside that client's ContextScope, let the room run, and check the copy or
// the records on b. own() gives a client's local character, or null while there is no game or no
// player.
struct StepClient : OnlineClient {
  std::vector<json> journal;
  engine::Object* own() const {
    ManageGame* g = game();
    return g && g->jugador ? g->jugador.get() : nullptr;
  }
};

class StepOnlineTest : public OnlineCourseRoom<StepClient> {
 protected:
  StepOnlineTest() : OnlineCourseRoom(23, "tests/fixtures/player/course.json") {}
  // The sink's lambda holds this fixture, whose members are gone before the base class is torn
  // down, so it is removed first. A client that Start didn't reach is still null.
  ~StepOnlineTest() override {
    for (StepClient* c : {a, b}) {
      if (c) c->ctx->journal().SetSink({});
    }
  }

  void Start() {
    a = &Join("Ana123");
    b = &Join("Bruno456");
    LoadCourse(*a);
    copy = b->copyOf(*a);
    ASSERT_NE(copy, nullptr);
    // Recording starts once the copy exists, so nothing journaled while joining and loading is
    // counted.
    b->ctx->journal().SetSink([this](const json& r) { b->journal.push_back(r); });
  }
  // Returns copies in journal order, so a result outlives a later clear of the journal and its
  // back() is the newest record.
  std::vector<json> Records(const StepClient& c, const std::string& kind) const {
    std::vector<json> found;
    for (const json& r : c.journal) {
      if (r["kind"] == kind) found.push_back(r);
    }
    return found;
  }

  StepClient* a = nullptr;
  StepClient* b = nullptr;
  controlador* copy = nullptr;
};

TEST_F(StepOnlineTest, ACopyStepsOnItsOwnSourceQuieterWhileThePlayerHereCrouches) {
  Start();
  {
    engine::ContextScope scope(*b->ctx);
    // The tag is set in b's world alone: the surface of a copy's step is found where the step is
    // heard, not sent by a.
    b->ctx->world().Find("Floor")->SetTag("wood");
  }
  {
    engine::ContextScope scope(*a->ctx);
    a->game()->inputMobile->run = true;
  }
  Run(3000);
  const auto loud = Records(*b, "step");
  ASSERT_GE(loud.size(), 4u);
  for (const json& s : loud) {
    EXPECT_EQ(s["object"], copy->object().name());
    EXPECT_EQ(s["copy"], true);
    EXPECT_EQ(s["surface"], "wood");
    EXPECT_EQ(s["pace"], "run");
    EXPECT_FLOAT_EQ(s["volume"].get<float>(), step::kCopyVolume);
    const std::string clip = s["clip"];
    EXPECT_TRUE(clip == "step wood 1" || clip == "step wood 2") << clip;
  }
  // Played by the copy's own source, at its foot.
  std::vector<json> played;
  for (const json& r : Records(*b, "sound")) {
    if (r["object"] == "StepSource") played.push_back(r);
  }
  // One sound from StepSource for each step, so the last entries of both lists belong together.
  ASSERT_EQ(played.size(), loud.size());
  EXPECT_EQ(played.back()["clip"], loud.back()["clip"]);
  EXPECT_EQ(played.back()["position"], loud.back()["position"]);
  // No other object made a sound on b, so the copy's steps didn't also go through another player.
  EXPECT_TRUE(Records(*b, "sound").size() == played.size());

  {
    engine::ContextScope scope(*b->ctx);
    b->game()->inputMobile->crouch = true;
  }
  // Drops the loud steps, so that what follows was made with b's player crouching.
  b->journal.clear();
  Run(2000);
  const auto quiet = Records(*b, "step");
  ASSERT_GE(quiet.size(), 3u);
  for (const json& s : quiet) EXPECT_FLOAT_EQ(s["volume"].get<float>(), step::kCopyCrouchVolume);
  engine::ContextScope scope(*b->ctx);
  auto* source = copy->GetComponent<step>()->source.get();
  EXPECT_FLOAT_EQ(source->volume, step::kCopyCrouchVolume);
}

TEST_F(StepOnlineTest, WhatAPlayerHoldsIsShownOnTheOtherClientsCopy) {
  Start();
  auto lanternOn = [&](engine::Object& character) {
    engine::Transform* lantern = character.transform().Find("Lantern");
    // A character without the lantern counts as not holding it, so a wait on this goes on instead
    // of failing on null.
    return lantern && lantern->object().activeSelf();
  };
  {
    engine::ContextScope scope(*a->ctx);
    a->own()->SendMessage("Hold", engine::Value(3));
    EXPECT_TRUE(lanternOn(*a->own()));
  }
  // The change has to travel through the room, so it is awaited; on a it was visible at once.
  ASSERT_TRUE(RunUntil([&] {
    engine::ContextScope scope(*b->ctx);
    return lanternOn(copy->object());
  }));
  {
    engine::ContextScope scope(*b->ctx);
    const engine::IkState& ik = copy->anim->ik();
    EXPECT_EQ(ik.weight, 1);
    // The grip belongs to the copy's own lantern, not to the one in a's world.
    EXPECT_EQ(ik.leftHand.target.get(), copy->transform().Find("Lantern/GripL"));
    // B's own character holds nothing.
    EXPECT_FALSE(b->own()->GetComponent<myObject>()->IsCarryObject());
  }
  {
    engine::ContextScope scope(*a->ctx);
    a->own()->SendMessage("Hold", engine::Value(myObject::kNothing));
  }
  ASSERT_TRUE(RunUntil([&] {
    engine::ContextScope scope(*b->ctx);
    return !copy->GetComponent<myObject>()->IsCarryObject();
  }));
  engine::ContextScope scope(*b->ctx);
  EXPECT_EQ(copy->anim->ik().weight, 0);
}

TEST_F(StepOnlineTest, ACopyLetsGoOfItsGripWhenItsPlayerDiesOrRevives) {
  Start();
  auto raise = [&] {
    engine::ContextScope scope(*b->ctx);
    // Raises the hands directly on the copy, without a holding anything, so the release awaited
    // below can come from the call made on a.
    copy->GetComponent<handleIk>()->SetIk(EffectorsIk{});
    ASSERT_EQ(copy->anim->ik().weight, 1);
  };
  auto released = [&] {
    engine::ContextScope scope(*b->ctx);
    const engine::IkState& ik = copy->anim->ik();
    return ik.weight == 0 && ik.leftHand.positionWeight == 0 && ik.rightHand.positionWeight == 0;
  };
  for (void (PlayerReplication::*call)() : {&PlayerReplication::Dead, &PlayerReplication::Rising}) {
    // Raised again for every call; otherwise the second would find the hands already down and pass
    // without doing anything.
    raise();
    {
      engine::ContextScope scope(*a->ctx);
      (a->game()->dataMultiplayerMine.get()->*call)();
    }
    EXPECT_TRUE(RunUntil(released));
  }
}

}  // namespace
}  // namespace cumbre::test
