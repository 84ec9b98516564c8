#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "frame/Idioma.h"
#include "frame/SaveLoad.h"

namespace cumbre {
namespace {

TEST(IdiomaTest, PicksTheLanguageAndNeverReadsOutOfRange) {
  const std::array<std::string, 4> four{"Hello", "Hola", "Privet", "Ola"};
  const std::vector<std::string> two{"Hello", "Hola"};
  struct Case {
    std::span<const std::string> texts;
    int idioma;
    std::string expected;
  };
  const Case cases[] = {
      {four, 0, "Hello"}, {four, 1, "Hola"}, {four, 3, "Ola"}, {four, 4, ""},
      {four, -1, ""},     {two, 1, "Hola"},  {two, 2, ""},     {{}, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Localized(c.texts, c.idioma), c.expected) << "language " << c.idioma;
  }
}

TEST(IdiomaTest, FollowsTheCurrentLanguage) {
  engine::Context ctx;
  engine::ContextScope scope(ctx);
  const std::array<std::string, 4> four{"Hello", "Hola", "Privet", "Ola"};
  EXPECT_EQ(Localized(four), "Hello");
  SaveLoad::idioma = 2;
  EXPECT_EQ(Localized(four), "Privet");
}

}  // namespace
}  // namespace cumbre
