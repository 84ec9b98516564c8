// Spectating on the course online: clients of one room on the in-process service, the one who
// watches pressing the next-player button through the event system. The camera follows one
// other player at a time, shows the name, hides that player's name tag, skips players who have
// finished, and answers each loss of the followed player once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/BotRoute.h"
#include "app/Runner.h"
#include "camera/OrbitRig.h"
#include "camera/PointerManage.h"
#include "camera/PointerName.h"
#include "camera/cam.h"
#include "engine/core/JournalFields.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "frame/Notice.h"
#include "player/Espectador.h"
#include "player/inputMobile.h"
#include "tests/support/OnlineCourseRoom.h"

namespace cumbre::test {
namespace {

using engine::Vec2;

// The canvas point of the course's next-player button (scenes/course.json).
constexpr Vec2 kNextPlayerButton{320, -100};
constexpr Vec2 kScreenCentre{400, 300};

struct Watcher : OnlineClient {
  ~Watcher() { ctx.reset(); }

  std::vector<nlohmann::json> records;

  engine::ScriptedInput& script() const {
    return *dynamic_cast<engine::ScriptedInput*>(engine::Input::Of(*ctx).source());
  }
  Espectador& spectator() const { return *ctx->world().FindComponent<Espectador>(); }
  // Who the spectator followed, in order: one entry per follow.
  std::vector<std::string> Followed() const {
    std::vector<std::string> out;
    for (const auto& r : records) {
      if (r.value("kind", "") == "spectate") out.push_back(r.value("player", ""));
    }
    return out;
  }
  // The owners of the name tags shown.
  std::vector<std::string> TagsShown() const {
    std::vector<std::string> out;
    for (const auto& tag : game()->pointerM->pointers) {
      if (tag && tag->object().activeSelf()) out.push_back(tag->owner);
    }
    return out;
  }
};

class EspectadorOnlineTest : public OnlineCourseRoom<Watcher> {
 protected:
  EspectadorOnlineTest() : OnlineCourseRoom(41, "scenes/course.json") {}

  // `count` players seated and on the course; the first is the one who watches.
  std::vector<Watcher*> OnTheCourse(const std::vector<std::string>& nicknames) {
    std::vector<Watcher*> all;
    for (const std::string& nickname : nicknames) {
      all.push_back(&Join(nickname, [](Watcher& c) {
        app::RegisterBotTypes();
        c.ctx->journal().SetSink([&c](const nlohmann::json& r) { c.records.push_back(r); });
      }));
    }
    LoadCourse(*all.front());
    Watcher& w = *all.front();
    engine::ContextScope scope(*w.ctx);
    w.script().SetScreenSize(app::kScreenWidth, app::kScreenHeight);
    engine::Screen::Of(*w.ctx).SetSize(app::kScreenWidth, app::kScreenHeight);
    engine::EventSystem::Of(*w.ctx);
    return all;
  }
  void StartWatching(Watcher& w) {
    {
      engine::ContextScope scope(*w.ctx);
      w.spectator().StartCamaraEspectador();
    }
    Run(20);
  }
  void PressNext(Watcher& w) {
    w.script().TouchBegin(3, kNextPlayerButton + kScreenCentre);
    Run(20);
    w.script().TouchEnd(3);
    Run(20);
  }
  static bool Shown(inputMobile& buttons, int pack, std::string_view key) {
    const Boton* boton = buttons.GetPackBot(pack) ? buttons.GetPackBot(pack)->Press(key) : nullptr;
    return boton && boton->button && boton->button->object().activeSelf();
  }
  // Everyone leaves the room, so that the next case starts in an empty one.
  void Leave(const std::vector<Watcher*>& players) {
    for (Watcher* c : players) c->room->LeaveRoom();
    Run(300);
  }
  // The watcher's copy of `player`'s character.
  static controlador& CopyOf(Watcher& w, const Watcher& player) { return *w.copyOf(player); }

  // The watcher's camera follows and looks at `player`'s character, shows the name and hides
  // only that player's tag.
  static void ExpectFollowing(Watcher& w, const Watcher& player) {
    SCOPED_TRACE(player.nickname());
    engine::ContextScope scope(*w.ctx);
    controlador& copy = CopyOf(w, player);
    Espectador& s = w.spectator();
    EXPECT_EQ(s.target.get(), copy.posCamEspectador.get());
    OrbitRig& rig = *w.game()->rigCameraControl->rig;
    EXPECT_EQ(rig.follow.get(), copy.pivotCam.get());
    EXPECT_EQ(rig.lookAt.get(), copy.pivotCam.get());
    EXPECT_EQ(s.nameTxt->text, NameTag(player.nickname()));
    for (const std::string& owner : w.TagsShown()) EXPECT_NE(owner, player.nickname());
    EXPECT_EQ(w.TagsShown().size(), w.room->Players().size() - 2);
  }
};

TEST_F(EspectadorOnlineTest, TheFirstFollowAndThreeNextsComeBackToTheFirst) {
  const std::vector<Watcher*> p = OnTheCourse({"Ana123", "Bruno456", "Carla789", "<b>Dan</b>012"});
  Watcher& w = *p[0];
  // Before spectating, the button (shared with the turret's pack) steps nothing.
  {
    engine::ContextScope scope(*w.ctx);
    w.spectator().UIButtNextPlayer();
  }
  EXPECT_TRUE(w.Followed().empty());
  StartWatching(w);
  {
    engine::ContextScope scope(*w.ctx);
    EXPECT_TRUE(w.spectator().isInit);
    EXPECT_TRUE(w.game()->MainCamara->object().GetComponent<cam>()->Espectador);
    // The spectator's pack alone: the next-player button, no walking buttons.
    inputMobile& buttons = *w.game()->inputMobile;
    EXPECT_TRUE(Shown(buttons, PackBoton::kTurret, "nextCam"));
    EXPECT_FALSE(Shown(buttons, PackBoton::kOnFoot, "Saltar"));
  }
  ExpectFollowing(w, *p[1]);
  for (int i : {2, 3, 1}) {
    PressNext(w);
    ExpectFollowing(w, *p[i]);
  }
  // A nickname is shown as typed, never as markup.
  EXPECT_EQ(w.Followed(),
            (std::vector<std::string>{"Bruno", "Carla", "&lt;b&gt;Dan&lt;/b&gt;", "Bruno"}));
}

TEST_F(EspectadorOnlineTest, PlayersWhoHaveFinishedOrHaveNoCharacterAreSkipped) {
  struct Case {
    const char* name;
    std::function<void(controlador&)> out;
  };
  const std::vector<Case> cases{
      {"finished", [](controlador& c) { c.ThisPlayerHasFinish = true; }},
      {"no character", [](controlador& c) { c.world().Destroy(&c.object()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Watcher*> p = OnTheCourse({"Ana123", "Bruno456", "Carla789", "Dora012"});
    Watcher& w = *p[0];
    {
      engine::ContextScope scope(*w.ctx);
      c.out(CopyOf(w, *p[1]));
    }
    Run(20);
    StartWatching(w);
    ExpectFollowing(w, *p[2]);
    PressNext(w);
    ExpectFollowing(w, *p[3]);
    // The step lands on Bruno: the first still playing instead.
    PressNext(w);
    ExpectFollowing(w, *p[2]);
    {
      engine::ContextScope scope(*w.ctx);
      CopyOf(w, *p[2]).ThisPlayerHasFinish = true;
      CopyOf(w, *p[3]).ThisPlayerHasFinish = true;
    }
    // No one left to watch: the camera stays where it is.
    PressNext(w);
    ExpectFollowing(w, *p[2]);
    Leave(p);
  }
}

TEST_F(EspectadorOnlineTest, EachLossOfTheFollowedPlayerMovesTheCameraOnce) {
  const std::vector<Watcher*> p = OnTheCourse({"Ana123", "Bruno456", "Carla789", "Dora012"});
  Watcher& w = *p[0];
  StartWatching(w);
  ExpectFollowing(w, *p[1]);
  // Bruno leaves: his character goes, and the camera moves to the first still playing.
  p[1]->room->LeaveRoom();
  Run(300);
  ExpectFollowing(w, *p[2]);
  // Carla finishes and her spectator point is hidden: the camera moves on again.
  {
    engine::ContextScope scope(*w.ctx);
    controlador& carla = CopyOf(w, *p[2]);
    carla.ThisPlayerHasFinish = true;
    carla.posCamEspectador->object().SetActive(false);
  }
  Run(100);
  ExpectFollowing(w, *p[3]);
  // Dora leaves too: no one is left, and the camera stays where it was.
  p[3]->room->LeaveRoom();
  Run(300);
  EXPECT_EQ(w.Followed(), (std::vector<std::string>{"Bruno", "Carla", "Dora"}));
}

TEST_F(EspectadorOnlineTest, WithASingleOtherPlayerNextDoesNothing) {
  const std::vector<Watcher*> p = OnTheCourse({"Ana123", "Bruno456"});
  Watcher& w = *p[0];
  StartWatching(w);
  PressNext(w);
  PressNext(w);
  ExpectFollowing(w, *p[1]);
  EXPECT_EQ(w.Followed(), std::vector<std::string>{"Bruno"});
}

}  // namespace
}  // namespace cumbre::test
