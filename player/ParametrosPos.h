#pragma once
// A glide of a character to a position and heading: what moves (the body or the transform), the
// destination, the speeds of the position and the turn, and the switches of the glide.
#include <array>
#include <string_view>
#include <utility>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace cumbre {

// What an alignment moves: the character-movement body's rigid body, or the transform.
enum class typeMove { rigibody = 0, transform = 1 };

}  // namespace cumbre

template <>
struct engine::EnumNames<cumbre::typeMove> {
  static constexpr std::array<std::pair<std::string_view, cumbre::typeMove>, 2> values{
      {{"rigibody", cumbre::typeMove::rigibody}, {"transform", cumbre::typeMove::transform}}};
};

namespace cumbre {

struct ParametrosPos {
  cumbre::typeMove typeMove = cumbre::typeMove::rigibody;
  engine::Vec3 target{0, 0, 0};
  // Progress per second of the position glide.
  float speedPos = 1;
  // Progress per second of the turn.
  float speedAngle = 1;
  // Also turn to `angle`.
  bool useRot = false;
  bool lockJoystick = false;
  // Also move vertically, with gravity off.
  bool useAxisY = false;
  // Euler x and y of the final heading; only y is applied.
  engine::Vec2 angle{0, 0};
  // The glide runs on another client's copy of the character.
  bool callByClone = false;

  ParametrosPos() = default;
  ParametrosPos(cumbre::typeMove move, engine::Vec3 target, float speedPos, float speedAngle,
                bool useRot, bool lockJoystick, bool useAxisY, engine::Vec2 angle, bool callByClone)
      : typeMove(move),
        target(target),
        speedPos(speedPos),
        speedAngle(speedAngle),
        useRot(useRot),
        lockJoystick(lockJoystick),
        useAxisY(useAxisY),
        angle(angle),
        callByClone(callByClone) {}

  static void Describe(engine::StructBuilder<ParametrosPos>& s) {
    s.Field("typeMove", &ParametrosPos::typeMove)
        .Field("target", &ParametrosPos::target)
        .Field("speedPos", &ParametrosPos::speedPos)
        .Field("speedAngle", &ParametrosPos::speedAngle)
        .Field("useRot", &ParametrosPos::useRot)
        .Field("lockJoystick", &ParametrosPos::lockJoystick)
        .Field("useAxisY", &ParametrosPos::useAxisY)
        .Field("angle", &ParametrosPos::angle)
        .Field("callByClone", &ParametrosPos::callByClone);
  }
};

}  // namespace cumbre
