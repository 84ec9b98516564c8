#pragma once
// An engine service that takes part in a client's frame (physics, animation, the network...).
// Systems run in the order they were added, at the stages of the frame named below.
namespace engine {

class System {
 public:
  virtual ~System() = default;
  // Before the fixed steps: input is sampled here.
  virtual void BeginFrame(float /*dt*/) {}
  // Inside each fixed step, after every component's physics tick.
  virtual void PhysicsStep(float /*fixedDt*/) {}
  // After every fixed step's physics step: trigger and contact callbacks.
  virtual void AfterPhysicsStep() {}
  // After the frame tick and the routines: animators, root motion, IK.
  virtual void Animate(float /*dt*/) {}
  // After the late tick: cameras, audio gains, visibility.
  virtual void LateFrame(float /*dt*/) {}
  // Last in the frame, after deferred destruction.
  virtual void NetworkSend() {}
};

}  // namespace engine
