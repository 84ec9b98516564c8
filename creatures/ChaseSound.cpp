/*
 * Turns the start and end of a chase into music events and a fade of other sounds. The isPlaySound
 * flag pairs the two calls, so a repeated start or stop does nothing.
 */
#include "creatures/ChaseSound.h"

#include "audio/SetVolume.h"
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
  // After a stop at time 100, tiempo is 110: a named chase at 108 restarts the music and one at
  // 111 starts it afresh. A chase without a name always uses the start event.
  const bool restart = !namePlayer.empty() && clock().time() <= tiempo;
  (restart ? restartSound : startSound).Invoke();
  ModifierValues(kDuckSeconds, 0);
  isPlaySound = true;
}

void ChaseSound::StopSound() {
  // Without this test a second stop would push the restart window further out.
  if (!isPlaySound) return;
  tiempo = clock().time() + kRestartWindow;
  stopSound.Invoke();
  ModifierValues(kRestoreSeconds, 1);
  isPlaySound = false;
}

void ChaseSound::ModifierValues(float timeToReach, float amountToReach) {
  for (const auto& volume : ModifierVolumen) {
    if (!volume) continue;
    volume->SetTimeToReachModifier(timeToReach);
    volume->SetModifierValue(amountToReach);
  }
}

void ChaseSound::Describe(engine::TypeBuilder<ChaseSound>& t) {
  t.Field("startSound", &ChaseSound::startSound)
      .Field("restartSound", &ChaseSound::restartSound)
      .Field("stopSound", &ChaseSound::stopSound)
      .Field("ModifierVolumen", &ChaseSound::ModifierVolumen)
      .Method("StopSound", &ChaseSound::StopSound);
}

}  // namespace cumbre
