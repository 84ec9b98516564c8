#pragma once
// Watches the local character's falls: it tracks the top of each jump or drop, and once the
// character has dropped more than `maxFallingAmount` below it, air steering turns erratic (the
// motor's air-control factor eases every frame towards a fresh random value in
// `MinMaxControlAir`). Landing gives full air control back.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace cumbre {

class controlador;

class falling : public engine::Component {
 public:
  // How fast, per second, the air-control factor moves towards the random value.
  static constexpr float kEase = 7;

  engine::Vec2 MinMaxControlAir{0, 1};
  float maxFallingAmount = 30;
  float perling = 0;
  // The top of the fall is still being tracked.
  bool isFalling = false;
  bool fallingHard = false;

 private:
  engine::Ref<controlador> control;
  float fallStart = 0;

 public:
  // One pass of the watch; the controller runs it every frame on the local character.
  void CheckFalling();

  void OnStart() override;

  static void Describe(engine::TypeBuilder<falling>& t);

 private:
  bool Grounded() const;
  void TrackTop(float height);
  void SteerErratically();
};

}  // namespace cumbre
