// Event sequences: steps that start together and fire after their own delays, measured from
// the start; stopping, restarting, and the host's lifetime.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "frame/Eventos.h"

namespace cumbre {
namespace {

// Runs Eventos sequences on a simulated clock and compares which steps fired, and when, with what
// is expected. Step adds to the sequence an Evento whose listener writes its name and time into
// fired_; Accion starts the listed steps together, and Run moves the clock on in ticks of this
// length. A tick is a tenth of a second, the same unit the records use, so a step's record names
// the tick it fired in.
constexpr float kEventosDt = 0.1f;

class Sequences : public ::testing::Test {
 protected:
  Sequences() : scope_(ctx_) {
    host_ = ctx_.world().CreateObject("Host");
    seq_ = host_->AddComponent<Eventos>();
  }
  // Adds a step that records its name and the game time it fired at.
  void Step(const std::string& name, float delay) {
    Evento step;
    step.tiempo = delay;
    // The name is captured by value because the listener runs long after the parameter is gone.
    // Adding 0.5 before the cut rounds to the nearest tenth, so a clock at 1.4999 is still
    // recorded as 15.
    step.evento.AddListener([this, name] {
      fired_.push_back(name + "@" +
                       std::to_string(static_cast<int>(ctx_.clock().time() * 10 + 0.5)));
    });
    seq_->eventos.push_back(std::move(step));
  }
  void Run(float seconds) { ctx_.Advance(seconds, kEventosDt); }

  engine::Context ctx_;
  engine::ContextScope scope_;
  engine::Object* host_;
  Eventos* seq_;
  std::vector<std::string> fired_;  // "name@tenths of a second"
};

TEST_F(Sequences, DelaysCountFromTheStartAndZeroFiresInsideAccion) {
  Run(0.5f);
  Step("later", 2.0f);
  Step("now", 0);
  Step("soon", 1.0f);
  seq_->Accion();
  // The zero delay fires before Accion returns, with no tick run. The others count from the start
  // at 0.5 s, whatever their place in the list: 0.5 + 1.0 gives 15 and 0.5 + 2.0 gives 25.
  EXPECT_EQ(fired_, std::vector<std::string>{"now@5"});
  Run(3.0f);
  EXPECT_EQ(fired_, (std::vector<std::string>{"now@5", "soon@15", "later@25"}));
}

TEST_F(Sequences, DetenerSkipsPendingSteps) {
  Step("a", 1.0f);
  Step("b", 2.0f);
  seq_->Accion();
  Run(1.5f);
  seq_->Detener();
  Run(2.0f);
  EXPECT_EQ(fired_, std::vector<std::string>{"a@10"});
}

TEST_F(Sequences, AccionAfterDetenerRevivesTheOldPendingStepToo) {
  Step("a", 1.0f);
  seq_->Accion();
  Run(0.5f);
  seq_->Detener();
  // The first run, due at 1.0 s, is still waiting when the sequence starts again, so it fires at
  // its old time beside the new one, due at 0.5 + 1.0 = 1.5 s.
  seq_->Accion();
  Run(2.0f);
  EXPECT_EQ(fired_, (std::vector<std::string>{"a@10", "a@15"}));
}

TEST_F(Sequences, AnInactiveHostOrAnEmptySequenceDoesNothing) {
  Step("a", 0);
  host_->SetActive(false);
  // A zero delay would fire inside this very call if the host were active.
  seq_->Accion();
  EXPECT_TRUE(fired_.empty());

  auto* empty = ctx_.world().CreateObject("Empty")->AddComponent<Eventos>();
  empty->Accion();
  empty->Detener();
}

TEST_F(Sequences, DeactivatingOrDestroyingTheHostEndsPendingStepsSilently) {
  Step("a", 1.0f);
  seq_->Accion();
  host_->SetActive(false);
  // Active again well before the delay is over, yet the pending run does not come back:
  // deactivation ended it for good.
  host_->SetActive(true);
  Run(2.0f);
  EXPECT_TRUE(fired_.empty());

  seq_->Accion();
  ctx_.world().Destroy(host_);
  Run(2.0f);
  EXPECT_TRUE(fired_.empty());
}

TEST_F(Sequences, ExecuteInStartRunsAtTheFirstTick) {
  Step("a", 0);
  // Set after the component was added but before any tick, which is early enough. The longer run
  // at the end shows that the sequence starts only once.
  seq_->ExecuteInStart = true;
  EXPECT_TRUE(fired_.empty());
  Run(kEventosDt);
  EXPECT_EQ(fired_.size(), 1u);
  Run(1.0f);
  EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(Sequences, AStepRunsOnTheHostItIsGiven) {
  auto* other = ctx_.world().CreateObject("Other")->AddComponent<Eventos>();
  Step("a", 1.0f);
  seq_->eventos[0].Ejecutar(*other);
  host_->SetActive(false);  // not the step's host
  Run(1.5f);
  EXPECT_EQ(fired_, std::vector<std::string>{"a@10"});
  seq_->eventos[0].Ejecutar(*other);
  // Stopping takes the same host the step was run on, here other and not the sequence's own.
  seq_->eventos[0].Detener(*other);
  Run(1.5f);
  EXPECT_EQ(fired_.size(), 1u);
}

// A pending run finds its step where the step list has put it when the delay ends, and a run
// whose step is gone ends without firing.
TEST_F(Sequences, PendingStepsFollowTheirStepThroughTheList) {
  // The waiting runs live on this component through all the cases, so destroying host_ takes away
  // the step list but not the host of the runs.
  auto* other = ctx_.world().CreateObject("Other")->AddComponent<Eventos>();
  struct Case {
    const char* name;
    // The changes reach seq_ and host_ through the fixture when they are called, so they act on
    // the objects of the current case although the table is built before those exist.
    std::function<void()> change;  // applied while "a" (1 s) and "b" (2 s) wait
    std::vector<std::string> fired;
  };
  const Case cases[] = {
      {"the list reallocates",
       [&] {
         // Enough additions to make the vector move its elements while "a" and "b" wait. The added
         // steps are never started, so they leave no record.
         for (int i = 0; i < 64; ++i) Step("late", 100.0f);
       },
       {"a@10", "b@20"}},
      {"the first step is erased", [&] { seq_->eventos.erase(seq_->eventos.begin()); }, {"b@20"}},
      {"the list is cleared", [&] { seq_->eventos.clear(); }, {}},
      {"the sequence is destroyed while another component runs its steps",
       [&] {
         ctx_.world().Destroy(host_);
         Run(kEventosDt);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = ctx_.world().CreateObject("Host");
    seq_ = host_->AddComponent<Eventos>();
    // Turns false once the object is destroyed, which the raw host_ cannot show; the cleanup below
    // relies on it, as the last case destroys the host itself.
    const engine::Ref<engine::Object> sequence(host_);
    Step("a", 1.0f);
    Step("b", 2.0f);
    for (Evento& step : seq_->eventos) step.Ejecutar(*other);
    const float start = ctx_.clock().time();
    Run(0.5f);
    c.change();
    // Drops the records of earlier cases. Half a second in, neither step of this case was due yet.
    fired_.clear();
    Run(3.0f);
    // Times counted from the start of this case.
    std::vector<std::string> relative;
    for (const auto& f : fired_) {
      // The clock runs on from case to case: with a start at 3.6 s, "b@56" becomes 56 - 36 = 20.
      const int tenths = std::stoi(f.substr(f.find('@') + 1)) - static_cast<int>(start * 10 + 0.5f);
      relative.push_back(f.substr(0, f.find('@')) + "@" + std::to_string(tenths));
    }
    EXPECT_EQ(relative, c.fired);
    if (sequence) ctx_.world().Destroy(sequence.get());
    Run(kEventosDt);
  }
}

TEST_F(Sequences, ACopiedStepIsAStepOfItsOwn) {
  Step("a", 1.0f);
  seq_->Accion();
  // Copied while the original waits. The pending run belongs to the original and ends with it when
  // the list is cleared; the copy keeps the listener but fires only when it is run itself.
  std::vector<Evento> copies(seq_->eventos);
  seq_->eventos.clear();
  Run(2.0f);
  EXPECT_TRUE(fired_.empty());
  copies[0].Ejecutar(*seq_);
  Run(2.0f);
  EXPECT_EQ(fired_.size(), 1u);
}

}  // namespace
}  // namespace cumbre
