#pragma once
// Ledge grabbing and climbing on a player character. While the local character is airborne,
// and not too near the ground, three probes (ahead, left, right) look for an object with one of
// `tags`; its `ledge` gives the grab point, and the character hangs there, carried into place by
// its SetPos. Hanging, the stick decides: forward climbs onto the top (the animation's root
// motion lifts the body), back or jump (after the first half second) lets go, and detection then
// stays off until the character has landed.
//
// Each step reaches the other clients' copies through the character's view: "AccionRpc" (grab
// point, yaw), "ClimbTopRpc", "ClimbDownRpc" and "ResetRpc", sent by the owner only, taken from
// the owner only, checked before use. A copy never looks for ledges itself.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/net/CallDrops.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/Queries.h"
#include "player/ParametrosPos.h"

namespace cumbre {

class controlador;
class Eventos;

class climb : public engine::Component {
 public:
  static constexpr const char* kAccionRpc = "AccionRpc";
  static constexpr const char* kClimbTopRpc = "ClimbTopRpc";
  static constexpr const char* kClimbDownRpc = "ClimbDownRpc";
  static constexpr const char* kResetRpc = "ResetRpc";
  // Animator triggers: grab, climb up, let go.
  static constexpr const char* kLedge = "ledge";
  static constexpr const char* kEndLedge = "endledge";
  static constexpr const char* kDropLedge = "dropledge";
  static constexpr float kGroundProbe = 2;
  // A jump pressed this soon after the grab does not let go.
  static constexpr float kJumpGrace = 0.5f;
  static constexpr float kClimbStick = 0.3f;
  static constexpr float kDropStick = -0.4f;
  static constexpr float kClimbTime = 1.2f;

  float maxDistanceDetection = 1.7f;
  engine::Ref<engine::net::NetworkView> pv;
  engine::Ref<engine::Transform> posDetectLedge;
  engine::Ref<engine::Transform> posDetectGround;
  // Move type, speeds, turn and stick lock of the grab's glide; the rest is filled per grab.
  ParametrosPos parametrosPos;
  engine::Ref<engine::Transform> LeftDirection;
  engine::Ref<engine::Transform> RightDirection;
  std::vector<std::string> tags;
  engine::LayerMask ground;
  engine::LayerMask ledges;
  engine::Vec3 pointerPos{0, 0, 0};
  engine::Vec2 pointerAngle{0, 0};

 private:
  engine::Ref<controlador> control;

 public:
  // Hanging or climbing: detection is off.
  bool isOnLedge = false;
  // The player let go: detection stays off until the character is grounded again.
  bool Drop = false;
  bool ledgeDetect = false;

  // One detection pass; the controller runs it every frame on the local character.
  void LedgeDetection();
  // Grab at `position` facing `angleY`; told to the other clients.
  void Accion(engine::Vec3 position, float angleY);
  void ClimbTop();
  void ClimbDown();
  void ResetMove();
  void StartLedge(bool isClone);
  void EndLedge(bool isClone);
  void EndLedgeDown();
  void BackToMovement(bool isClone);
  void Posicionar(bool isClone);
  void SetAnimationInt(int value);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  static void Describe(engine::TypeBuilder<climb>& t);

 private:
  bool Online() const;
  bool IsClone() const;
  // Online and this client's own character: the steps are told to the others.
  bool Sends() const;
  bool Grounded() const;
  bool Dead() const;
  std::optional<engine::RaycastHit> Probe(const engine::Transform* origin, engine::Vec3 direction,
                                          float length, engine::LayerMask mask) const;
  void TryGrab(const engine::RaycastHit& hit);
  bool Grabbable(const engine::RaycastHit& hit) const;
  void SetTrigger(const char* name) const;
  void RunSequence(Eventos* sequence) const;
  void Record(const char* what) const;

  void Listen(const char* method, void (climb::*handler)(const engine::net::RpcCall&));
  bool Accepts(const engine::net::RpcCall& call, size_t arity);
  void Refuse(const engine::net::RpcCall& call, std::string_view why);
  void OnAccion(const engine::net::RpcCall& call);
  void OnClimbTop(const engine::net::RpcCall& call);
  void OnClimbDown(const engine::net::RpcCall& call);
  void OnReset(const engine::net::RpcCall& call);

  engine::Routine WaitToInput();

  // The (sender, call name and fault) pairs logged so far; bounded, so a peer cannot grow it.
  engine::net::CallDrops drops_;
  // Tagged objects already reported for having no ledge.
  std::set<std::string> misconfigured_;
  // The controller's root-motion setting before a climb switched it on.
  bool rootPositionBefore_ = false;
  bool climbing_ = false;
};

}  // namespace cumbre
