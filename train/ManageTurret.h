#pragma once
// The turret on the train: a usable object with one user at a time. The user's body is hidden
// and kept on the seat, the camera rides the turret's mount, the touch layout switches to the
// turret's buttons and the fire button drives the gun; the other clients see the user's hands on
// the handles and the gun firing. A second player who tries it while taken is told who has it.
//
// Taking and leaving go through the local character's replication component (the use and
// release calls of every usable object): the character's view takes them from its owner alone,
// so only a player can seat or unseat itself, and the user each client records is the real
// sender. The scene's two sequences call StartUseTorret (after StartUse) and BackToBody (after
// LeaveTurret).
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/net/NetworkView.h"
#include "player/handleIk.h"
#include "world/PickupObj.h"

namespace engine {
class Collider;
class Button;
class Object;
class Transform;
}  // namespace engine

namespace cumbre {

class Eventos;
class camTurret;
class controlador;
class shootTurret;

class ManageTurret : public PickupObj {
 public:
  static constexpr float kInUseSeconds = 3.2f;

  engine::Ref<engine::Transform> posCam;
  engine::Ref<engine::Transform> posPlayer;
  std::vector<engine::Ref<engine::Collider>> obj;
  // "In use" in each language.
  std::vector<std::string> msm;
  bool recogiendo = false;
  engine::net::RpcTarget rpcTarget = engine::net::RpcTarget::AllViaServer;
  engine::Ref<Eventos> StartUse;
  engine::Ref<Eventos> LeaveTurret;
  engine::Ref<cumbre::camTurret> camTurret;
  engine::Ref<cumbre::shootTurret> shootTurret;
  engine::Ref<engine::Button> cancel;
  EffectorsIk ikControl;
  int originalLayer = 0;
  engine::Ref<controlador> control;
  // On the other clients: the user's character.
  engine::Ref<engine::Transform> OwnerPlayer;
  bool isUseTurret = false;

  void Interactuar() override;
  void SendData(bool take);
  void InteractuarRpc(const std::string& user) override;
  void InteractuarRpcClone(const std::string& user) override;
  void LeaveRpc(bool wasComplete) override;
  void PlayerLeft(const std::string& playerName) override;
  void Accion();
  void StartUseTorret();
  void Leave();
  void BackToBody();
  void CatchDead();
  void ActiveObj();

  void OnStart() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<ManageTurret>& t);

 private:
  void SetControls(bool free);
  void Seat() const;
  void ShowInUse() const;
  void ReleaseOwnerHands();
  void EnableColliders(bool on);
  void Listen(bool on);
};

}  // namespace cumbre
