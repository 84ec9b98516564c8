/*
 * Points a creature at a named player: SetTargetToGive looks the player up, ExecuteState starts
 * the facing, and Tick carries it on only while isInit holds.
 */
#include "creatures/Give.h"

#include "engine/core/Transform.h"
#include "frame/ManageGame.h"

namespace cumbre {

void Give::SetTargetToGive(const std::string& playerName) {
  const ManageGame* game = ManageGame::mg.get().get();
  targetToGive = engine::Ref<engine::Transform>(game ? game->GetPlayerByName(playerName) : nullptr);
  // Kept even when the lookup finds nobody, so a name may stand beside an empty target.
  namePlayer = playerName;
}

void Give::ExecuteState() {
  isInit = BeginFacing(targetToGive.get(), "no hay a quien dar el objeto", idAnimGive);
}

void Give::Tick() {
  if (isInit) KeepFacing(targetToGive.get(), "no hay objetivo para dar");
}

void Give::StopState() {
  // The next ExecuteState needs a fresh SetTargetToGive.
  targetToGive.reset();
  isInit = false;
  SetEnabled(false);
}

void Give::Describe(engine::TypeBuilder<Give>& t) {
  DescribeBase(t);
  t.Field("targetToGive", &Give::targetToGive)
      .Field("idAnimGive", &Give::idAnimGive)
      .Field("namePlayer", &Give::namePlayer);
  t.Method("SetTargetToGive", &Give::SetTargetToGive).Method("SetAnimation", &Give::SetAnimation);
}

}  // namespace cumbre
