#pragma once
// The objects a character can show in its hands (a tool or a weapon picked from the inventory),
// each a child of the character switched on together with the hand targets on it. The hands
// grip through the animator's IK goals, which every entry shares: switching one entry on sets
// them, switching one off clears them, so the selected entry is always applied last.
//
// On the other clients' copies the player's replication shows what the player holds.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace cumbre {

struct ObjInPlayerHand {
  std::string name;
  // The inventory item id that selects this entry.
  int idDataIv = 0;
  engine::Ref<engine::Transform> obj;
  // Where the hands grip it; none releases that hand.
  engine::Ref<engine::Transform> HandL;
  engine::Ref<engine::Transform> HandR;
  bool IsOnHand = false;

  // Shows or hides the object and points the hands at it with full weight, or releases them.
  void Status(bool activar, engine::Animator* ikBody);

  static void Describe(engine::StructBuilder<ObjInPlayerHand>& s);
};

class myObject : public engine::Component {
 public:
  // The id the named method Hold takes for "nothing in the hands".
  static constexpr int kNothing = -1;

  engine::Ref<engine::Animator> fullBodyIk;
  std::vector<ObjInPlayerHand> objetos;

  // Switches every other entry off, then the one with `idDataIv` (the last, should several
  // share it) to `activar`, and remembers it. Returns its object; null, with nothing
  // remembered and everything hidden, when no entry has that id.
  engine::Transform* ObjInHand(bool activar, int idDataIv);
  void ResetAll();
  bool IsCarryObject() const;
  // The entry last selected; null after a reset or an unknown id.
  const ObjInPlayerHand* actualPackHand() const;

  // For scene events: shows the object with that id (kNothing: none) and, on the local
  // player's own character in a room game, tells the other players through the "Weapon"
  // player property.
  void Hold(int idDataIv);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<myObject>& t);

 private:
  int actual = kNothing;
};

}  // namespace cumbre
