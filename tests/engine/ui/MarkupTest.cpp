#include <gtest/gtest.h>

#include "engine/ui/Markup.h"

namespace engine {
namespace {

TEST(Markup, StripShowsWhatTheMarkupDisplays) {
  const struct {
    const char* markup;
    const char* shown;
  } cases[] = {
      {"<color=#00ffffff>Ana</color> joined", "Ana joined"},
      {"<b>bold</b> <i>it</i> <size=30>big</size>", "bold it big"},
      {"a < b > c", "a < b > c"},
      {"<unknown>x", "<unknown>x"},
      {"<color=>x", "<color=>x"},
      {"1 &lt; 2 &amp;&amp; Tom & Jerry", "1 < 2 && Tom & Jerry"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripMarkup(c.markup), c.shown) << c.markup;
}

TEST(Markup, EscapedFragmentsShowExactlyAsTyped) {
  for (const char* typed :
       {"</color><color=red>pwn", "<size=300>", "&lt;b&gt;", "plain", "a&b<>"}) {
    const std::string notice = "<color=#00ffffff>" + EscapeMarkup(typed) + "</color>";
    EXPECT_EQ(StripMarkup(notice), typed);
  }
}

}  // namespace
}  // namespace engine
