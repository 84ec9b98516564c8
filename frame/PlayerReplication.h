#pragma once
// What the game asks of the local character's replication component (the game manager's
// dataMultiplayerMine): the player's discrete actions and the uses of interactable objects,
// told to the other clients of the room. The component that does it sits above the player and
// implements every operation with `override`, so a caller and the component cannot drift apart.
// Each operation does nothing in single-player or on a character this client does not own,
// except the two riding flags, which every copy keeps.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/net/Protocol.h"

namespace cumbre {

class PlayerReplication : public engine::Component {
 public:
  // The character touched (true) or left (false) the ground.
  virtual void SetOnGround(bool b) = 0;
  virtual void SetCrouch(bool crouch) = 0;
  // A chat line; alone in the room it is shown here and not sent.
  virtual void Chat(const std::string& msm) = 0;
  virtual void Dead() = 0;
  virtual void Rising() = 0;
  // Ends the alignment glide on the other clients' copies.
  virtual void StopAjustarSeguir() = 0;
  // The uses of the object (idPool, idView), to the clients of `target`.
  virtual void PickUp(int idPool, int idView, engine::net::RpcTarget target) = 0;
  virtual void PickUpWithData(int idPool, int idView, engine::net::RpcTarget target,
                              const engine::ValueList& datos) = 0;
  virtual void Posicionar(int idPool, int idView, engine::net::RpcTarget target, int valueAnim) = 0;
  virtual void LeaveObj(int idPool, int idView, bool wasUsed, engine::net::RpcTarget target) = 0;
  virtual void SetIntValue(int idPool, int idView, int amount, engine::net::RpcTarget target) = 0;
  // Publishes the inventory id of the object in the hands (-1: none).
  virtual void ObjOnHand(int index) = 0;
  // Riding a platform: the owner's copy streams its position relative to the platform, and the
  // other copies read the stream that way (the state stream's localPos).
  virtual void SetStreamLocalPos(bool on) = 0;
  // Whether this copy follows the positions it receives while riding (the controller's
  // transmitirLocalPos); held off for a moment while the copy is attached or let go.
  virtual void SetTransmitirLocalPos(bool on) = 0;
  // Glides this copy to `position`, turned to `angle`, as `parametros` says.
  virtual void AjustarSeguir(engine::Vec3 position, engine::Vec2 angle, float fuerzaAnim,
                             const std::string& parametros) = 0;
};

}  // namespace cumbre
