#pragma once
// The spectator camera of a player who has no part left to play online (typically after the
// finish): the local camera follows one other player at a time, shows that player's name,
// hides that player's name tag, and steps to the next player on a button. Players who have
// finished, and players with no character in the scene, are skipped. It sits on the object that
// carries the camera-rig switcher.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Text.h"
#include "player/Boton.h"

namespace engine {
class Transform;
}

namespace cumbre {

class cam;
class controlador;
class Eventos;
class RigCameraControl;

class Espectador : public engine::Component {
 public:
  // The touch pack of the spectator (its next-player button), shared with the turret.
  static constexpr int kSpectatorPack = PackBoton::kTurret;

  // Shows the followed player's name.
  engine::Ref<engine::Text> nameTxt;
  // The followed player's spectator camera point.
  engine::Ref<engine::Transform> target;
  engine::Ref<cam> camara;
  // The camera-rig switcher on this object, taken when spectating starts.
  engine::Ref<RigCameraControl> rigCameraControl;
  // Run by the next-player button; it is expected to call NextPlayer(false).
  engine::Ref<Eventos> nextCamEvent;
  // The followed player's place in the room's list of other players.
  int actualIndex = -1;
  // The current loss of the target has been answered by a restart from the first player.
  bool wasReset = false;
  // Spectating has started.
  bool isInit = false;

  // Turns the local camera into the spectator camera and follows the first player to follow.
  void StartCamaraEspectador();
  // While spectating with more than one other player, restarts the next-camera sequence.
  void UIButtNextPlayer();
  // `reset`: follows the first other player who is still playing (nothing when there is none).
  // Otherwise steps to the next in the list, falling back to the first still playing when the
  // one stepped on has finished or has no character.
  void NextPlayer(bool reset);

  // A lost or hidden target moves the camera once to the first player still playing.
  void LateTick() override;

  static void Describe(engine::TypeBuilder<Espectador>& t);

 private:
  // The nicknames of the room's other players, in the service's order; empty offline.
  std::vector<std::string> OtherPlayers() const;
  // The character of `nickname` when it can be followed: present, still playing and with its
  // spectator point shown; null otherwise.
  controlador* Followable(const std::string& nickname) const;
  // Nothing changes when no one is still playing.
  void FollowFirstStillPlaying(const std::vector<std::string>& others);
  // Follows the player at `index` of the list, the only one whose name tag is hidden.
  void Follow(int index, const std::string& nickname, const controlador& player);
  bool TargetLost() const;
  void ShowAllTags() const;
  void HideTag(const std::string& nickname) const;
};

}  // namespace cumbre
