#pragma once
// One alignment of a non-player character: what moves, from where to where, how fast it moves
// and turns, and the heading (and pitch) it ends at. `typeMove` is carried for the scene; the
// mover moves the transform.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "player/ParametrosPos.h"

namespace cumbre {

struct ParametrosPosNpc {
  cumbre::typeMove typeMove = cumbre::typeMove::transform;
  engine::Ref<engine::Transform> objToPos;
  float speedPos = 1;
  float speedRot = 1;
  bool useRot = false;
  bool useAxisY = false;
  // Target pitch and heading, in degrees.
  engine::Vec2 angle{0, 0};
  engine::Vec3 startPos{0, 0, 0};
  engine::Vec3 endPos{0, 0, 0};

  ParametrosPosNpc(cumbre::typeMove move, engine::Transform* obj, engine::Vec3 start,
                   engine::Vec3 end, float rotSpeed, float posSpeed, bool rot, bool axisY,
                   engine::Vec2 finalAngle)
      : typeMove(move),
        objToPos(obj),
        speedPos(posSpeed),
        speedRot(rotSpeed),
        useRot(rot),
        useAxisY(axisY),
        angle(finalAngle),
        startPos(start),
        endPos(end) {}
};

}  // namespace cumbre
