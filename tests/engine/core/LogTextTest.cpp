// Outside text quoted in a log line: never a line or an escape sequence of its own, always short.
#include <gtest/gtest.h>

#include "engine/core/LogText.h"

namespace {

// A failing case prints what; text goes in and quoted is the exact result expected.
struct Case {
  const char* what;
  std::string text;
  std::string quoted;
};

TEST(LogText, ReplacesControlsAndInvalidUtf8AndBoundsTheLength) {
  // A valid but unwanted character becomes one '?' whatever its byte count, while invalid input
  // gives one '?' per byte. Some literals are split because the following b would be read as
  // another hex digit of the escape. The explicit length 6 keeps the text going past its embedded
  // nul.
  const Case cases[] = {
      {"plain", "Ana", "Ana"},
      {"accents and emoji stay", "Peñalara \xF0\x9F\x8F\x94", "Peñalara \xF0\x9F\x8F\x94"},
      {"newline and carriage return", "a\nWARN forged\r", "a?WARN forged?"},
      {"terminal escape", "\x1b[31mred\x1b[0m", "?[31mred?[0m"},
      {"nul, tab, delete", std::string("a\0b\tc\x7f", 6), "a?b?c?"},
      {"C1 next line",
       "a\xC2\x85"
       "b",
       "a?b"},
      {"line separator",
       "a\xE2\x80\xA8"
       "b",
       "a?b"},
      {"right-to-left override",
       "a\xE2\x80\xAE"
       "b",
       "a?b"},
      {"lone continuation byte",
       "a\x80"
       "b",
       "a?b"},
      {"truncated sequence", "a\xE2\x80", "a??"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::LogText(c.text), c.quoted) << c.what;
}

TEST(LogText, CutsLongTextAtACharacterAndSaysHowLongItWas) {
  EXPECT_EQ(engine::LogText(std::string(10, 'x'), 4), "xxxx...(10 bytes)");
  // The fourth byte is the first half of a two-byte character, so the cut moves back to three
  // bytes. The suffix counts the bytes of the whole input and does not count towards the limit.
  EXPECT_EQ(engine::LogText("abc\xC3\xB1", 4), "abc...(5 bytes)");
  EXPECT_EQ(engine::LogText("abcd", 4), "abcd");
  EXPECT_EQ(engine::LogText(std::string(5000, 'y')).size(),
            engine::kLogTextBytes + std::string("...(5000 bytes)").size());
}

}  // namespace
