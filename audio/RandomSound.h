#pragma once
// An ambient sound (wind, creaks, distant cries) repeated while it runs: after a wait of about
// `timeInterval` seconds it plays a clip picked from `sonido`, never the same one twice in a
// row, through the sound player at `refPos`, then runs `evento`.
#include <string>
#include <vector>

#include "audio/TypeSound.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace cumbre {

class RandomSound : public engine::Component {
 public:
  // The spread of the wait either side of `timeInterval`, unless the interval is exact.
  static constexpr float kSpread = 5;

  TypeSound typesound = TypeSound::Local;
  float minDis = 6;
  float maxDis = 15;
  float sound3D = 1;
  std::string type;  // the template name, from `typesound` at the first tick
  float timeInterval = 0;
  bool noRandomTimeInterval = false;
  bool beginWithSound = false;  // the next sound plays without waiting
  float extraTime = kSpread;
  float volume = 0;
  std::vector<engine::AssetRef<engine::AudioClip>> sonido;
  bool ejecutar = true;  // keep repeating
  int lastNumber = 0;
  engine::Ref<engine::Transform> refPos;  // where the sound plays; empty: this object
  engine::Event<> evento;

  void OnStart() override;

  void HandleEjecutar();
  void StopHandleEjecutar() { StopRoutine("Ejecutar"); }
  void IntervaloTiempo(float tiempo) { timeInterval = tiempo; }
  void BeginSound(bool b) { beginWithSound = b; }
  void Volume(float vol) { volume = vol; }

  static void Describe(engine::TypeBuilder<RandomSound>& t);

 private:
  engine::Routine Ejecutar();
  void PlayOne();
};

}  // namespace cumbre
