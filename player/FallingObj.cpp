/*
 * Runs a platform's fall as two chained routines: Countdown waits out the delay and any scripted
 * move of the local player, then starts Drop, which sinks the model and restores it. Both measure
 * time with CountSeconds, and Drop passes it Sink as the work for every frame. isExecute_ spans
 * the whole cycle, from the start of Countdown to the end of Drop, and turns away new triggers
 * meanwhile.
 */
#include "player/FallingObj.h"

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "frame/ManageGame.h"
#include "player/controlador.h"

namespace cumbre {

void FallingObj::OnStart() {
  const ManageGame* game = Game();
  control_ = engine::Ref<controlador>(
      game && game->jugador ? game->jugador->GetComponent<controlador>() : nullptr);
  // Taken once at the start, so repeated falls return to the same place and do not drift.
  if (model) originalPos_ = model->position();
}

void FallingObj::StartDesactiveObt(int timeToDie) {
  if (isExecute_) return;
  RestartRoutine(kCountdown, Countdown(timeToDie));
}

// A counted second lasts until the first frame that finds a full second gathered: one frame
// longer than a second.
engine::Routine FallingObj::CountSeconds(int n, std::function<void(int)> each) {
  // With frames of 0.25 s, four frames gather 1.0 and the fifth lowers n, so a counted second
  // takes 1.25 s. The surplus is discarded, and the callback also sees the final 0.
  float counter = 0;
  while (n > 0) {
    if (counter >= 1) {
      --n;
      counter = 0;
    } else {
      counter += clock().deltaTime();
    }
    if (each) each(n);
    co_await engine::WaitFrame{};
  }
}

engine::Routine FallingObj::Countdown(int n) {
  isExecute_ = true;
  co_await CountSeconds(n, nullptr);
  while (PlayerBusy()) co_await engine::WaitFrame{};
  RestartRoutine(kDrop, Drop());
}

engine::Routine FallingObj::Drop() {
  Record("platform drop");
  // Sink also moves the model on the frames that lower the count, so the depth slightly exceeds
  // speedDrop times six: at 0.25 s a frame and speed 1, 30 frames sink it 7.5 units.
  co_await CountSeconds(kDropSeconds, std::bind_front(&FallingObj::Sink, this));
  if (trigger) trigger->object().SetActive(true);
  if (model) model->SetPosition(originalPos_);
  isExecute_ = false;
  Record("platform back");
}

void FallingObj::Sink(int secondsLeft) {
  // The count stays at 6 through the first second, so the trigger is hidden from the frame that
  // brings it to 5.
  if (secondsLeft < kDropSeconds && trigger) trigger->object().SetActive(false);
  if (model)
    model->SetPosition(model->position() - engine::Vec3(0, speedDrop * clock().deltaTime(), 0));
}

bool FallingObj::PlayerBusy() const {
  return control_ && control_->haciendo;
}

void FallingObj::Record(const char* what) const {
  const engine::Vec3 p = model ? model->position() : transform().position();
  context().journal().Record(
      "hazard", {{"what", what}, {"object", object().name()}, {"position", {p.x, p.y, p.z}}});
}

void FallingObj::Describe(engine::TypeBuilder<FallingObj>& t) {
  t.Field("trigger", &FallingObj::trigger)
      .Field("model", &FallingObj::model)
      .Field("speedDrop", &FallingObj::speedDrop);
  t.Method("StartDesactiveObt", &FallingObj::StartDesactiveObt);
}

}  // namespace cumbre
