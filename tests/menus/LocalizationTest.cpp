// Texts in the current language: labels and dropdown options that follow a language change
// (at once on open panels, at the next opening on hidden ones), and messages of the game
// logic shown as timed message lines.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "frame/ManageEvent.h"
#include "menus/ShowMsm.h"
#include "menus/Traductor.h"
#include "tests/frame/MapScene.h"
#include "tests/menus/MenusFixture.h"

namespace cumbre::test {
namespace {

// The parameters follow the language numbers: 0 is Ing, 1 Esp, 2 Rus and 3 Por.
Texto Label(std::string ing, std::string esp, std::string rus, std::string por,
            std::vector<engine::Ref<engine::Text>> papel) {
  Texto texto;
  texto.Ing = std::move(ing);
  texto.Esp = std::move(esp);
  texto.Rus = std::move(rus);
  texto.Por = std::move(por);
  texto.papel = std::move(papel);
  return texto;
}

class Localization : public MenusFixture {
 protected:
  // The hub exists before a Panel is built, so the panel can hear language changes; one case
  // destroys it to do without.
  Localization() { hub = ctx.world().CreateObject("Hub")->AddComponent<ManageEvent>(); }

  // A hidden panel with one label, one dropdown and a Traductor for both.
  Traductor* Panel(bool executeStart) {
    panel = ctx.world().CreateObject("Panel");
    // Hidden while it is filled in, so the first Open is the first time the Traductor runs, with
    // its texts and ExecuteStart already set.
    panel->SetActive(false);
    label = Ui<engine::Text>("Label", panel);
    label->SetText("untranslated");
    dropdown = Ui<engine::Dropdown>("Quality", panel);
    dropdown->AddOptions(std::vector<std::string>{"?", "?", "?"});
    dropdown->captionText = Ui<engine::Text>("Caption");
    // The middle option is selected, so the caption checks expect the second text of a language,
    // such as "Mid" or "Media".
    dropdown->SetValue(1);
    auto* traductor = panel->AddComponent<Traductor>();
    traductor->ExecuteStart = executeStart;
    traductor->textos = {Label("Play", "Jugar", "Igrat", "Jogar", {label})};
    // Four lists of option texts in language order, then the dropdowns they apply to. The last
    // member, lista, starts empty and is filled by UpdateLanguaje.
    traductor->DropdownTextos = {{{"Low", "Mid", "High"},
                                  {"Baja", "Media", "Alta"},
                                  {"Nizkoe", "Srednee", "Vysokoe"},
                                  {"Baixa", "Media", "Alta"},
                                  {dropdown},
                                  {}}};
    return traductor;
  }
  void SetLanguage(int idioma) {
    // The number is stored before the event goes out, because listeners translate during Emit and
    // would otherwise write the previous language again.
    SaveLoad::idioma = idioma;
    ManageEvent::Emit(&ManageEvent::UpdateLanguage, "UpdateLanguage");
  }
  void Open() {
    panel->SetActive(true);
    ctx.Step(kDt);
  }
  void Close() { panel->SetActive(false); }

  ManageEvent* hub = nullptr;
  engine::Object* panel = nullptr;
  engine::Text* label = nullptr;
  engine::Dropdown* dropdown = nullptr;
};

TEST_F(Localization, TheFirstOpeningWritesOnlyWhenAskedAndEveryLaterOneRewrites) {
  struct Case {
    bool executeStart;
    std::string firstOpening;
  };
  for (const Case& c : {Case{false, "untranslated"}, Case{true, "Play"}}) {
    SCOPED_TRACE(c.executeStart);
    Panel(c.executeStart);
    Open();
    EXPECT_EQ(label->text, c.firstOpening);
    Close();
    // Overwriting the label while the panel is closed proves that the second opening writes it
    // again, even though the language has not changed and whatever ExecuteStart says.
    label->SetText("scribbled");
    Open();
    EXPECT_EQ(label->text, "Play");
    EXPECT_EQ(dropdown->options()[2].text, "High");
    EXPECT_EQ(dropdown->captionText->text, "Mid");
    // The step completes the destruction before the next case builds its own panel under the same
    // name.
    ctx.world().Destroy(panel);
    ctx.Step(kDt);
  }
}

TEST_F(Localization, OpenPanelsFollowAChangeAtOnceAndHiddenOnesAtTheirNextOpening) {
  Traductor* traductor = Panel(true);
  Open();
  SetLanguage(1);
  // Checked without a step: an open panel is rewritten inside the Emit call.
  EXPECT_EQ(label->text, "Jugar");
  EXPECT_EQ(dropdown->options()[0].text, "Baja");
  EXPECT_EQ(dropdown->captionText->text, "Media");
  // One flag per language, with only the current one set: language 1 gives the second.
  EXPECT_EQ(traductor->textos[0].idiomas(), (std::array<bool, 4>{false, true, false, false}));
  Close();
  SetLanguage(2);
  EXPECT_EQ(label->text, "Jugar");
  Open();
  EXPECT_EQ(label->text, "Igrat");
  EXPECT_EQ(dropdown->captionText->text, "Srednee");
  // A language outside the four shows nothing rather than reading past the texts.
  SetLanguage(7);
  EXPECT_EQ(label->text, "");
}

TEST_F(Localization, WithoutAHubAPanelStillTranslatesOnOpening) {
  // The hub goes before the panel is built, so the Traductor finds none to listen to and depends
  // on its openings alone.
  ctx.world().Destroy(&hub->object());
  ctx.Step(kDt);
  Panel(true);
  SaveLoad::idioma = 3;
  Open();
  EXPECT_EQ(label->text, "Jogar");
  SetLanguage(1);  // nobody to announce it
  Close();
  Open();
  EXPECT_EQ(label->text, "Jugar");
}

TEST_F(Localization, AMissingLabelElementIsSkippedAndALabelWithoutElementsWritesNothing) {
  engine::Text* gone = Ui<engine::Text>("Gone");
  engine::Text* kept = Ui<engine::Text>("Kept");
  // The destroyed element comes first in the list, so stopping at it would leave the second one
  // unwritten.
  Texto texto = Label("Hi", "Hola", "Privet", "Ola", {gone, kept});
  ctx.world().Destroy(&gone->object());
  ctx.Step(kDt);
  SaveLoad::idioma = 1;
  texto.Escribir();
  EXPECT_EQ(kept->text, "Hola");
  Texto empty = Label("Hi", "Hola", "Privet", "Ola", {});
  empty.Escribir();
  // Language 1 is current, yet no flag is set, because there was no element to write to.
  EXPECT_EQ(empty.idiomas(), (std::array<bool, 4>{}));
}

TEST_F(Localization, ADropdownWithMoreOptionsThanTextsIsLoggedAndTheNextIsStillTranslated) {
  auto* shorter = Ui<engine::Dropdown>("Region");
  shorter->AddOptions(std::vector<std::string>{"a", "b", "c"});
  shorter->captionText = Ui<engine::Text>("RegionCaption");
  shorter->SetValue(2);
  auto* fitting = Ui<engine::Dropdown>("Fps");
  fitting->AddOptions(std::vector<std::string>{"a", "b"});
  fitting->captionText = Ui<engine::Text>("FpsCaption");
  // Region has three options for two texts and its selected value, 2, lies past them. The options
  // that have a text are still translated and the third keeps "c". The null entry between the
  // dropdowns must be passed over as well.
  DropDownText texts{{"us", "eu"}, {"ee.uu.", "europa"}, {}, {}, {shorter, nullptr, fitting}, {}};
  SaveLoad::idioma = 1;
  engine::log::Capture log;
  texts.UpdateLanguaje();
  EXPECT_TRUE(log.Contains("dropdown 'Region' (value 2)"));
  EXPECT_EQ(shorter->options()[0].text, "ee.uu.");
  EXPECT_EQ(shorter->options()[2].text, "c");
  EXPECT_EQ(fitting->options()[1].text, "europa");
  EXPECT_EQ(fitting->captionText->text, "ee.uu.");
  // One entry per language, the empty ones included, so a language number can serve as the index.
  EXPECT_EQ(texts.lista.size(), 4u);
}

// ---- messages ----

TEST(Messages, AMessageShowsInTheCurrentLanguageForTheGivenTime) {
  engine::Context ctx{"messages"};
  engine::ContextScope scope(ctx);
  MapScene scene(ctx);
  auto* message = ctx.world().CreateObject("Lever")->AddComponent<ShowMsm>();
  message->msm = {"Pull", "Tira", "Tyani", "Puxe"};
  // Reads the message lines under the scene's papel. A child can still be listed after its
  // destruction, so those no longer alive are left out.
  auto lines = [&] {
    std::vector<std::string> shown;
    for (engine::Object* child : scene.papel->object().children()) {
      if (child->alive()) shown.push_back(child->GetComponent<engine::Text>()->text);
    }
    return shown;
  };
  struct Case {
    int idioma;
    std::vector<std::string> shown;
  };
  // Language 5 has no text, so no line may appear at all, not even an empty one.
  for (const Case& c : {Case{2, {"Tyani"}}, Case{0, {"Pull"}}, Case{5, {}}}) {
    SaveLoad::idioma = c.idioma;
    message->Msm(1.5f);
    EXPECT_EQ(lines(), c.shown) << "language " << c.idioma;
    // The two advances bracket the 1.5 s: the line is still there after 1.4 s and gone after 1.6
    // s.
    ctx.Advance(1.4f, 0.1f);
    EXPECT_EQ(lines(), c.shown) << "language " << c.idioma;
    ctx.Advance(0.2f, 0.1f);
    EXPECT_TRUE(lines().empty()) << "language " << c.idioma;
  }
}

TEST(Messages, WithoutAGameManagerTheMessageIsLoggedNotShown) {
  engine::Context ctx{"messages"};
  engine::ContextScope scope(ctx);
  // No MapScene is built here, which is what leaves the context without a game manager, so the
  // types are registered directly.
  RegisterGameTypes();
  auto* message = ctx.world().CreateObject("Lever")->AddComponent<ShowMsm>();
  message->msm = {"Pull"};
  engine::log::Capture log;
  message->Msm(1);
  EXPECT_TRUE(log.Contains("'Lever': no game manager"));
}

}  // namespace
}  // namespace cumbre::test
