/*
 * Freezes and restarts the world for the pause menu and decides whether a lost connection is
 * answered here. Paused asks Online(), so offline play stops the clock and sound while online play
 * keeps them running. Closing, leaving and returning to the menu all go through RunWorld to undo a
 * freeze. While active the component listens to the room client, and OnDisconnected shows the
 * panel unless abandonar_ or endGame_ was set beforehand.
 */
#include "frame/pausa.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/net/DisconnectCause.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "frame/SceneChain.h"
#include "frame/Settings.h"
#include "frame/TouchStick.h"

namespace cumbre {

void pausa::OnCreate() {
  if (!joystick) {
    engine::log::Warn("'{}' pausa: no stick (joystick); a finger on it stays down while paused",
                      object().name());
  }
  if (!conectionLost) {
    engine::log::Warn(
        "'{}' pausa: no connection-lost panel (conectionLost); a lost connection "
        "goes straight back to the menu",
        object().name());
  }
  settings::FillControls({idioma, calidad, fps, sensibilidad}, kSensibilidadAbsent);
}

// callbacksOn_ remembers which client was registered with, so that OnDeactivate can undo exactly
// this registration; it stays null when there is no client.
void pausa::OnActivate() {
  callbacksOn_ = context().Find<engine::net::RoomClient>();
  if (callbacksOn_) callbacksOn_->AddCallbackTarget(this);
}

void pausa::OnDeactivate() {
  // The room client may have gone before this scene.
  if (callbacksOn_ && context().Find<engine::net::RoomClient>() == callbacksOn_) {
    callbacksOn_->RemoveCallbackTarget(this);
  }
  callbacksOn_ = nullptr;
}

// The game manager's flag decides; the saved multijugador choice stands in only while there is no
// manager.
bool pausa::Online() const {
  const ManageGame* game = Game();
  return game ? game->IsMultiplayer : SaveLoad::multijugador.get();
}

void pausa::RunWorld() {
  context().clock().SetTimeScale(1);
  engine::AudioListener::SetPause(false);
}

void pausa::ReleaseStick() const {
  if (joystick) joystick->ResetJoy();
}

// GamePaused is not checked, so closing a menu that is already closed still runs the whole closing
// branch; playerHealth calls it that way at death.
void pausa::Paused(bool pausar) {
  if (!pausar) {
    // World and flag are restored before the events, so listeners of Reanudar already find time
    // running and GamePaused false.
    RunWorld();
    GamePaused = false;
    Reanudar.Invoke();
    ManageEvent::Emit(&ManageEvent::UpdateSetting, "UpdateSetting");
    return;
  }
  if (!Online()) {
    context().clock().SetTimeScale(0);
    engine::AudioListener::SetPause(true);
  }
  ReleaseStick();
  GamePaused = true;
  Pausar.Invoke();
}

void pausa::AbandonarPartida() {
  // Set first: the disconnect callback runs inside the disconnect.
  abandonar_ = true;
  if (Online()) LeaveRoomService(context());
  // Undoes a freeze left by Paused(true) before the LeaveGame listeners run.
  RunWorld();
  LeaveGame.Invoke();
}

void pausa::BackToMenu() {
  engine::log::Info("back to menu");
  RunWorld();
  LoadThroughLoadingScene(context(), 0);
}

bool pausa::HandlesDisconnect() const {
  return conectionLost && Online();
}

void pausa::OnDisconnected(engine::net::DisconnectCause cause) {
  // Stays silent offline or without a panel, after AbandonarPartida and after EndGame. Nothing in
  // the class clears those two flags, so they hold for the component's life.
  if (!HandlesDisconnect() || abandonar_ || endGame_) return;
  engine::log::Info(
      "'{}' pausa: disconnected from the room service ({}); the connection-lost "
      "panel shows",
      object().name(), engine::net::CauseName(cause));
  conectionLost->SetActive(true);
}

void pausa::Idioma(int amount) {
  settings::Idioma(amount);
}

void pausa::Sensibilidad(float value) {
  settings::Sensibilidad(value);
}

void pausa::SensibilidadTurret(float value) {
  settings::SensibilidadTurret(value);
}

void pausa::Calidad(int amount) {
  settings::Calidad(context(), amount);
}

void pausa::Fps(int amount) {
  settings::Fps(context(), amount);
}

void pausa::Describe(engine::TypeBuilder<pausa>& t) {
  t.Field("GamePaused", &pausa::GamePaused)
      .Field("idioma", &pausa::idioma)
      .Field("calidad", &pausa::calidad)
      .Field("fps", &pausa::fps)
      .Field("sensibilidad", &pausa::sensibilidad)
      .Field("conectionLost", &pausa::conectionLost)
      .Field("joystick", &pausa::joystick)
      .Field("Pausar", &pausa::Pausar)
      .Field("Reanudar", &pausa::Reanudar)
      .Field("LeaveGame", &pausa::LeaveGame);
  t.Method("Paused", &pausa::Paused)
      .Method("AbandonarPartida", &pausa::AbandonarPartida)
      .Method("BackToMenu", &pausa::BackToMenu)
      .Method("Idioma", &pausa::Idioma)
      .Method("Sensibilidad", &pausa::Sensibilidad)
      .Method("SensibilidadTurret", &pausa::SensibilidadTurret)
      .Method("Calidad", &pausa::Calidad)
      .Method("Fps", &pausa::Fps)
      .Method("EndGame", &pausa::EndGame);
}

}  // namespace cumbre
