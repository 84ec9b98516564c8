/*
 * Runs a named routine that waits, plays one clip and fires an event, over and over. The routine
 * starts when HandleEjecutar is called, not by itself in OnStart, which only prepares the template
 * name and a first "last clip" index. The setters change fields that the running loop reads again
 * on its next pass.
 */
#include "audio/RandomSound.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "frame/Metodos.h"

namespace cumbre {

void RandomSound::OnStart() {
  lastNumber = context().random().Range(0, static_cast<int>(sonido.size()));
  // The name is worked out once here, so a later change of `typesound` alone does not reach the
  // sounds played.
  type = TemplateName(typesound);
}

void RandomSound::HandleEjecutar() {
  // Restarting under the same name keeps a second call from running two loops side by side;
  // StopHandleEjecutar stops the loop by this name.
  RestartRoutine("Ejecutar", Ejecutar());
}

engine::Routine RandomSound::Ejecutar() {
  // The spread is fixed when the loop starts, so a change of `noRandomTimeInterval` counts from
  // the next HandleEjecutar.
  extraTime = noRandomTimeInterval ? 0 : kSpread;
  // The flag is tested once per pass: clearing it during a wait still lets that pass play its
  // sound.
  while (ejecutar) {
    if (!beginWithSound) {
      // An interval of 10 waits between 5 and 15 s. An interval of 2 draws from -3 to 7, and the
      // negative part becomes no wait.
      const float wait =
          context().random().Range(timeInterval - extraTime, timeInterval + extraTime);
      co_await engine::WaitSeconds{std::max(wait, 0.0f)};
    }
    beginWithSound = false;
    PlayOne();
    evento.Invoke();
    // Each pass gives up at least one frame. Without this, a listener of `evento` that calls
    // BeginSound(true) every time would keep the loop spinning inside one frame.
    co_await engine::WaitFrame{};
  }
}

void RandomSound::PlayOne() {
  SoundManager* player = SoundManager::OfGame();
  if (sonido.empty() || !player) {
    engine::log::Warn("'{}': no {}; the ambient sound is silent this time", object().name(),
                      sonido.empty() ? "clips" : "sound player");
    return;
  }
  // The empty list has been turned away above, so there is an index to pick.
  lastNumber = Metodos::randomNumber(lastNumber, 0, static_cast<int>(sonido.size()));
  const engine::Transform& at = refPos ? *refPos : transform();
  // The list argument stays empty and the clip is passed singly, so the choice made here stands
  // and the manager picks nothing from a list.
  player->PlayClipAtPoint(at.position(), volume, minDis, maxDis, {}, type,
                          sonido[static_cast<size_t>(lastNumber)], sound3D);
}

void RandomSound::Describe(engine::TypeBuilder<RandomSound>& t) {
  // `type`, `extraTime` and `lastNumber` are not listed, as OnStart and the routine set them.
  t.Field("typesound", &RandomSound::typesound)
      .Field("minDis", &RandomSound::minDis)
      .Field("maxDis", &RandomSound::maxDis)
      .Field("sound3D", &RandomSound::sound3D)
      .Field("timeInterval", &RandomSound::timeInterval)
      .Field("noRandomTimeInterval", &RandomSound::noRandomTimeInterval)
      .Field("beginWithSound", &RandomSound::beginWithSound)
      .Field("volume", &RandomSound::volume)
      .Field("sonido", &RandomSound::sonido)
      .Field("ejecutar", &RandomSound::ejecutar)
      .Field("refPos", &RandomSound::refPos)
      .Field("evento", &RandomSound::evento);
  t.Method("HandleEjecutar", &RandomSound::HandleEjecutar)
      .Method("StopHandleEjecutar", &RandomSound::StopHandleEjecutar)
      .Method("IntervaloTiempo", &RandomSound::IntervaloTiempo)
      .Method("BeginSound", &RandomSound::BeginSound)
      .Method("Volume", &RandomSound::Volume);
}

}  // namespace cumbre
