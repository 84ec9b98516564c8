/*
 * Checks how a language index picks a text out of a span, an array of string pointers and a list
 * of lists. Tables of cases run each lookup with indices inside and outside the range, where a
 * position without an entry must give an empty text or a null list. The last test passes no index,
 * so there the result depends on SaveLoad::idioma.
 */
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

TEST(IdiomaTest, FourSeparateFieldsAndListsOfListsKeepTheSameBounds) {
  const std::string ing = "Play", esp = "Jugar", por = "Jogar";
  // The null third field makes 2 a position inside the array with no text, and it must read as
  // empty just like 4 and -1.
  const std::array<const std::string*, kIdiomas> fields{&ing, &esp, nullptr, &por};
  const std::vector<std::vector<std::string>> lists{{"a"}, {"b"}};
  struct Case {
    int idioma;
    std::string field;
    const std::vector<std::string>* list;
  };
  const Case cases[] = {
      {0, "Play", &lists[0]}, {1, "Jugar", &lists[1]}, {2, "", nullptr},
      {3, "Jogar", nullptr},  {4, "", nullptr},        {-1, "", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Localized(fields, c.idioma), c.field) << "language " << c.idioma;
    // Compares addresses, so the result must point at the element inside lists and not at an equal
    // copy.
    EXPECT_EQ(LocalizedEntry(std::span(lists), c.idioma), c.list) << "language " << c.idioma;
  }
}

TEST(IdiomaTest, FollowsTheCurrentLanguage) {
  engine::Context ctx;
  engine::ContextScope scope(ctx);
  const std::array<std::string, 4> four{"Hello", "Hola", "Privet", "Ola"};
  // Nothing has set a language in this fresh context, so index 0 applies.
  EXPECT_EQ(Localized(four), "Hello");
  SaveLoad::idioma = 2;
  EXPECT_EQ(Localized(four), "Privet");
}

}  // namespace
}  // namespace cumbre
