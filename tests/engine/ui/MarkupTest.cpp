/*
 * Checks the text markup from three sides: stripping it to the shown text, escaping typed text so
 * that it cannot act as markup, and parsing it into styled runs. Tags that are not recognised stay
 * visible as text, so the tables mix valid, unknown and incomplete ones. The last test ties the
 * functions together: the texts of the parsed runs, joined, must equal the stripped text.
 */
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
    // The typed text goes inside a real colour tag, where a "</color>" of its own could close it
    // early. Escaping also covers the ampersand, so a typed "&lt;" shows as those four characters
    // and not as "<".
    const std::string notice = "<color=#00ffffff>" + EscapeMarkup(typed) + "</color>";
    EXPECT_EQ(StripMarkup(notice), typed);
  }
}

// The shown text of a parse, with each run's colour and size, as one line: "text|r,g,b,a|size".
std::string Describe(const std::vector<MarkupRun>& runs) {
  std::string out;
  for (const MarkupRun& run : runs) {
    const Color c = run.style.color;
    // Channels run from 0 to 1. Adding 0.5 before the cut to int rounds to the nearest step, so
    // alpha 80 in hex comes back as 128 even if the float product lands just below it.
    out += run.text + "|" + std::to_string(static_cast<int>(c.r * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(c.g * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(c.b * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(c.a * 255 + 0.5f)) + "|" +
           std::to_string(run.style.size) + (run.style.bold ? "|b" : "") + ";";
  }
  return out;
}

TEST(Markup, ParseGivesRunsInTheirColoursAndSizes) {
  const struct {
    const char* markup;
    const char* runs;
  } cases[] = {
      {"plain", "plain|255,255,255,255|14;"},
      {"<color=#ff000080>red</color> on", "red|255,0,0,128|14; on|255,255,255,255|14;"},
      {"<color=#00ff00>a<size=30>b</size></color>c",
       "a|0,255,0,255|14;b|0,255,0,255|30;c|255,255,255,255|14;"},
      {"<color=orange>x", "x|255,165,0,255|14;"},
      {"<b>bold</b>", "bold|255,255,255,255|14|b;"},
      // Unreadable values keep the style; stray closers change nothing; entities are text.
      {"<color=#zz0000>x</color><size=-3>y</size></b>z", "xyz|255,255,255,255|14;"},
      {"1 &lt; 2", "1 < 2|255,255,255,255|14;"},
      {"<unknown>x", "<unknown>x|255,255,255,255|14;"},
  };
  for (const auto& c : cases) {
    // The default style is white, size 14 and not bold, which is what text outside any tag shows.
    // Neighbouring pieces with the same style come back as one run, as in "xyz".
    EXPECT_EQ(Describe(ParseMarkup(c.markup, MarkupStyle{})), c.runs) << c.markup;
  }
}

TEST(Markup, ParseShowsWhatStripShows) {
  // The last sample closes its tags in the wrong order; both functions must still agree on the
  // shown text.
  for (const char* markup : {"<color=#00ffffff>Ana</color> joined", "a < b > c", "<size=>x",
                             "&amp;&lt;<i>i</i>", "<color=red><b>x</color></b>"}) {
    std::string shown;
    for (const MarkupRun& run : ParseMarkup(markup, MarkupStyle{})) shown += run.text;
    EXPECT_EQ(shown, StripMarkup(markup)) << markup;
  }
}

}  // namespace
}  // namespace engine
