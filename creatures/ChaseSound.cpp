#include "creatures/ChaseSound.h"

#include "engine/core/Clock.h"
#include "engine/core/Registry.h"
#include "frame/ManageGame.h"

namespace cumbre {

namespace {

std::string LocalName() {
  const ManageGame* game = ManageGame::mg.get().get();
  return game ? game->playerName : std::string(ManageGame::kOfflineName);
}

}  // namespace

void ChaseSound::StartSound(const std::string& namePlayer) {
  if (isPlaySound) return;
  if (!namePlayer.empty() && namePlayer != LocalName()) return;
  const bool restart = !namePlayer.empty() && clock().time() <= tiempo;
  (restart ? restartSound : startSound).Invoke();
  isPlaySound = true;
}

void ChaseSound::StopSound() {
  if (!isPlaySound) return;
  tiempo = clock().time() + kRestartWindow;
  stopSound.Invoke();
  isPlaySound = false;
}

void ChaseSound::Describe(engine::TypeBuilder<ChaseSound>& t) {
  t.Field("startSound", &ChaseSound::startSound)
      .Field("restartSound", &ChaseSound::restartSound)
      .Field("stopSound", &ChaseSound::stopSound)
      .Method("StopSound", &ChaseSound::StopSound);
}

}  // namespace cumbre
