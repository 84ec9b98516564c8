/*
 * Resumes time and sound, then asks the mission manager to point at the chosen target, falling
 * back to the mission's step.
 */
#include "world/Pistas.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "world/ManageMision.h"

namespace cumbre {

void Pistas::MostrarPista() {
  context().clock().SetTimeScale(1);
  engine::AudioListener::SetVolume(1);
  if (!mision) return;
  bool available = false;
  bool complete = false;
  mision->ShowPosition(actualMisionId, isMision, available, complete, false);
  // Only a search for the object gets a second try; with isMision already true it would repeat the
  // same request.
  if (!available && !isMision)
    mision->ShowPosition(actualMisionId, true, available, complete, false);
}

void Pistas::Describe(engine::TypeBuilder<Pistas>& t) {
  t.Field("mision", &Pistas::mision)
      .Field("actualMisionId", &Pistas::actualMisionId)
      .Field("isMision", &Pistas::isMision);
  t.Method("SetMision", &Pistas::SetMision)
      .Method("SetStatusMision", &Pistas::SetStatusMision)
      .Method("MostrarPista", &Pistas::MostrarPista);
}

}  // namespace cumbre
