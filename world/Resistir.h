#pragma once
// The endurance point at the end of the course. Holding out (Resistiendo, bound in the scene to
// entering the end zone) fills `bar` over `timeToResist` seconds; when it is full the point is
// claimed: alone (single-player, or fewer than two players in the room) on this client at once,
// otherwise through the room in one order (all via server), so every client takes the first
// claim to arrive, and each raises the hub's FinishGame exactly once.
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "world/PickupObj.h"

namespace engine {
class Image;
}

namespace cumbre {

class Resistir : public PickupObj {
 public:
  static constexpr const char* kRoutine = "IResistiendo";

  // Seconds of holding out that fill the bar; 0 or less fills it at once.
  float timeToResist = 5;
  engine::Ref<engine::Image> bar;

  // (Re)starts holding out from an empty bar.
  void Resistiendo();
  // The point has been claimed on this client.
  bool finished() const { return end_; }

  void InteractuarRpc(const std::string& user) override { Claim(user); }
  void InteractuarRpcClone(const std::string& user) override { Claim(user); }

  static void Describe(engine::TypeBuilder<Resistir>& t);

 private:
  engine::Routine IResistiendo();
  void SetBar(float fill) const;
  void SendData();
  void Claim(const std::string& user);

  bool end_ = false;
};

}  // namespace cumbre
