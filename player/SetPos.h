#pragma once
// Glides a character to a position and heading (a ParametrosPos record) before or while a
// scripted animation plays: ledge grabs carry the local character and the other clients' copies
// of it this way. A routine works out one position step and one yaw step per frame, linearly
// from the pose at the start; the physics ticks apply them one at a time, to the rigid body or to
// the transform. The routine gives up after 6 s, still applying what it queued.
//
// The character counts as arrived only once the steps are applied and it really stands at the
// target: a character that something blocked on the way does not report arrival.
//
// On a copy (`callByClone`) it leaves the local player alone (joystick, scripted-action flags,
// gravity) and holds the copy's state stream off while it moves it.
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "player/ParametrosPos.h"

namespace cumbre {

class controlador;

class SetPos : public engine::Component {
 public:
  static constexpr float kGiveUp = 6;
  // How near the target the character must really be to count as arrived.
  static constexpr float kArrived = 0.05f;
  // A step shorter than this (squared) is no step.
  static constexpr float kNoStep = 1e-10f;

  std::deque<engine::Vec3> valuePos;
  std::deque<float> valueRot;
  ParametrosPos parametros;

 private:
  engine::Ref<controlador> control;
  bool listo = false;
  bool isInit = false;
  bool hasParametros = false;

 public:
  // Stores the record and enables the component, which starts the glide; on an enabled component
  // only the record is replaced and the running glide goes on with it.
  void SetParameterAndStart(const ParametrosPos& record);
  // Ends the glide at once. The scripted-action flags, the stand-up override and the gravity
  // switch stay as they are: they belong to the caller.
  void ForceStop();
  // Ends a copy's glide and gives its pose back to the state stream.
  void ForceStopClone();
  // The character stands at the target (measured after the last step was applied).
  bool arrived() const { return listo; }
  // The physics ticks are applying steps.
  bool applying() const { return isInit; }

  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void PhysicsTick() override;

  static void Describe(engine::TypeBuilder<SetPos>& t);

 private:
  controlador* Control();
  void EndExecute();
  void BeginLocalAction(controlador& c) const;
  engine::Vec3 Position() const;
  bool MovesTransform() const;
  void MoveBy(engine::Vec3 step) const;
  void TurnBy(float yawDegrees) const;
  bool ReallyThere() const;
  // One frame of the position glide; true once it has nothing left to queue.
  bool StepPosition(engine::Vec3 begin, engine::Vec3& start, float& t);
  bool StepRotation(engine::Vec3 begin, engine::Vec3& start, float& t);
  bool Drained() const { return valuePos.empty() && valueRot.empty(); }

  engine::Routine Execute();
};

}  // namespace cumbre
