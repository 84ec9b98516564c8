#pragma once
// An obstacle the player vaults. It tells the vault where to start, on the side the player comes
// from (optionally level with the player, within a width limit), gives the strength of the
// vault's root motion, and switches its own colliders off while the player passes through.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/fwd.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"

namespace cumbre {

class obstaculo : public engine::Component {
 public:
  // Vault start points on the obstacle's front and back.
  engine::Ref<engine::Transform> startPos;
  engine::Ref<engine::Transform> endPos;
  std::vector<engine::Ref<engine::Collider>> col;
  std::vector<engine::Ref<engine::MeshCollider>> meshCol;
  // Root-motion strength of the vault.
  float fuerza = 1;
  // Half-width within which the start point follows the player sideways; 0 keeps it fixed.
  float widthLimitPos = 0;

 private:
  engine::Vec3 posStart{0, 0, 0};
  engine::Vec3 posEnd{0, 0, 0};

 public:
  // The start point on the side `target` is on (the front when it is ahead of the obstacle's
  // forward axis); null when that side has no point.
  engine::Transform* GetPos(const engine::Transform& target);
  // Switches every collider off and runs the obstacle's event sequence, if it has one.
  void OffColider();
  void OnColider();

  void OnStart() override;

  static void Describe(engine::TypeBuilder<obstaculo>& t);

 private:
  void SetCollidersEnabled(bool enabled);
};

}  // namespace cumbre
