// The outfit on the character templates of assets/templates: alone, the controller's first tick
// puts on the pieces of the run's choices the character answers to; online, the choices made on
// each client's selection screens show on every copy of its character, late joiners' included,
// and no one else can change them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "player/Customize.h"
#include "player/controlador.h"
#include "tests/menus/SeleccionMenu.h"
#include "tests/player/CharacterScene.h"
#include "tests/player/TouchScene.h"
#include "tests/support/OnlineCourseRoom.h"

namespace cumbre::test {
namespace {

// The names of the pieces a character wears.
std::vector<std::string> WornPieces(const Customize& outfit) {
  std::vector<std::string> worn;
  for (const CustomObjs& piece : outfit.customObjs) {
    bool on = !piece.objsCustom.empty();
    for (const auto& t : piece.objsCustom) on = on && t && t->object().activeSelf();
    if (on) worn.push_back(piece.name);
  }
  return worn;
}

using Names = std::vector<std::string>;

// ---- Alone ----------------------------------------------------------------------------------

struct Choice {
  const char* pack;
  const char* option;
  int extra;
  const char* key;
};

struct AloneCase {
  const char* name;
  std::vector<Choice> choices;
  std::vector<int> applied;
  Names worn;
};

// The male character alone on a floor, with the run's choices set before the scene starts.
class CustomizeScene : public TouchFixture {
 protected:
  void Start(const std::vector<Choice>& choices) {
    SceneOptions options = CharacterOnAFloor(ctx, buttons, [&](MapScene& s, engine::World&) {
      for (const Choice& c : choices) {
        s.save->SetObject(c.pack, c.option, TypeData::Hashtable, c.extra, c.key);
      }
    });
    Build({.phone = true}, std::move(options));
    Frames(2);
    outfit = scene->game->jugador->GetComponent<Customize>();
    ASSERT_NE(outfit, nullptr);
  }
  std::vector<int> Applied() const {
    std::vector<int> out;
    for (const engine::Value& v : outfit->objToApply) out.push_back(v.AsInt());
    return out;
  }

  inputMobile* buttons = nullptr;
  Customize* outfit = nullptr;
};

class CustomizeAlone : public CustomizeScene, public ::testing::WithParamInterface<AloneCase> {};

TEST_P(CustomizeAlone, TheFirstTickPutsOnThePiecesOfTheChoicesTheCharacterAnswersTo) {
  Start(GetParam().choices);
  EXPECT_EQ(Applied(), GetParam().applied);
  EXPECT_EQ(WornPieces(*outfit), GetParam().worn);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CustomizeAlone,
    ::testing::Values(
        AloneCase{"None", {}, {}, {}},
        // The map's number is the backpack's, but the character does not answer to "MAP".
        AloneCase{
            "HatAndMap", {{"map", "forest", 2, "MAP"}, {"hat", "cap", 1, "HAT"}}, {1}, {"Hat"}},
        AloneCase{"Both",
                  {{"bag", "backpack", 2, "BAG"}, {"hat", "cap", 1, "HAT"}},
                  {2, 1},
                  {"Hat", "Backpack"}},
        AloneCase{"NoSuchPiece", {{"hat", "crown", 3, "HAT"}}, {3}, {}},
        AloneCase{
            "OtherKeysOnly", {{"map", "forest", 2, "MAP"}, {"ene", "yeti", 1, "ENE"}}, {}, {}}),
    [](const auto& info) { return info.param.name; });

struct PayloadCase {
  const char* name;
  engine::Value payload;
  Names worn;
  const char* logged;  // empty: nothing
};

engine::ValueList Ints(size_t count, int32_t value) {
  return engine::ValueList(count, engine::Value(value));
}

class CustomizePayload : public CustomizeScene, public ::testing::WithParamInterface<PayloadCase> {
 protected:
  const PayloadCase& Case() const { return GetParam(); }
};

TEST_P(CustomizePayload, OnlyIntsThatNameAPieceSwitchOnAndTwiceIsOnce) {
  Start({});
  engine::log::Capture log;
  outfit->RpcCust(Case().payload);
  EXPECT_EQ(WornPieces(*outfit), Case().worn);
  outfit->RpcCust(Case().payload);
  EXPECT_EQ(WornPieces(*outfit), Case().worn);
  if (*Case().logged) {
    EXPECT_EQ(log.Count(Case().logged), 2u);
  } else {
    EXPECT_TRUE(log.entries().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, CustomizePayload,
    ::testing::Values(
        PayloadCase{"Backpack", engine::ValueList{2}, {"Backpack"}, ""},
        PayloadCase{"Repeated", engine::ValueList{1, 1}, {"Hat"}, ""},
        PayloadCase{"NotInts",
                    engine::ValueList{"1", 2.0f, true, engine::ValueList{1}, engine::Value()},
                    {},
                    ""},
        PayloadCase{"Unknown", engine::ValueList{99, -1, 2}, {"Backpack"}, ""},
        PayloadCase{"NotAList", engine::Value(1), {}, "carries no list of option numbers"},
        PayloadCase{"AtTheBound", Ints(Customize::kMaxOptions, 1), {"Hat"}, ""},
        PayloadCase{"OverTheBound", Ints(Customize::kMaxOptions + 1, 1), {}, "lists 65 options"}),
    [](const auto& info) { return info.param.name; });

// ---- Online ---------------------------------------------------------------------------------

// Counts the "RpcCust" calls a character receives, beside its outfit.
class RpcCustProbe : public engine::Component {
 public:
  void Count(const engine::Value&) { ++calls; }
  int calls = 0;
  static void Describe(engine::TypeBuilder<RpcCustProbe>& t) {
    t.RemoteMethod(Customize::kRpcCust, &RpcCustProbe::Count);
  }
};

// What a player chooses on the menu's screens before going online. Every player also picks the
// map "forest", whose number (2) is the backpack's: the characters do not answer to "MAP".
struct Outfit {
  std::string character;
  std::string hat;
  std::string bag;
};

struct DressedClient : OnlineClient {
  // This client's copy of `owner`'s character (its own one when `owner` is this client).
  Customize* outfitOf(const DressedClient& owner) const {
    controlador* c = copyOf(owner);
    return c ? c->GetComponent<Customize>() : nullptr;
  }
  int callsTo(const DressedClient& owner) const {
    return copyOf(owner)->GetComponent<RpcCustProbe>()->calls;
  }
};

class CustomizeOnline : public OnlineCourseRoom<DressedClient> {
 protected:
  CustomizeOnline() : OnlineCourseRoom(23, "tests/fixtures/player/course.json") {}

  // A player who picks `outfit` on the menu's screens, as buttons would, then joins "course".
  DressedClient& Dress(const std::string& nickname, const Outfit& outfit) {
    return Join(nickname, [&](DressedClient& c) {
      // The templates as the course will load them, each with a probe beside its outfit.
      RegisterTypes();
      engine::Registry::Global().Register<RpcCustProbe>();
      LoadCharacterAssets(*c.ctx);
      auto& assets = engine::AssetRegistry::Of(*c.ctx);
      for (const char* path : {"assets/templates/Male.json", "assets/templates/Female.json"}) {
        assets.LoadTemplate(path)->AddComponent<RpcCustProbe>();
      }
      SeleccionMenu menu(c.ctx->world());
      menu.Show(menu.characters);
      menu.Press(menu.characters, outfit.character);
      for (const auto& [pack, option] :
           {std::pair{"hat", outfit.hat}, {"bag", outfit.bag}, {"map", std::string("forest")}}) {
        menu.Show(menu.packs.at(pack));
        menu.Press(menu.packs.at(pack), option);
      }
      menu.Hide(menu.characters);
    });
  }
  // Runs until every seated client holds every character, then a little more.
  void Settle() {
    ASSERT_TRUE(RunUntil([&] { return EveryoneSeesEveryone(); }));
    Run(300);
  }
  Names WornOn(const DressedClient& viewer, const DressedClient& owner) {
    engine::ContextScope scope(*viewer.ctx);
    Customize* outfit = viewer.outfitOf(owner);
    return outfit ? WornPieces(*outfit) : Names{"(no character)"};
  }
};

TEST_F(CustomizeOnline, EveryCopyWearsItsOwnersChoicesSentOnce) {
  DressedClient& a = Dress("Ana123", {"Male", "cap", "nobag"});
  DressedClient& b = Dress("Bruno456", {"Female", "nohat", "backpack"});
  DressedClient& c = Dress("Carla789", {"Male", "nohat", "nobag"});
  LoadCourse(a);
  const std::vector<std::pair<DressedClient*, Names>> owners{
      {&a, {"Hat"}}, {&b, {"Backpack"}}, {&c, {}}};
  for (DressedClient* viewer : {&a, &b, &c}) {
    for (const auto& [owner, worn] : owners) {
      EXPECT_EQ(WornOn(*viewer, *owner), worn)
          << viewer->nickname() << " sees " << owner->nickname();
      engine::ContextScope scope(*viewer->ctx);
      // Each owner sent its outfit once; its own character applied it without a call.
      const int expected = viewer != owner && !worn.empty() ? 1 : 0;
      EXPECT_EQ(viewer->callsTo(*owner), expected)
          << viewer->nickname() << " of " << owner->nickname();
    }
  }
  engine::ContextScope scope(*b.ctx);
  EXPECT_EQ(b.copyOf(b)->object().name().rfind("Female", 0), 0u);
}

TEST_F(CustomizeOnline, ALateJoinerSeesTheOutfitsAndShowsItsOwn) {
  DressedClient& a = Dress("Ana123", {"Male", "cap", "backpack"});
  DressedClient& b = Dress("Bruno456", {"Female", "nohat", "backpack"});
  LoadCourse(a);
  Run(500);
  DressedClient& d = Dress("Dora321", {"Female", "cap", "nobag"});
  Settle();
  EXPECT_EQ(WornOn(d, a), (Names{"Hat", "Backpack"}));
  EXPECT_EQ(WornOn(d, b), Names{"Backpack"});
  EXPECT_EQ(WornOn(d, d), Names{"Hat"});
  EXPECT_EQ(WornOn(a, d), Names{"Hat"});
  EXPECT_EQ(WornOn(b, d), Names{"Hat"});
  engine::ContextScope scope(*d.ctx);
  EXPECT_EQ(d.callsTo(a), 1);
  EXPECT_EQ(d.callsTo(b), 1);
}

TEST_F(CustomizeOnline, APeerCannotDressAnothersCharacter) {
  DressedClient& a = Dress("Ana123", {"Male", "nohat", "nobag"});
  DressedClient& b = Dress("Bruno456", {"Female", "cap", "nobag"});
  DressedClient& c = Dress("Carla789", {"Male", "nohat", "nobag"});
  LoadCourse(a);
  engine::log::Capture log;
  {
    engine::ContextScope scope(*b.ctx);
    auto* view = b.copyOf(a)->GetComponent<engine::net::NetworkView>();
    view->Rpc(Customize::kRpcCust, engine::net::RpcTarget::OthersBuffered, engine::ValueList{1, 2});
  }
  Run(300);
  DressedClient& d = Dress("Dora321", {"Male", "nohat", "nobag"});
  Settle();
  for (DressedClient* viewer : {&a, &c, &d}) {
    EXPECT_TRUE(WornOn(*viewer, a).empty()) << viewer->nickname();
  }
  EXPECT_EQ(WornOn(d, b), Names{"Hat"});
  EXPECT_GE(log.Count("remote call \"RpcCust\" from actor 2 ('Bruno456') refused: the view takes "
                      "calls only from its owner (actor 1)"),
            3u);
}

}  // namespace
}  // namespace cumbre::test
