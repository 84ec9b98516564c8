#pragma once
// The chase music: started when the monster chases the local player or the train, restarted
// instead when a chase comes back within a short while of the last one, stopped when the chase
// ends, ducking the other sounds of `ModifierVolumen` while it lasts. A chase of another player
// is silent on this client.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace cumbre {

class SetVolume;

class ChaseSound : public engine::Component {
 public:
  // A chase that starts within this many seconds of a stop restarts the music.
  static constexpr float kRestartWindow = 10;
  // The ducked sounds fade out quickly when a chase starts and come back slowly after it.
  static constexpr float kDuckSeconds = 1.5f;
  static constexpr float kRestoreSeconds = 10;

  engine::Event<> startSound;
  engine::Event<> restartSound;
  engine::Event<> stopSound;
  // The sounds ducked during a chase.
  std::vector<engine::Ref<SetVolume>> ModifierVolumen;
  // Game time until which a new chase counts as a restart.
  float tiempo = 0;
  bool isPlaySound = false;

  // `namePlayer`: the chased player's nickname, empty for a chase everybody hears.
  void StartSound(const std::string& namePlayer);
  void StopSound();
  // Glides every sound of `ModifierVolumen` to the factor `amountToReach` in `timeToReach` s.
  void ModifierValues(float timeToReach, float amountToReach);

  static void Describe(engine::TypeBuilder<ChaseSound>& t);
};

}  // namespace cumbre
