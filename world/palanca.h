#pragma once
// A lever: a one-shot switch that completes a mission step. The first use to reach a client
// takes the lever there; online every use goes through the room in one order, buffered, so the
// clients that join later switch their copy on too. A lever without energy refuses use (with a
// message) until SetEnergy. Each switch goes to the run's journal.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/net/Protocol.h"
#include "world/PickupObj.h"

namespace engine {
class Animator;
class Object;
}  // namespace engine

namespace cumbre {

class palanca : public PickupObj {
 public:
  static constexpr float kNoEnergySeconds = 3.5f;
  static constexpr float kOnSeconds = 3.2f;
  // The animator integer a lever that is on sets to 1.
  static constexpr const char* kAnimParam = "palanca";

  // Hint icon shown while the lever can be used.
  engine::Ref<engine::Object> icon;
  bool NoEnergy = false;
  // Used on this client alone.
  bool forceLocal = false;
  // Messages per language: the refusal without energy, and the switch.
  std::vector<std::string> msmNoEnergy;
  std::vector<std::string> msmOn;
  engine::Ref<engine::Animator> anim;
  engine::Event<> On;
  // The place off-screen pointers may point at; a switch cancels them.
  engine::Ref<engine::Transform> location;
  std::string MisionId;
  std::string SubMisionId;
  // Who hears of a use online; buffered, so that late joiners see the lever on.
  engine::net::RpcTarget rpcTarget = engine::net::RpcTarget::AllBufferedViaServer;

  bool isOn() const { return isOn_; }

  void Interactuar() override;
  void InteractuarRpc(const std::string& user) override { Take(user); }
  void InteractuarRpcClone(const std::string& user) override { Take(user); }
  void SetEnergy() { NoEnergy = false; }
  // Off and free again, usable once more (this client only; the step stays as it is).
  void ResetPalanca();

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<palanca>& t);

 private:
  void Take(const std::string& user);
  void SwitchOn();
  void ShowIcon(bool shown) const;

  bool isOn_ = false;
  int originalLayer_ = 0;
};

}  // namespace cumbre
