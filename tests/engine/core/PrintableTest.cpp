// Outside text on its way into a log line: no control character gets through, and a long text is
// cut at a character boundary with a mark.
#include <gtest/gtest.h>

#include "engine/core/Printable.h"

namespace engine {
namespace {

struct PrintableCase {
  const char* name;
  std::string text;
  size_t maxLength;
  std::string expected;
};

class PrintableText : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableText, ReplacesControlCharactersAndBoundsTheLength) {
  EXPECT_EQ(Printable(GetParam().text, GetParam().maxLength), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintableText,
    ::testing::Values(PrintableCase{"Plain", "Bruno", 64, "Bruno"},
                      PrintableCase{"Controls", "a\nb\x1b[2J\r\x7f\t", 64, "a?b?[2J???"},
                      PrintableCase{"AtTheLimit", "abcd", 4, "abcd"},
                      PrintableCase{"Cut", "abcdef", 4, "abcd..."},
                      // "é" is two bytes: the cut never splits it.
                      PrintableCase{"CutBeforeACharacter", "abc\xc3\xa9z", 4, "abc..."},
                      PrintableCase{"Empty", "", 4, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
