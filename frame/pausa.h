#pragma once
// The pause menu of a map scene (the game manager's `ps`). Opening it alone stops the world's
// time and the sound; online the world keeps running behind it. Either way the thumb-stick is
// released. It changes the same settings as the main menu, leaves the game, and, when the room
// service drops the client in the middle of an online game, shows the connection-lost panel
// (whose button leads back to the menu). A disconnect the player asked for, or one after the
// end of the game, shows nothing.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/net/RoomCallbacks.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"

namespace engine::net {
class RoomClient;
}

namespace cumbre {

class TouchStick;

class pausa : public engine::Component, public engine::net::RoomCallbacks {
 public:
  // The camera sensitivity the slider shows when none was saved.
  static constexpr float kSensibilidadAbsent = 0.4f;

  // The menu is open.
  bool GamePaused = false;
  engine::Ref<engine::Dropdown> idioma;
  engine::Ref<engine::Dropdown> calidad;
  engine::Ref<engine::Dropdown> fps;
  engine::Ref<engine::Slider> sensibilidad;
  engine::Ref<engine::Object> conectionLost;
  // The stick released on opening.
  engine::Ref<TouchStick> joystick;
  engine::Event<> Pausar;
  engine::Event<> Reanudar;
  engine::Event<> LeaveGame;

  // Opens (true) or closes (false) the menu. Closing also serves the race's finish and the
  // local player's death, menu open or not: time and sound run again and the cameras re-read
  // the sensitivities.
  void Paused(bool pausar);
  // Leaves the game: online, off the room service; time and sound run again; then LeaveGame
  // (which normally leads to BackToMenu).
  void AbandonarPartida();
  // The menu, through the loading scene; time and sound run again.
  void BackToMenu();
  void Idioma(int amount);
  void Sensibilidad(float value);
  void SensibilidadTurret(float value);
  void Calidad(int amount);
  // 0: 60 frames per second; anything else: 30.
  void Fps(int amount);
  // The game has ended: a later disconnect is expected.
  void EndGame() { endGame_ = true; }

  // An online game's disconnect is this menu's to answer (it has the panel); the lobby's
  // return to the menu then stands aside.
  bool HandlesDisconnect() const;

  void OnDisconnected(engine::net::DisconnectCause cause) override;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<pausa>& t);

 private:
  bool Online() const;
  // Time at its normal pace and the sound playing.
  void RunWorld();
  void ReleaseStick() const;

  bool abandonar_ = false;
  bool endGame_ = false;
  engine::net::RoomClient* callbacksOn_ = nullptr;
};

}  // namespace cumbre
