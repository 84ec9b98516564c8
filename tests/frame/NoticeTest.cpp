// Notices that name another player: the lobby's number is dropped and whatever the player
// typed shows exactly as typed, never as markup.
#include <gtest/gtest.h>

#include "engine/ui/Markup.h"
#include "frame/Notice.h"

namespace cumbre {
namespace {

struct NameCase {
  const char* name;
  std::string nickname;
  std::string shown;  // what the display name shows on screen
};

class DisplayNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DisplayNames, ShowTheNicknameAsTypedLessItsNumber) {
  const std::string notice = Notice(GetParam().nickname, "took the lever");
  EXPECT_EQ(engine::StripMarkup(notice), GetParam().shown + " took the lever");
  // The player's text opens and closes nothing: the notice keeps exactly its own two colours.
  EXPECT_EQ(notice, "<color=#00ffffff>" + DisplayName(GetParam().nickname) +
                        "</color> <color=#ffa500ff>took the lever</color>");
  EXPECT_EQ(DisplayName(GetParam().nickname).find('<'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Nicknames, DisplayNames,
    ::testing::Values(NameCase{"Plain", "Ana123", "Ana"},
                      NameCase{"ThreeOrFewerShownWhole", "Bo7", "Bo7"}, NameCase{"Empty", "", ""},
                      NameCase{"ClosesTheColour", "</color><color=red>X123",
                               "</color><color=red>X"},
                      NameCase{"Resizes", "<size=300>BIG</size>555", "<size=300>BIG</size>"},
                      NameCase{"EntityTyped", "&lt;b&gt;123", "&lt;b&gt;"},
                      NameCase{"HalfATag", "<colo999", "<colo"},
                      NameCase{"MultiByte", "Zoë€€€", "Zoë"},
                      NameCase{"AccentInTheNumber", "José12é", "José"}),
    [](const auto& info) { return info.param.name; });

TEST(NameTags, WrapTheDisplayNameInTheNameColour) {
  EXPECT_EQ(NameTag("Caro789"), "<color=#00ffffff>Caro</color>");
  EXPECT_EQ(engine::StripMarkup(NameTag("<b>Caro</b>789")), "<b>Caro</b>");
}

TEST(Notices, KeepTheGamesOwnMessageMarkup) {
  EXPECT_EQ(Notice("Ana123", "<b>joined</b>"),
            "<color=#00ffffff>Ana</color> <color=#ffa500ff><b>joined</b></color>");
}

}  // namespace
}  // namespace cumbre
