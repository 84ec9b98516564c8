/*
 * Moves the local camera from one remaining player to another. NextPlayer picks a candidate from
 * the room's list, Followable decides whether that character can be watched, and Follow makes the
 * switch: camera target, name label, name tags and journal entry. LateTick watches the target
 * afterwards and asks for a new one when it disappears. The steps share actualIndex, target and
 * wasReset, and isInit keeps the button and LateTick idle until StartCamaraEspectador has run.
 */
#include "player/Espectador.h"

#include "camera/PointerManage.h"
#include "camera/RigCameraControl.h"
#include "camera/cam.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/net/RoomClient.h"
#include "frame/Eventos.h"
#include "frame/ManageGame.h"
#include "frame/Notice.h"
#include "player/controlador.h"
#include "player/inputMobile.h"

namespace cumbre {

void Espectador::StartCamaraEspectador() {
  if (camara) camara->Espectador = true;
  rigCameraControl = GetComponent<RigCameraControl>();
  ManageGame* game = Game();
  if (game && game->inputMobile) game->inputMobile->SetActivePack(true, kSpectatorPack);
  // With actualIndex still at -1 this step lands on index 0, the first of the other players.
  NextPlayer(false);
  isInit = true;
}

void Espectador::UIButtNextPlayer() {
  // The button is shared with the turret's pack: it steps only while spectating.
  if (!isInit || OtherPlayers().size() <= 1 || !nextCamEvent) return;
  nextCamEvent->Detener();
  nextCamEvent->Accion();
}

// A plain step that lands on someone who cannot be followed calls this again with reset set. That
// second call goes straight to the walk from the front of the list, so the recursion is one level
// deep.
void Espectador::NextPlayer(bool reset) {
  const std::vector<std::string> others = OtherPlayers();
  if (others.empty()) return;
  if (reset) return FollowFirstStillPlaying(others);
  // The modulo wraps at the end and also covers a list that has shrunk since the last step: with 3
  // players index 2 goes to 0, and with index 4 but 2 players left, 5 % 2 gives 1.
  actualIndex = (actualIndex + 1) % static_cast<int>(others.size());
  const controlador* player = Followable(others[actualIndex]);
  if (!player) return NextPlayer(true);
  Follow(actualIndex, others[actualIndex], *player);
}

// When the walk finds no one, the target, the name label and the tags stay as they were.
void Espectador::FollowFirstStillPlaying(const std::vector<std::string>& others) {
  for (size_t i = 0; i < others.size(); ++i) {
    const controlador* player = Followable(others[i]);
    if (player) return Follow(static_cast<int>(i), others[i], *player);
  }
}

void Espectador::Follow(int index, const std::string& nickname, const controlador& player) {
  actualIndex = index;
  target = player.posCamEspectador;
  if (rigCameraControl) rigCameraControl->SetTarget(player.pivotCam.get());
  if (nameTxt) nameTxt->SetText(NameTag(nickname));
  // Arms LateTick again, so the loss of this new target gets its own restart.
  wasReset = false;
  // All tags come back before one is hidden. This restores the tag of the player followed before,
  // and the reverse order would show the new player's tag again.
  ShowAllTags();
  HideTag(nickname);
  context().journal().Record("spectate", {{"player", engine::LogText(DisplayName(nickname))}});
}

std::vector<std::string> Espectador::OtherPlayers() const {
  std::vector<std::string> others;
  const auto* room = context().Find<engine::net::RoomClient>();
  if (!room || !room->InRoom()) return others;
  for (const engine::net::Player& player : room->Players()) {
    if (!player.isLocal) others.push_back(player.nickname);
  }
  return others;
}

controlador* Espectador::Followable(const std::string& nickname) const {
  const ManageGame* game = Game();
  engine::Transform* character = game ? game->GetPlayerByName(nickname) : nullptr;
  auto* player = character ? character->object().GetComponent<controlador>() : nullptr;
  if (!player || player->ThisPlayerHasFinish || !player->posCamEspectador) return nullptr;
  // The same test as in TargetLost. Without it Follow could accept a hidden point, clear wasReset,
  // and have LateTick restart the search on every frame.
  return player->posCamEspectador->object().activeInHierarchy() ? player : nullptr;
}

bool Espectador::TargetLost() const {
  return !target || !target->object().activeInHierarchy();
}

void Espectador::LateTick() {
  if (!isInit || wasReset || !TargetLost()) return;
  // Set before the walk: a walk that finds no one is not retried every frame.
  wasReset = true;
  NextPlayer(true);
}

void Espectador::ShowAllTags() const {
  ManageGame* game = Game();
  if (game && game->pointerM) game->pointerM->PointerStatus(true, "");
}

void Espectador::HideTag(const std::string& nickname) const {
  ManageGame* game = Game();
  if (game && game->pointerM) game->pointerM->PointerStatus(false, nickname);
}

void Espectador::Describe(engine::TypeBuilder<Espectador>& t) {
  t.Field("nameTxt", &Espectador::nameTxt)
      .Field("target", &Espectador::target)
      .Field("camara", &Espectador::camara)
      .Field("rigCameraControl", &Espectador::rigCameraControl)
      .Field("nextCamEvent", &Espectador::nextCamEvent)
      .Field("actualIndex", &Espectador::actualIndex)
      .Field("wasReset", &Espectador::wasReset)
      .Field("isInit", &Espectador::isInit);
  t.Method("StartCamaraEspectador", &Espectador::StartCamaraEspectador)
      .Method("UIButtNextPlayer", &Espectador::UIButtNextPlayer)
      .Method("NextPlayer", &Espectador::NextPlayer);
}

}  // namespace cumbre
