/*
 * Spins an object, blinks a light and logs the blinks. Beacon's routine runs from its start and
 * raises onBlink, while Describe exposes Count by name so that scene data can connect the two.
 */
#include "app/SampleComponents.h"

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace cumbre::app {

void Spinner::Tick() {
  // Scaling by frame time keeps the speed independent of frame rate: 90 degrees a second at 60
  // frames is 1.5 a frame.
  transform().Rotate({0, degreesPerSecond * clock().deltaTime(), 0});
}

void Spinner::Describe(engine::TypeBuilder<Spinner>& t) {
  t.Field("degreesPerSecond", &Spinner::degreesPerSecond);
}

void Beacon::OnStart() {
  StartRoutine("Blink", Blink());
}

engine::Routine Beacon::Blink() {
  while (true) {
    // Waiting first puts the first blink one period after the start.
    co_await engine::WaitSeconds{period};
    // Without a light the beacon still counts and raises its event.
    if (light) light->SetActive(!light->activeSelf());
    ++blinks_;
    context().journal().Record("event raised", {{"event", "onBlink"}, {"value", blinks_}});
    onBlink.Invoke(blinks_);
  }
}

void Beacon::Describe(engine::TypeBuilder<Beacon>& t) {
  t.Field("period", &Beacon::period)
      .Field("light", &Beacon::light)
      .Field("onBlink", &Beacon::onBlink);
}

void BlinkCounter::Count(int blinks) {
  engine::log::Info("{} saw the beacon blink {} time{} (t={:.2f}s)", object().name(), blinks,
                    blinks == 1 ? "" : "s", clock().time());
}

void BlinkCounter::Describe(engine::TypeBuilder<BlinkCounter>& t) {
  t.Method("Count", &BlinkCounter::Count);
}

void RegisterSampleTypes() {
  auto& registry = engine::Registry::Global();
  registry.Register<Spinner>();
  registry.Register<Beacon>();
  registry.Register<BlinkCounter>();
}

}  // namespace cumbre::app
