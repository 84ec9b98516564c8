/*
 * Finds a pack by name or by a remembered index and hands one of its clips, with the pack's
 * settings, to a sound player. PlaySoundNpc plays a named pack at once, while SetRandomSound only
 * remembers one for a later SetVolumenAndPlay. The last index is kept in each pack, so one pack's
 * picks do not affect another's.
 */
#include "audio/SoundNpc.h"

#include "audio/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "frame/Metodos.h"

namespace cumbre {

void RandomSoundNpc::PlaySound(SoundManager* sm) {
  if (sounds.empty()) return;
  engine::log::Info("play sound {}", idPackSound);
  // The index is stored before the checks below, so an attempt that plays nothing still counts as
  // the last pick.
  ActualNumber = Metodos::randomNumber(ActualNumber, 0, static_cast<int>(sounds.size()));
  const auto& clip = sounds[static_cast<size_t>(ActualNumber)];
  SoundManager* player = sm ? sm : SoundManager::OfGame();
  // `pos` wins when both are set; `parent` stands in when `pos` is empty.
  const engine::Transform* from = pos ? pos.get() : parent.get();
  if (!clip || !player || !from) {
    engine::log::Warn("sound pack '{}': no {}; nothing is played", idPackSound,
                      !clip     ? "clip"
                      : !player ? "sound player"
                                : "place to play from");
    return;
  }
  // The clip is passed singly with an empty list, so the pack's own choice is kept. A volume or
  // distance of 0 takes the template's value when a template is named.
  engine::Transform* sound =
      player->PlayClipAtPointOut(from->position(), volumen, minDistance, maxDistance, {},
                                 TemplateName(typeSound), clip, static_cast<float>(Sound3D), true);
  // Without a parent the sound stays at the place where it was started.
  if (!sound || !parent) return;
  if (pitch != 0) sound->object().GetComponent<engine::AudioSource>()->pitch = pitch;
  sound->SetParent(parent.get(), false);
  // The position is relative to the parent, so it is set after the attachment. The sound then sits
  // exactly on the parent, even if it was started at `pos`.
  sound->SetLocalPosition({0, 0, 0});
}

void RandomSoundNpc::Describe(engine::StructBuilder<RandomSoundNpc>& s) {
  s.Field("idPackSound", &RandomSoundNpc::idPackSound)
      .Field("typeSound", &RandomSoundNpc::typeSound)
      .Field("sounds", &RandomSoundNpc::sounds)
      .Field("pitch", &RandomSoundNpc::pitch)
      .Field("minDistance", &RandomSoundNpc::minDistance)
      .Field("maxDistance", &RandomSoundNpc::maxDistance)
      .Field("volumen", &RandomSoundNpc::volumen)
      .Field("Sound3D", &RandomSoundNpc::Sound3D)
      .Field("pos", &RandomSoundNpc::pos)
      .Field("parent", &RandomSoundNpc::parent);
}

void SoundNpc::OnCreate() {
  // A component that starts disabled ignores PlaySoundNpc and SetRandomSound until it is enabled.
  SetEnabled(StartEnable);
}

RandomSoundNpc* SoundNpc::Find(const std::string& idSound) {
  for (RandomSoundNpc& pack : randomSound) {
    // The first match wins, so a second pack with the same name can't be reached by name. The
    // pointer leads into the vector and holds only until the vector changes.
    if (pack.idPackSound == idSound) return &pack;
  }
  return nullptr;
}

void SoundNpc::PlaySoundNpc(const std::string& idSound) {
  if (!enabled()) return;
  if (RandomSoundNpc* pack = Find(idSound)) pack->PlaySound(sm.get());
}

void SoundNpc::SetRandomSound(const std::string& idSound) {
  if (!isActiveAndEnabled()) return;
  const RandomSoundNpc* pack = Find(idSound);
  // The distance from the first element is the index: the third pack gives 2. An unknown name
  // keeps the earlier choice.
  if (pack) actualRandomSound = static_cast<int>(pack - randomSound.data());
}

// Plays through the game manager's player, whichever `sm` names.
void SoundNpc::SetVolumenAndPlay(float volumen) {
  if (randomSound.empty()) return;
  // An index of -1, or one beyond the end of the list, falls back to the first pack.
  const bool chosen =
      actualRandomSound >= 0 && actualRandomSound < static_cast<int>(randomSound.size());
  RandomSoundNpc& pack = randomSound[chosen ? static_cast<size_t>(actualRandomSound) : 0];
  // The new volume stays in the pack, so later plays of it by name use it too.
  pack.volumen = volumen;
  pack.PlaySound(nullptr);
}

void SoundNpc::Describe(engine::TypeBuilder<SoundNpc>& t) {
  // `actualRandomSound` is not listed and starts at -1, so the first pack is the default until
  // SetRandomSound finds another.
  t.Field("randomSound", &SoundNpc::randomSound)
      .Field("StartEnable", &SoundNpc::StartEnable)
      .Field("sm", &SoundNpc::sm);
  t.Method("PlaySoundNpc", &SoundNpc::PlaySoundNpc)
      .Method("SetRandomSound", &SoundNpc::SetRandomSound)
      .Method("SetVolumenAndPlay", &SoundNpc::SetVolumenAndPlay);
}

}  // namespace cumbre
