#pragma once
// The positional one-shot sound player: every short sound of the game is a throw-away object at
// the sound's place with its own audio source, set up from explicit numbers or from a named
// template source laid out under the player's first child, playing one clip picked from a list
// and destroyed when the clip has finished. It also keeps the game's shared clip banks.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class AudioSource;
class Object;
class Transform;
}  // namespace engine

namespace cumbre {

class SoundManager : public engine::Component {
 public:
  using Clips = std::vector<engine::AssetRef<engine::AudioClip>>;
  using Clip = engine::AssetRef<engine::AudioClip>;

  Clips hurtMale;
  Clips hutrFemale;
  Clips jumpMale;
  Clips jumpFemale;
  Clips breathMale;
  Clips breathFemale;
  Clips crouchSound;
  Clips pickupSound;
  Clips aimSound;
  Clips pistol;
  Clips shotgun;
  Clips concreteImpactSound;
  Clips waterImpactSound;
  Clips metalImpactSound;
  Clips bodyImpactSound;
  float volImpact = 0.5f;
  Clips OpenDoorSoundWood;
  Clips CloseDoorSoundWood;
  Clips BlockDoorSoundWood;
  Clips OpenDrawerSound;
  Clips CloseDrawerSound;
  Clip chain;
  Clip failChain;
  Clip hecharGas;
  // The impact banks by surface ("concreto", "metal", "agua", "body"), filled at creation.
  std::map<std::string, Clips> ImpactSound;
  // Where the player hears from; sounds asked for at exactly (0, 0, 0) play here. Empty means
  // the main camera.
  engine::Ref<engine::Transform> camara;
  // The clip index last picked from any list: the next pick from a list of two or more differs.
  int numeroAnterior = -1;
  // The template sources by name: the children of the first child.
  std::map<std::string, engine::Ref<engine::AudioSource>> sourcesDic;

  // The game manager's sound player on the current client; null when there is none.
  static SoundManager* OfGame();

  void OnCreate() override;

  // Plays one clip of `sonidos` (or `sonido` when the list has none to give) at `pos`, or at the
  // camera for exactly (0, 0, 0), and forgets it. With a template name `effectName` the source
  // copies that template, taking `volumen`, `minDistance` and `maxDistance` where they are not
  // 0; without one it takes the numbers as given, `sound3d` as its spatial blend.
  void PlayClipAtPoint(engine::Vec3 pos, float volumen, float minDistance, float maxDistance,
                       const Clips& sonidos, const std::string& effectName, const Clip& sonido,
                       float sound3d);
  // The same, handing back the sound object so the caller can move or parent it; with
  // `playAudio` false the source only gets `sonido` as its clip and the object is the caller's.
  // Null when there is nothing to play or the template is unknown: then no object is made.
  engine::Transform* PlayClipAtPointOut(engine::Vec3 pos, float volumen, float minDistance,
                                        float maxDistance, const Clips& sonidos,
                                        const std::string& effectName, const Clip& sonido,
                                        float sound3d, bool playAudio);

  static void Describe(engine::TypeBuilder<SoundManager>& t);

 private:
  struct Request {
    engine::Vec3 pos;
    float volumen;
    float minDistance;
    float maxDistance;
    const std::string& effectName;
    float sound3d;
  };

  // The clip to play: one of `sonidos` without repeating the last pick, else `sonido`.
  const Clip* Pick(const Clips& sonidos, const Clip& sonido);
  // The template of that name; null for none. `known` turns false for a name the scene lacks.
  const engine::AudioSource* Template(const std::string& effectName, bool& known) const;
  engine::AudioSource* MakeSource(const Request& r, const engine::AudioSource* pattern);
  engine::Vec3 Where(engine::Vec3 pos) const;
};

}  // namespace cumbre
