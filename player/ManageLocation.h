#pragma once
// One position checkpoint for the local player, for the scene's lifetime: the "savepoint"
// button marks the character's spot and turn, "loadpoint" puts the character back there, a
// little above, so it drops onto the floor instead of starting inside it. Until the first save
// the checkpoint is where the character started. Neither works while a scripted action (a
// vault, a climb, an alignment) runs.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class Rigidbody;
}

namespace cumbre {

class controlador;

class ManageLocation : public engine::Component {
 public:
  // How far above the saved spot a load puts the character.
  static constexpr float kRaise = 0.1f;

  engine::Vec3 LastPlayerPosition{0, 0, 0};
  engine::Quat LastPlayerRotation{1, 0, 0, 0};
  engine::Ref<controlador> control;

  void SaveLocation();
  void LoadLocation();

  void OnStart() override;

  static void Describe(engine::TypeBuilder<ManageLocation>& t);

 private:
  // The local player's controller; the first time it is found, its pose becomes the checkpoint.
  bool FindController();
  engine::Rigidbody* Body() const;
  // Whether the character can save or load now; a refusal is recorded.
  bool Ready(const char* what);
  void Record(const char* what) const;
};

}  // namespace cumbre
