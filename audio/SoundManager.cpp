/*
 * Turns a request into a temporary sound object: it looks up the template, chooses the clip,
 * builds and places the object, then plays it and schedules its removal. Both refusals come before
 * the object is built, so a refused request leaves nothing in the world. OnCreate fills the
 * template map and the impact banks, so a request that names a template is refused if it comes
 * earlier.
 */
#include "audio/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"

namespace cumbre {

namespace {

// Given to sources built without a template; a template brings its own spread.
constexpr float kFlatSpread = 180;

}  // namespace

SoundManager* SoundManager::OfGame() {
  const ManageGame* game = ManageGame::mg.get().get();
  // Both the game manager and its player may be missing, so callers must test the result.
  return game ? game->sm.get() : nullptr;
}

void SoundManager::OnCreate() {
  const auto& children = object().children();
  // Only the first child is searched, so the order of the children matters: a template placed
  // under another child is not found.
  if (!children.empty()) {
    for (engine::Object* child : children.front()->children()) {
      auto* source = child->GetComponent<engine::AudioSource>();
      if (!source) {
        engine::log::Warn(
            "'{}': template '{}' has no audio source; sounds naming it are not played",
            object().name(), child->name());
        continue;
      }
      // When two templates share a name, the later child replaces the earlier one.
      sourcesDic[child->name()] = source;
    }
  }
  // These are copies of the banks, so a bank field changed after creation does not change its
  // entry here.
  ImpactSound["concreto"] = concreteImpactSound;
  ImpactSound["metal"] = metalImpactSound;
  ImpactSound["agua"] = waterImpactSound;
  ImpactSound["body"] = bodyImpactSound;
}

void SoundManager::PlayClipAtPoint(engine::Vec3 pos, float volumen, float minDistance,
                                   float maxDistance, const Clips& sonidos,
                                   const std::string& effectName, const Clip& sonido,
                                   float sound3d) {
  PlayClipAtPointOut(pos, volumen, minDistance, maxDistance, sonidos, effectName, sonido, sound3d,
                     true);
}

engine::Transform* SoundManager::PlayClipAtPointOut(
    engine::Vec3 pos, float volumen, float minDistance, float maxDistance, const Clips& sonidos,
    const std::string& effectName, const Clip& sonido, float sound3d, bool playAudio) {
  // Template leaves this alone for an empty name, so it must start true. A null `pattern` then
  // means "no template wanted" when `known` is true, and "no such template" when it is false.
  bool known = true;
  const engine::AudioSource* pattern = Template(effectName, known);
  if (!known) {
    engine::log::Warn("'{}': no template source '{}'; that sound is not played", object().name(),
                      effectName);
    return nullptr;
  }
  // With `playAudio` false the pointer is to `sonido` even if that is empty, so `clip` itself is
  // null only when a sound was to be played. It points into the caller's arguments and must not be
  // kept after the call.
  const Clip* clip = playAudio ? Pick(sonidos, sonido) : &sonido;
  if (playAudio && !clip) {
    engine::log::Warn("'{}': a '{}' sound with no clip to play; nothing is played", object().name(),
                      effectName);
    return nullptr;
  }
  engine::AudioSource* source =
      MakeSource({pos, volumen, minDistance, maxDistance, effectName, sound3d}, pattern);
  // Pick returns no empty clip, so this test matters for the silent case, where the source may be
  // left without one.
  if (*clip) source->clip = *clip;
  if (playAudio) {
    source->Play();
    // The removal is delayed by the clip's length: a clip of 2.5 s takes its object away 2.5 s
    // after this call. In the silent case no removal is scheduled.
    world().Destroy(&source->object(), (*clip)->length);
  }
  return &source->transform();
}

const SoundManager::Clip* SoundManager::Pick(const Clips& sonidos, const Clip& sonido) {
  if (!sonidos.empty()) {
    const Clip& picked =
        sonidos[Metodos::randomNumber(numeroAnterior, 0, static_cast<int>(sonidos.size()))];
    // An empty slot in the list is not drawn again; the pick falls through to `sonido`.
    if (picked) return &picked;
  }
  return sonido ? &sonido : nullptr;
}

const engine::AudioSource* SoundManager::Template(const std::string& effectName,
                                                  bool& known) const {
  if (effectName.empty()) return nullptr;
  const auto found = sourcesDic.find(effectName);
  // An entry whose source no longer exists counts as unknown, just like a name that was never
  // there.
  known = found != sourcesDic.end() && found->second;
  return known ? found->second.get() : nullptr;
}

engine::AudioSource* SoundManager::MakeSource(const Request& r,
                                              const engine::AudioSource* pattern) {
  engine::Object* sound = world().CreateObject(r.effectName);
  sound->transform().SetPosition(Where(r.pos));
  auto* source = sound->AddComponent<engine::AudioSource>();
  if (!pattern) {
    // Without a template the numbers are used as they are, so a volume of 0 here is silence and
    // not a request for a default.
    source->volume = r.volumen;
    source->maxDistance = r.maxDistance;
    source->minDistance = r.minDistance;
    source->spatialBlend = r.sound3d;
    source->spread = kFlatSpread;
    return source;
  }
  // Zero asks for the template's own value.
  const auto orTemplate = [](float given, float own) { return given == 0 ? own : given; };
  source->outputMixerGroup = pattern->outputMixerGroup;
  // With a template volume of 0.8, a request of 0 gives 0.8 and a request of 0.3 gives 0.3.
  // Silence therefore can't be asked for through a template.
  source->volume = orTemplate(r.volumen, pattern->volume);
  source->minDistance = orTemplate(r.minDistance, pattern->minDistance);
  source->maxDistance = orTemplate(r.maxDistance, pattern->maxDistance);
  source->rolloffMode = pattern->rolloffMode;
  source->spread = pattern->spread;
  // The blend comes from the template whatever the request says; `sound3d` counts only in the
  // branch above.
  source->spatialBlend = pattern->spatialBlend;
  source->customRolloff = pattern->customRolloff;
  return source;
}

engine::Vec3 SoundManager::Where(engine::Vec3 pos) const {
  // The comparison is exact, so (0, 0, 0.01) is a place of its own. For the origin the order is
  // `camara`, then the main camera, then the origin itself when there is neither.
  if (pos != engine::Vec3(0, 0, 0)) return pos;
  if (camara) return camara->position();
  const engine::Camera* main = engine::Camera::Main();
  return main ? main->transform().position() : pos;
}

void SoundManager::Describe(engine::TypeBuilder<SoundManager>& t) {
  // `ImpactSound` and `sourcesDic` are not listed, as OnCreate builds them from the banks below
  // and from the child objects.
  t.Field("hurtMale", &SoundManager::hurtMale)
      .Field("hutrFemale", &SoundManager::hutrFemale)
      .Field("jumpMale", &SoundManager::jumpMale)
      .Field("jumpFemale", &SoundManager::jumpFemale)
      .Field("breathMale", &SoundManager::breathMale)
      .Field("breathFemale", &SoundManager::breathFemale)
      .Field("crouchSound", &SoundManager::crouchSound)
      .Field("pickupSound", &SoundManager::pickupSound)
      .Field("aimSound", &SoundManager::aimSound)
      .Field("pistol", &SoundManager::pistol)
      .Field("shotgun", &SoundManager::shotgun)
      .Field("concreteImpactSound", &SoundManager::concreteImpactSound)
      .Field("waterImpactSound", &SoundManager::waterImpactSound)
      .Field("metalImpactSound", &SoundManager::metalImpactSound)
      .Field("bodyImpactSound", &SoundManager::bodyImpactSound)
      .Field("volImpact", &SoundManager::volImpact)
      .Field("OpenDoorSoundWood", &SoundManager::OpenDoorSoundWood)
      .Field("CloseDoorSoundWood", &SoundManager::CloseDoorSoundWood)
      .Field("BlockDoorSoundWood", &SoundManager::BlockDoorSoundWood)
      .Field("OpenDrawerSound", &SoundManager::OpenDrawerSound)
      .Field("CloseDrawerSound", &SoundManager::CloseDrawerSound)
      .Field("chain", &SoundManager::chain)
      .Field("failChain", &SoundManager::failChain)
      .Field("hecharGas", &SoundManager::hecharGas)
      .Field("camara", &SoundManager::camara);
}

}  // namespace cumbre
