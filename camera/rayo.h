#pragma once
// A lightning storm: flashes in the sky around the player, each a lit patch of cloud, maybe a
// bolt, a burst of light and a thunder clap, at random places and intervals or on cue. The
// object carries the thunder's audio source and four children: [0] the cloud glow, [1] the bolt,
// [2] an aiming piece turned to face the camera, [3] the light. The cloud's and the bolt's
// materials take the floats "_Evolution" (how far the shape has grown), "_Multi" (brightness)
// and "_Angle" (the cloud pattern's turn).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class AudioSource;
class Light;
class Renderer;
}  // namespace engine

namespace cumbre {

class rayo : public engine::Component {
 public:
  static constexpr const char* kStorm = "EjecutarRayo";
  static constexpr const char* kFlash = "Relampago";
  static constexpr const char* kStop = "Stop";
  // A flash lies this far either side of `pos` across the sky, and this high above the player.
  static constexpr float kSpreadX = 15;
  static constexpr float kMinHeight = 14;
  static constexpr float kMaxHeight = 18;

  engine::AnimationCurve curvaRayo;         // the bolt's "_Evolution" over the flash's progress
  engine::AnimationCurve curvaNube;         // the cloud's "_Evolution"
  engine::AnimationCurve curvaParpadeo;     // flicker of "_Multi"
  engine::AnimationCurve curvaParpadeoLuz;  // the light's intensity
  std::vector<engine::AssetRef<engine::Mesh>> mallas;       // bolt shapes
  std::vector<engine::AssetRef<engine::AudioClip>> sonido;  // thunder claps
  engine::AssetRef<engine::Material> rayoMat;
  engine::AssetRef<engine::Material> nubeMat;
  // Around whom flashes appear; empty means the local player.
  engine::Ref<engine::Object> jugador;
  engine::Ref<engine::Object> camara;
  // The centre of the flash area.
  engine::Ref<engine::Object> pos;
  engine::Vec2 tiempo{1, 1};           // range of the flash's speed (progress per second)
  engine::Vec2 intervaloTiempo{0, 0};  // range of seconds between automatic flashes
  engine::Vec2 minMaxDistance{0, 0};   // behind (x) and in front of (y) `pos` along z
  bool ejecutar = false;               // a flash is running
  bool detener = false;                // stop automatic flashing
  bool detenerRayo = false;            // cut the running flash
  bool ShowRayo = false;               // automatic flashes show the bolt
  bool autoStart = false;              // scene name "auto"
  bool once = false;
  float volumen = 1;
  bool handlePos = false;  // the next flash happens at posRayo
  engine::Ref<engine::Transform> posRayo;

  void OnCreate() override;

  void HandleEjecutarRayo();
  // One flash now, with a bolt if `conRayo`; a flash in progress is cut.
  void HandleRelampago(bool conRayo);
  // The next flash happens at `obj`. Scenes cue a spot with the fields handlePos and posRayo.
  void HandlePos(engine::Transform* obj);
  void StopRayo(bool nuevoRayo);
  void Vol(float amount);

  static void Describe(engine::TypeBuilder<rayo>& t);

 private:
  engine::Routine EjecutarRayo();
  engine::Routine Relampago(bool mostrarRayo);
  engine::Routine Stop(bool nuevoRayo);

  engine::Object* Piece(int index) const;
  engine::Renderer* PieceRenderer(int index) const;
  engine::Light* Light() const;
  void ShowPieces(bool cloud, bool bolt, bool light);
  // Hides the pieces and puts the light out; the flash's flags stay.
  void HidePieces();
  void EndFlash();
  // Where the next flash goes; false when there is neither a spot nor a player to flash around.
  bool Place();
  void Aim(bool mostrarRayo);
  void Thunder();
  void ShowProgress(float v, bool mostrarRayo);
  static engine::Material* OwnMaterial(engine::Renderer* renderer,
                                       const engine::AssetRef<engine::Material>& material);
};

}  // namespace cumbre
