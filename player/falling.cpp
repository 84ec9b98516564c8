/*
 * Runs a small state machine over the character's height. Each grounded pass re-arms it at the
 * current height; airborne passes go through TrackTop, which freezes the top and may flag a hard
 * fall, and only then does SteerErratically touch the motor.
 */
#include "player/falling.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterMover.h"
#include "player/controlador.h"
#include "player/motor.h"

namespace cumbre {

void falling::OnStart() {
  control = engine::Ref<controlador>(GetComponent<controlador>());
}

bool falling::Grounded() const {
  const auto* mover = GetComponent<engine::CharacterMover>();
  return mover && mover->isGrounded();
}

void falling::CheckFalling() {
  if (!control) return;
  const float height = transform().position().y;
  if (Grounded()) {
    isFalling = true;
    fallingHard = false;
    fallStart = height;
    if (control->motor) control->motor->modifierAirControl = 1;
    return;
  }
  TrackTop(height);
  if (fallingHard) SteerErratically();
}

// Rising, the top follows the character; once it drops below the top, the fall has begun and
// counts as hard past `maxFallingAmount`.
void falling::TrackTop(float height) {
  // Once `isFalling` clears, the top stays frozen until the next grounded pass, even if the
  // character rises again. With a top of 50 and a limit of 30, the fall turns hard below height
  // 20.
  if (isFalling) {
    if (height < fallStart) {
      isFalling = false;
    } else {
      fallStart = height;
    }
  }
  if (!isFalling && fallStart - height > maxFallingAmount) fallingHard = true;
}

void falling::SteerErratically() {
  perling = context().random().Range(MinMaxControlAir.x, MinMaxControlAir.y);
  if (!control->motor) return;
  float& air = control->motor->modifierAirControl;
  // At 0.02 s a frame this closes 14% of the gap; the cap stops long frames from overshooting.
  air += (perling - air) * std::min(1.0f, kEase * clock().deltaTime());
}

void falling::Describe(engine::TypeBuilder<falling>& t) {
  t.Field("MinMaxControlAir", &falling::MinMaxControlAir)
      .Field("maxFallingAmount", &falling::maxFallingAmount)
      .Field("perling", &falling::perling)
      .Field("isFalling", &falling::isFalling)
      .Field("fallingHard", &falling::fallingHard);
}

}  // namespace cumbre
