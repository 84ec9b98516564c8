#pragma once
// The choice of monster: the scene holds every variant switched off, and ManageAI switches on
// the one chosen in the menus. Online, every client takes the room's choice (the room property
// "ENE" the room's creator published), so all of them show the same monster; in single-player,
// the player's own choice.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre {

// One variant: its id, its objects, and the objects removed when it is chosen with removal.
struct CustomizeEnemy {
  int idEnemy = 0;
  std::vector<engine::Ref<engine::Transform>> enemy;
  std::vector<engine::Ref<engine::Transform>> destroy;

  // Switches every present object of the variant on or off.
  void SetActive(bool active) const;

  static void Describe(engine::StructBuilder<CustomizeEnemy>& s);
};

class ManageAI : public engine::Component {
 public:
  std::vector<CustomizeEnemy> enemies;

  // Switches on the chosen variant and, with `destroy`, removes its `destroy` objects. Without
  // a choice or a variant of that id nothing changes (with a log line).
  void SetEnemy(bool destroy);
  // Switches on the variant of the game manager's EnemigoID.
  void SetActiveEnemy();
  // The first variant of that id; null when there is none.
  const CustomizeEnemy* GetEnemy(int id) const;

  static void Describe(engine::TypeBuilder<ManageAI>& t);

 private:
  // The room's choice online, else this player's; false when there is none.
  bool ChosenId(int& id) const;
};

}  // namespace cumbre
