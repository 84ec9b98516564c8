#include "frame/PocisionarXYZ.h"

#include "engine/core/Transform.h"
#include "frame/ManageGame.h"

namespace cumbre {

void PocisionarXYZ::LateTick() {
  if (!target) {
    if (const ManageGame* game = ManageGame::mg.get().get()) target = game->jugador;
  }
  if (!target || !thisObj) return;
  // Writing back an unchanged position would still round it through the parent's transform.
  if (!x && !y && !z) return;
  const engine::Vec3 followed = target->transform().position();
  pos = thisObj->transform().position();
  if (x) pos.x = followed.x;
  if (y) pos.y = followed.y;
  if (z) pos.z = followed.z;
  thisObj->transform().SetPosition(pos);
}

}  // namespace cumbre
