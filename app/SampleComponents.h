#pragma once
// The small components of the sample scene: a spinning object, a beacon that blinks on a routine
// and raises an event, and a counter wired to that event in the scene file.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre::app {

class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

  void Tick() override;
  static void Describe(engine::TypeBuilder<Spinner>& t);
};

class Beacon : public engine::Component {
 public:
  float period = 1;
  engine::Ref<engine::Object> light;
  engine::Event<int> onBlink;

  void OnStart() override;
  static void Describe(engine::TypeBuilder<Beacon>& t);

 private:
  engine::Routine Blink();
  int blinks_ = 0;
};

class BlinkCounter : public engine::Component {
 public:
  void Count(int blinks);
  static void Describe(engine::TypeBuilder<BlinkCounter>& t);
};

void RegisterSampleTypes();

}  // namespace cumbre::app
