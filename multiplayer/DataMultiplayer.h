#pragma once
// The replication component of a player character, on its owner's copy and on the copies the
// other clients hold. The owner's copy tells the room what the player does (landing, crouching,
// chat, death, revival, the uses of interactable objects, the object in the hands) through
// named remote calls on the character's network view; the other copies mirror it. Every call on
// that view comes from its owner (the view refuses anyone else), and every payload is checked
// before it is used: a malformed one is dropped with a log line.
//
// It also runs the alignment glide on a copy (AjustarSeguir): the copy slides and turns to a
// target while the stream is held off, as the packed parameter string says.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Value.h"
#include "engine/net/CallDrops.h"
#include "engine/net/RoomTypes.h"
#include "frame/PlayerReplication.h"

namespace engine {
class Animator;
namespace net {
class NetworkView;
struct RpcCall;
}  // namespace net
}  // namespace engine

namespace cumbre {

class controlador;
class PickupObj;

class DataMultiplayer : public PlayerReplication {
 public:
  static constexpr const char* kGroundRpc = "GroundRpc";
  static constexpr const char* kCrouchRpc = "CrouchRpc";
  static constexpr const char* kChatRpc = "ChatRpc";
  static constexpr const char* kDeadRpc = "DeadRpc";
  static constexpr const char* kRisinRpc = "RisinRpc";
  static constexpr const char* kStopAjustarPosRot = "StopAjustarPosRot";
  static constexpr const char* kPickupRpc = "PickupRpc";
  static constexpr const char* kPickUpDataRpc = "PickUpDataRpc";
  static constexpr const char* kPosicionarRpc = "PosicionarRpc";
  static constexpr const char* kLeaveObjectRpc = "LeaveObjectRpc";
  static constexpr const char* kIntValueRpc = "IntValueRpc";
  // How long a glide may take before it gives up, in seconds of game time.
  static constexpr float kGlideTimeout = 2;

  // The glide's parameter string, decoded: character 0 turns (and holds the streamed yaw),
  // 1 the root rotation, 2 the vertical move, 3 up to the first comma the animator value, after
  // it the animator integer's name. A missing character counts as "0", an unreadable value as 0.
  struct Parametros {
    bool turn = false;
    bool useRotation = false;
    bool useVectorY = false;
    int statusAnim = 0;
    std::string nameAnim;
  };
  static Parametros Decode(std::string_view parametros);

  engine::Ref<controlador> control;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::net::NetworkView> pv;
  int actualWeapon = 0;

 private:
  engine::PropertyTable _myCustomProperties;

 public:
  engine::Vec3 angle{0, 0, 0};
  engine::Vec3 target{0, 0, 0};
  int statusAnim = 0;
  bool useRotation = false;
  bool useVectorY = false;
  std::string nameAnim;
  float fuerzaRoot = 1;
  float fallStart = 0;

  // ---- sending (the local player's own copy, online) ----
  void SetOnGround(bool b) override;
  void SetCrouch(bool crouch) override;
  void Chat(const std::string& msm) override;
  void Dead() override;
  void Rising() override;
  void StopAjustarSeguir() override;
  void PickUp(int idPool, int idView, engine::net::RpcTarget target) override;
  void PickUpWithData(int idPool, int idView, engine::net::RpcTarget target,
                      const engine::ValueList& datos) override;
  void Posicionar(int idPool, int idView, engine::net::RpcTarget target, int valueAnim) override;
  void LeaveObj(int idPool, int idView, bool wasUsed, engine::net::RpcTarget target) override;
  void SetIntValue(int idPool, int idView, int amount, engine::net::RpcTarget target) override;
  void ObjOnHand(int index) override;
  void SetStreamLocalPos(bool on) override;
  void SetTransmitirLocalPos(bool on) override;
  // On a copy of another player's character: glides it. On the local player's own character it
  // does nothing: its own alignment already moves it, and the stream shows that to the others.
  void AjustarSeguir(engine::Vec3 position, engine::Vec2 angle, float fuerzaAnim,
                     const std::string& parametros) override;

  // Whether a glide is running on this copy.
  bool Gliding() const { return gliding_; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool Online() const;
  // Online and this client's own character: what the sending operations need.
  bool Sends() const;
  bool IsRemoteCopy() const;
  template <class... A>
  void Send(const char* method, engine::net::RpcTarget to, A&&... args);

  void ListenTo(const char* method, void (DataMultiplayer::*handler)(const engine::net::RpcCall&));
  // Logs a dropped call once per sender, call name and fault (a bounded number of them).
  void Drop(const engine::net::RpcCall& call, std::string_view why);
  // Whether the call has `arity` arguments; dropped when not.
  bool Arity(const engine::net::RpcCall& call, size_t arity);
  // The interactable with these ids in this client's pools; null (the call is skipped) when
  // there is none.
  PickupObj* Find(int idPool, int idView) const;

  void OnGround(const engine::net::RpcCall& call);
  void OnCrouch(const engine::net::RpcCall& call);
  void OnChat(const engine::net::RpcCall& call);
  void OnDead(const engine::net::RpcCall& call);
  void OnRisin(const engine::net::RpcCall& call);
  void OnStopAjustarPosRot(const engine::net::RpcCall& call);
  void OnPickup(const engine::net::RpcCall& call);
  void OnPickUpData(const engine::net::RpcCall& call);
  void OnPosicionar(const engine::net::RpcCall& call);
  void OnLeaveObject(const engine::net::RpcCall& call);
  void OnIntValue(const engine::net::RpcCall& call);

  void ShowChat(const std::string& nickname, const std::string& msm) const;
  void OnPlayerProperties(const engine::net::Player& player, const engine::PropertyTable& changed);
  void ShowInHands(int index);
  // Lets go of a grip (the turret's handles).
  void ReleaseHands();
  void RestoreStream() const;
  void AjustarPosRot(engine::Vec3 position, engine::Vec2 angles, float fuerzaAnim,
                     const std::string& parametros);
  engine::Routine SetPosRot(bool conRot);
  void EndGlide();

  engine::net::CallDrops drops_;
  bool gliding_ = false;
};

}  // namespace cumbre
