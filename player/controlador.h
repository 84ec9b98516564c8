#pragma once
// The top component of every player character, the local one and the copies of the other
// players' characters. On the local character it drives the animator every frame from the touch
// controls (locomotion mode, run, crouch, grounded, jump, turning on the spot, landing), vaults
// the obstacles ahead, picks objects by tap, runs the interaction, ledge and fall checks and
// applies the animations' root motion. Scripted moves set `haciendo` and end with Reset().
// A copy only turns its name tag to the camera, follows root motion and shows the vaults the
// owner announces ("SetPosObstacle").
#include <array>
#include <deque>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/Queries.h"
#include "frame/HealthHooks.h"

namespace engine {
class CharacterMover;
class SkinnedRenderer;
struct Touch;
}  // namespace engine

namespace cumbre {

class cam;
class motor;
class step;
class climb;
class falling;
class interactuar;
class inputMobile;
class obstaculo;

enum class Genero { Male, Female };

}  // namespace cumbre

template <>
struct engine::EnumNames<cumbre::Genero> {
  static constexpr std::array<std::pair<std::string_view, cumbre::Genero>, 2> values{
      {{"Male", cumbre::Genero::Male}, {"Female", cumbre::Genero::Female}}};
};

namespace cumbre {

class controlador : public engine::Component, public HealthHooks {
 public:
  // The remote call that shows a vault on the other clients: (target x, target z, strength).
  static constexpr const char* kSetPosObstacle = "SetPosObstacle";
  // The character animator's action (0 none, 2 a vault or a death) and its stand-up override.
  static constexpr const char* kAccion = "accion";
  static constexpr const char* kForceToStand = "forceToStand";
  static constexpr float kDamp = 0.1f;
  static constexpr float kWalkDamp = 0.2f;
  static constexpr float kGroundRadius = 0.2f;
  static constexpr float kObstacleRay = 1.45f;
  static constexpr float kObstacleRayRunning = 4.35f;
  static constexpr float kVaultRay = 1.0f;
  static constexpr float kVaultRayRunning = 1.4f;
  static constexpr float kTurnThreshold = 8;
  static constexpr float kTapTime = 0.2f;
  static constexpr float kTapRay = 3.1f;
  static constexpr float kVaultGlideSpeed = 0.5f;
  static constexpr float kVaultAction = 0.8f;
  static constexpr float kVaultRecover = 0.2f;
  static constexpr float kLandingTime = 0.2f;
  static constexpr float kTurnPulse = 0.13f;
  static constexpr float kTurnRest = 0.3f;
  // The lobby appends a 3-digit number to every nickname; name tags leave it out.
  static constexpr size_t kNicknameSuffix = 3;

  engine::Ref<engine::Transform> posCamEspectador;
  bool ThisPlayerHasFinish = false;
  Genero genero = Genero::Male;
  engine::Ref<engine::SkinnedRenderer> cuerpo;
  engine::Ref<engine::Transform> posFoot;
  engine::Ref<engine::Transform> pivotCam;
  engine::LayerMask layerGround;
  engine::LayerMask layerObstaculo;
  engine::LayerMask layerPickUp;
  // Fall height above which a landing counts as hard.
  float distanciaAterrizar = 0;
  // Apply root motion in states tagged "root".
  bool useRootPosition = false;
  bool useRootRotation = false;
  // The state stream sends the position (false while root motion moves the character).
  bool transmitir = false;
  bool transmitirLocalPos = true;
  // An interactable object is in reach.
  bool interactuar = false;
  // While `haciendo`, keep the walk animation going.
  bool forzarCaminar = false;
  // Damp "rotar" back to 0.
  bool restaurarRotacion = false;
  // Root motion also turns the character.
  bool conRotacion = false;
  // A short reaction (landing) is playing.
  bool haciendo1 = false;
  // A vaultable obstacle lies ahead.
  bool obstaculo = false;
  bool forceGrounded = false;
  // An action keeps "agachado" under animator control.
  bool mascara = false;
  // Carrying something heavy.
  bool cargando = false;
  // Inside a scripted action: locomotion input is ignored.
  bool haciendo = false;
  bool estaRotando = false;
  bool transmitirRot = true;
  bool transmitirPos = true;
  float fuerzaRootPosition = 1;
  float valorRotacion = 0;
  float tiempoPick = 0;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Transform> canvasName;
  // The idle state's name on layer 0.
  std::string Reposo = "Reposo";
  // The locomotion-mode float parameter: 0 idle, 1 walk, 2 run.
  std::string parametro = "RotarCaminar";

 private:
  bool caminar = false;
  // Last grounded state reported to the other clients: true = on the ground.
  bool falling = false;
  // Last crouch reported to the other clients.
  bool crouchReported = false;
  bool isGrounded = false;
  bool preparado = false;
  int fingerIdPick = -1;
  engine::Vec3 direccion{0, 0, 1};
  engine::RaycastHit hit;

 public:
  engine::Ref<cumbre::motor> motor;

 private:
  engine::Ref<engine::net::NetworkView> pv;

 public:
  engine::Ref<step> pasos;
  engine::Ref<cam> camara;

 private:
  engine::Ref<cumbre::inputMobile> inputMobile;
  engine::Ref<cumbre::climb> climb;
  engine::Ref<cumbre::falling> fallingPlayer;
  engine::Ref<cumbre::interactuar> interact;
  std::deque<engine::Vec3> animdeltaPos;

  // Animator parameter and state names.
  std::string correr = "correr";
  std::string rotar = "rotar";
  std::string agachado = "agachado";
  std::string onGround = "onGround";
  std::string saltar = "saltar";
  std::string horizontal = "horizontal";
  std::string vertical = "vertical";
  std::string rotarLR = "rotarLR";
  std::string aterrizar = "aterrizar";
  std::string ReposoAgachado = "ReposoAgachado";

 public:
  // Ends any scripted action and gives control back to the player.
  void Reset();

  // What the local player's health asks of the character (controladorHealth.cpp).
  float Dureza() const override;
  bool Haciendo() const override { return haciendo; }
  void ThrowAway(engine::Vec3 direction) override;
  void PlayHurtSound() override;
  void HurtPlayer(float amountReach, float timeToReachDis, float timeToReachOrigen,
                  float timeToWaitInDistortion) override;
  void ResetControl() override { Reset(); }
  void LockControls() override;
  void StartGettingUp(float fuerzaAnim) override;
  void EndGettingUp() override;
  void UnlockControls() override;

  // Whether this character is another client's copy (online, not owned here).
  bool IsRemoteCopy() const;
  bool vaultArmed() const { return preparado; }
  bool grounded() const { return isGrounded; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void Tick() override;
  void OnRootMotion() override;

  static void Describe(engine::TypeBuilder<controlador>& t);

 private:
  struct Controls;

  Controls ReadControls() const;
  engine::CharacterMover* Mover() const;
  bool MoverGrounded() const;
  bool Dead() const;
  bool Paused() const;
  bool Online() const;
  void AimCameraRig();
  void ShowNickname();
  void HandSelfToCamera();
  void FaceCamera();
  void DampRun(const Controls& c);
  void UpdateGrounded();
  void DetectObstacle(const Controls& c);
  void TryVault(const Controls& c);
  void DampTurn(const Controls& c);
  void TurnOnTheSpot(const Controls& c);
  void Landing();
  void Locomotion(const Controls& c);
  void TapToUse(const Controls& c);
  bool TapAllowed(const Controls& c) const;
  void PickAt(engine::Vec2 screenPoint);
  void InteractionCheck(const Controls& c);
  void HidePickup();
  void Interactuar(const engine::RaycastHit& hit);
  void OnSetPosObstacle(const engine::net::RpcCall& call);
  void ReportGround(bool onTheGround);
  // Tells the other clients when the crouch changes.
  void ReportCrouch(bool crouch);
  void Record(const char* what);

  engine::Routine AterrizarDespacio();
  engine::Routine Rotar(bool derecha);
  engine::Routine SaltarObstacle(engine::Ref<engine::Object> obj);
  engine::Routine VaultSeen();
};

}  // namespace cumbre
