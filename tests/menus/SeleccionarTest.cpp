// The menu's character and option screens: what is chosen when they are first shown, what the
// buttons choose, what the preferences store and the run's saved settings keep, and what the
// preview models show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "tests/menus/SeleccionMenu.h"

namespace cumbre::test {
namespace {

// Shows, hides and presses the character and pack screens of SeleccionMenu, then compares the
// places where a choice ends up: the screen's chosen entry, the preference under the screen's key,
// the run's record in SaveLoad, and the models, pieces and previews switched on. Showing a screen
// already makes a choice, so preferences, flags and listeners meant for that first choice must be
// set before Show. SaveLoad::firstTimeCharacter is shared by both kinds of screen and helps decide
// whether a saved id that matches nothing is replaced or kept.
class SeleccionarTest : public ::testing::Test {
 protected:
  SeleccionarTest() : scope_(ctx_), menu_(ctx_.world()) {}

  engine::PrefsStore& prefs() { return ctx_.prefs(); }
  SeleccionarObjeto* pack(const std::string& id) { return menu_.packs.at(id); }
  // Turns a null choice into an empty text, so that the case tables can state "nothing chosen" as
  // a plain value.
  std::string chosen() const {
    const Jugador* j = menu_.characters->actualSelect();
    return j ? j->idName : "";
  }
  // Reads the object's own switch, whatever its parents' state.
  bool shown(engine::Object* o) const { return o->activeSelf(); }
  // Which pieces of a pack each character model wears.
  std::vector<std::string> Worn(const std::string& character, const MenuPack& pack) const {
    std::vector<std::string> worn;
    for (const MenuOption& option : pack.options) {
      // The "nothing" option has to be skipped first: it has no piece, and Piece would throw on
      // the lookup. The piece's own switch counts, so a piece on a hidden model is still reported
      // as worn.
      if (!option.empty && menu_.Piece(character, option.id)->activeSelf()) {
        worn.push_back(option.id);
      }
    }
    return worn;
  }
  // The run's choices, as "pack=option:number@key" in their order.
  std::vector<std::string> Choices() const {
    std::vector<std::string> out;
    for (const CustomizeObjs& c : menu_.save->customizeObj) {
      out.push_back(c.idPack + "=" + c.idObj + ":" + std::to_string(c.extraId) + "@" +
                    c.HashtableName);
    }
    return out;
  }

  // The order of these three matters: the scope makes the context current, and the menu's
  // constructor looks up SaveLoad and creates its objects in that context. They are destroyed in
  // reverse, the context last.
  engine::Context ctx_;
  engine::ContextScope scope_;
  SeleccionMenu menu_;
};

TEST_F(SeleccionarTest, WithNothingSavedTheFirstCharacterIsChosenShownAndSaved) {
  int selected = 0;
  int unselected = 0;
  // Attached before Show, because the first choice is made as the screen is switched on.
  menu_.characters->jugadores[0].Selected.AddListener([&] { ++selected; });
  menu_.characters->jugadores[1].UnSelected.AddListener([&] { ++unselected; });
  menu_.Show(menu_.characters);
  EXPECT_EQ(chosen(), "Male");
  EXPECT_EQ(prefs().GetString("jugadores"), "Male");
  EXPECT_EQ(menu_.save->PlayerId, "Male");
  EXPECT_TRUE(shown(menu_.Model("Male")));
  EXPECT_FALSE(shown(menu_.Model("Female")));
  EXPECT_EQ(selected, 1);
  // Female is told she is not selected although she was never chosen before.
  EXPECT_EQ(unselected, 1);
}

// A saved id that names no character gives way to the first one only when it is the first showing
// and guardarSeleccion is off; either condition failing leaves it in the preferences with nothing
// chosen.
struct SavedCharacterCase {
  const char* name;
  const char* saved;
  bool guardarSeleccion;
  bool firstShowing;
  const char* chosen;     // empty: nothing chosen
  const char* keptSaved;  // under "jugadores" afterwards
};

class SavedCharacter : public SeleccionarTest,
                       public ::testing::WithParamInterface<SavedCharacterCase> {};

TEST_P(SavedCharacter, IsKeptOrPrunedOnTheFirstShowing) {
  const SavedCharacterCase& c = GetParam();
  prefs().SetString("jugadores", c.saved);
  SaveLoad::firstTimeCharacter.get() = c.firstShowing;
  menu_.characters->guardarSeleccion = c.guardarSeleccion;
  engine::log::Capture log;
  menu_.Show(menu_.characters);
  EXPECT_EQ(chosen(), c.chosen);
  EXPECT_EQ(prefs().GetString("jugadores"), c.keptSaved);
  // The run's record follows the actual choice, not the preference: in StaleKept it stays empty
  // while "Ghost" remains saved.
  EXPECT_EQ(menu_.save->PlayerId, c.chosen);
  const bool unknown = std::string(c.chosen).empty();
  // Checked both ways: the message must appear when nothing is chosen and must be absent
  // otherwise. StalePruned therefore replaces "Ghost" without reporting it.
  EXPECT_EQ(log.Contains("no player with this name was found"), unknown);
  if (unknown) {
    EXPECT_FALSE(shown(menu_.Model("Male")));
    EXPECT_FALSE(shown(menu_.Model("Female")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedCharacter,
    ::testing::Values(SavedCharacterCase{"Offered", "Female", false, true, "Female", "Female"},
                      SavedCharacterCase{"StalePruned", "Ghost", false, true, "Male", "Male"},
                      SavedCharacterCase{"StaleKept", "Ghost", true, true, "", "Ghost"},
                      SavedCharacterCase{"StaleLaterInTheRun", "Ghost", false, false, "", "Ghost"},
                      SavedCharacterCase{"EmptyPruned", "", false, true, "Male", "Male"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SeleccionarTest, AButtonChoosesACharacterAndAnUnknownOneHidesThemAllButKeepsTheChoice) {
  menu_.Show(menu_.characters);
  int femaleSelected = 0;
  // Added after the opening, which chose Male, so the count covers the button press alone.
  menu_.characters->jugadores[1].Selected.AddListener([&] { ++femaleSelected; });
  menu_.Press(menu_.characters, "Female");
  EXPECT_EQ(chosen(), "Female");
  EXPECT_EQ(femaleSelected, 1);
  EXPECT_FALSE(shown(menu_.Model("Male")));
  EXPECT_TRUE(shown(menu_.Model("Female")));
  EXPECT_EQ(prefs().GetString("jugadores"), "Female");
  EXPECT_EQ(menu_.save->PlayerId, "Female");

  engine::log::Capture log;
  // The line break in the id must come out as "?" in the message, which keeps the log entry on one
  // line.
  menu_.Press(menu_.characters, "Ghost\n");
  EXPECT_TRUE(
      log.Contains("no player with this name was found (\"Ghost?\"); every character is "
                   "hidden and the choice stays \"Female\""));
  EXPECT_EQ(chosen(), "Female");
  EXPECT_FALSE(shown(menu_.Model("Male")));
  EXPECT_FALSE(shown(menu_.Model("Female")));
  // Hiding the models is the one effect of the unknown id; the preference and the run's record
  // still name Female.
  EXPECT_EQ(prefs().GetString("jugadores"), "Female");
  EXPECT_EQ(menu_.save->PlayerId, "Female");
}

TEST_F(SeleccionarTest, ClosingTheCharacterScreenEndsTheFirstShowing) {
  menu_.Show(menu_.characters);
  EXPECT_TRUE(SaveLoad::firstTimeCharacter.get());
  // Switching the screen off clears the flag, so the second showing behaves like the
  // StaleLaterInTheRun case.
  menu_.Hide(menu_.characters);
  EXPECT_FALSE(SaveLoad::firstTimeCharacter.get());
  // Shown again later in the run, a saved id that names no character is kept.
  prefs().SetString("jugadores", "Ghost");
  menu_.Show(menu_.characters);
  EXPECT_EQ(prefs().GetString("jugadores"), "Ghost");
}

TEST_F(SeleccionarTest, AnOptionIsShownOnItsScreenAndOnEveryCharacterAndBecomesTheRunsChoice) {
  const MenuPack& hats = kMenuPacks[0];
  // Two choices are in place beforehand, so that the opening of the hat screen can be seen to
  // remove the hat's entry and leave the map's alone.
  menu_.save->SetObject("hat", "crown", TypeData::Hashtable, 3, "HAT");
  menu_.save->SetObject("map", "forest", TypeData::Hashtable, 2, "MAP");
  menu_.Show(menu_.characters);
  menu_.Show(pack("hat"));
  // Nothing saved: the first option, the "nothing" one, which removes the pack's choice.
  EXPECT_EQ(pack("hat")->actualSelected()->idObj, "nohat");
  EXPECT_EQ(prefs().GetString("hat"), "nohat");
  EXPECT_EQ(Choices(), (std::vector<std::string>{"map=forest:2@MAP"}));
  EXPECT_TRUE(shown(menu_.Preview("nohat")));

  int capSelected = 0;
  pack("hat")->objetos[1].Selected.AddListener([&] { ++capSelected; });
  menu_.Press(pack("hat"), "cap");
  EXPECT_EQ(capSelected, 1);
  EXPECT_FALSE(shown(menu_.Preview("nohat")));
  EXPECT_TRUE(shown(menu_.Preview("cap")));
  EXPECT_EQ(prefs().GetString("hat"), "cap");
  EXPECT_EQ(Choices(), (std::vector<std::string>{"map=forest:2@MAP", "hat=cap:1@HAT"}));
  // Both models must wear the piece, though just one of them is on show, so that changing
  // character later keeps the outfit.
  for (const std::string& c : kMenuCharacters) {
    EXPECT_EQ(Worn(c, hats), std::vector<std::string>{"cap"}) << c;
  }

  // Choosing again removes the pack's old entry and appends the new one. From map=forest, hat=cap
  // the course gives hat=cap, map=course, and the crown then gives map=course, hat=crown.
  menu_.Press(pack("map"), "course");
  menu_.Press(pack("hat"), "crown");
  // A new choice of a pack goes to the end of the list.
  EXPECT_EQ(Choices(), (std::vector<std::string>{"map=course:1@MAP", "hat=crown:3@HAT"}));
  for (const std::string& c : kMenuCharacters) {
    EXPECT_EQ(Worn(c, hats), std::vector<std::string>{"crown"}) << c;
  }

  // The "nothing" option takes the entry out of the run's list and the piece off both models, and
  // adds no entry of its own.
  menu_.Press(pack("hat"), "nohat");
  EXPECT_EQ(Choices(), (std::vector<std::string>{"map=course:1@MAP"}));
  for (const std::string& c : kMenuCharacters) EXPECT_TRUE(Worn(c, hats).empty()) << c;
}

TEST_F(SeleccionarTest, AnUnknownOptionKeepsThePreviousChoiceOrShowsNothing) {
  menu_.Show(menu_.characters);
  SeleccionarObjeto* hats = pack("hat");
  // Before anything was chosen: every option hidden, nothing saved, nothing chosen.
  engine::log::Capture log;
  // Called directly while the hat screen is still off; showing it first would already have chosen
  // "nohat".
  hats->Seleccionar("tiara");
  EXPECT_TRUE(log.Contains("pack \"hat\" has no option \"tiara\" and none was chosen"));
  EXPECT_EQ(hats->actualSelected(), nullptr);
  EXPECT_FALSE(prefs().HasKey("hat"));
  EXPECT_TRUE(menu_.save->customizeObj.empty());

  menu_.Show(hats);
  menu_.Press(hats, "cap");
  // Unlike the character screen, which hides all its models on an unknown id, a pack screen goes
  // on showing the previous option.
  menu_.Press(hats, "tiara");
  EXPECT_TRUE(log.Contains("pack \"hat\" has no option \"tiara\"; \"cap\" stays chosen"));
  EXPECT_EQ(hats->actualSelected()->idObj, "cap");
  EXPECT_TRUE(shown(menu_.Preview("cap")));
  EXPECT_EQ(prefs().GetString("hat"), "cap");
  EXPECT_EQ(Choices(), (std::vector<std::string>{"hat=cap:1@HAT"}));
  EXPECT_EQ(Worn("Female", kMenuPacks[0]), std::vector<std::string>{"cap"});
}

// The same rule as for characters, with saveData in the part of guardarSeleccion: a stale id is
// replaced only on the first showing with saveData off.
struct SavedOptionCase {
  const char* name;
  const char* saved;
  bool saveData;
  bool firstShowing;
  const char* chosen;  // empty: nothing chosen
  const char* keptSaved;
};

class SavedOption : public SeleccionarTest,
                    public ::testing::WithParamInterface<SavedOptionCase> {};

TEST_P(SavedOption, IsKeptOrPrunedOnTheFirstShowing) {
  const SavedOptionCase& c = GetParam();
  prefs().SetString("bag", c.saved);
  // The pack screens read the character screen's flag, so it is set here although the character
  // screen is never shown.
  SaveLoad::firstTimeCharacter.get() = c.firstShowing;
  pack("bag")->saveData = c.saveData;
  menu_.Show(pack("bag"));
  const PlayerResource* option = pack("bag")->actualSelected();
  EXPECT_EQ(option ? option->idObj : "", c.chosen);
  EXPECT_EQ(prefs().GetString("bag"), c.keptSaved);
}

// A pruned id falls back to the first entry of the pack, "nobag", and that id is saved like any
// other option's.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedOption,
    ::testing::Values(SavedOptionCase{"Offered", "backpack", false, true, "backpack", "backpack"},
                      SavedOptionCase{"StalePruned", "sack", false, true, "nobag", "nobag"},
                      SavedOptionCase{"StaleKept", "sack", true, true, "", "sack"},
                      SavedOptionCase{"StaleLaterInTheRun", "sack", false, false, "", "sack"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace cumbre::test
