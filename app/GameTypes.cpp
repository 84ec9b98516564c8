/*
 * Fills the global registry with the game's component types, in batches written as template lists.
 * RegisterGameTypes calls RegisterAll once per batch, and RegisterAll hands the types on to the
 * one shared registry, so the batches add up to a single table. The bot's components, such as
 * BotRoute and CrouchToggle, are not in these lists; RegisterBotTypes adds them. A new component
 * needs both its header among the includes and its name in a batch, and the compiler gives no sign
 * when a type is left out of the lists.
 */
#include "app/GameTypes.h"

#include "audio/RandomSound.h"
#include "audio/SetListener.h"
#include "audio/SetVolume.h"
#include "audio/SoundManager.h"
#include "audio/SoundNpc.h"
#include "camera/ManagePostProcessing.h"
#include "camera/OrbitRig.h"
#include "camera/PointerManage.h"
#include "camera/PointerName.h"
#include "camera/RigCameraControl.h"
#include "camera/SetFade.h"
#include "camera/ShakeCamera.h"
#include "camera/ShakeSetting.h"
#include "camera/cam.h"
#include "camera/pointer.h"
#include "camera/rayo.h"
#include "camera/skybox.h"
#include "creatures/ChaseSound.h"
#include "creatures/EnemyController.h"
#include "creatures/EnemyHealth.h"
#include "creatures/ManageAI.h"
#include "creatures/Npc.h"
#include "creatures/VorraxController.h"
#include "engine/core/Registry.h"
#include "engine/platform/SplineLocomotive.h"
#include "frame/AgentPos.h"
#include "frame/Agradecer.h"
#include "frame/BotonClick.h"
#include "frame/CheckReady.h"
#include "frame/ControlRising.h"
#include "frame/ConvertPointToWold.h"
#include "frame/Cronometro.h"
#include "frame/EnableDisable.h"
#include "frame/Eventos.h"
#include "frame/FixGround.h"
#include "frame/Location.h"
#include "frame/LookAt.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/Movement.h"
#include "frame/PocisionarXYZ.h"
#include "frame/RigibodyMoveRotate.h"
#include "frame/RisingPoint.h"
#include "frame/RotationLock.h"
#include "frame/SaveLoad.h"
#include "frame/SimulateCam.h"
#include "frame/TriggerInOutEvent.h"
#include "frame/TriggerManager.h"
#include "frame/destroy.h"
#include "frame/pausa.h"
#include "frame/playerHealth.h"
#include "menus/ButtonClicks.h"
#include "menus/CustomizeButton.h"
#include "menus/LoadAsync.h"
#include "menus/LoadMenu.h"
#include "menus/LoadScene.h"
#include "menus/Menu.h"
#include "menus/SeleccionarJugador.h"
#include "menus/SeleccionarObjeto.h"
#include "menus/SetColor.h"
#include "menus/SettingButton.h"
#include "menus/ShowMsm.h"
#include "menus/SimpleButton.h"
#include "menus/Traductor.h"
#include "multiplayer/ControlChat.h"
#include "multiplayer/DataMultiplayer.h"
#include "multiplayer/FixPos.h"
#include "multiplayer/GameStatus.h"
#include "multiplayer/ManagerChat.h"
#include "multiplayer/MenuMultiplayer.h"
#include "multiplayer/NetRotationSync.h"
#include "multiplayer/PlayerCount.h"
#include "multiplayer/PlayersStatus.h"
#include "multiplayer/RaceGate.h"
#include "multiplayer/Score.h"
#include "multiplayer/ScoreSettings.h"
#include "multiplayer/SmoothSyncMovement.h"
#include "multiplayer/VoiceManager.h"
#include "player/Customize.h"
#include "player/Espectador.h"
#include "player/FallingObj.h"
#include "player/JetPack.h"
#include "player/ManageLocation.h"
#include "player/Posicionar.h"
#include "player/SetPos.h"
#include "player/bed.h"
#include "player/climb.h"
#include "player/controlador.h"
#include "player/falling.h"
#include "player/handleIk.h"
#include "player/inputMobile.h"
#include "player/interactuar.h"
#include "player/ledge.h"
#include "player/motor.h"
#include "player/myJoystick.h"
#include "player/myObject.h"
#include "player/step.h"
#include "train/ColTrain.h"
#include "train/ColliderPassenger.h"
#include "train/DamageEnemy.h"
#include "train/ForceTrainStay.h"
#include "train/HitByTrain.h"
#include "train/LocationTrain.h"
#include "train/LocomotoraLever.h"
#include "train/LocomotoraMultiplayer.h"
#include "train/LocomotoraUpgrade.h"
#include "train/ManageTurret.h"
#include "train/PaintTrain.h"
#include "train/TrainAttachPassenger.h"
#include "train/Tren.h"
#include "train/camTurret.h"
#include "train/shootTurret.h"
#include "world/AnimatedTextureUVs.h"
#include "world/Door.h"
#include "world/Inventario.h"
#include "world/ItemPickup.h"
#include "world/ManageMision.h"
#include "world/ManageObjects.h"
#include "world/Mision.h"
#include "world/ObjetoUsable.h"
#include "world/PickupObj.h"
#include "world/Pistas.h"
#include "world/Resistir.h"
#include "world/Rolling.h"
#include "world/Summit.h"
#include "world/bedSettings.h"
#include "world/colliderElevator.h"
#include "world/elevator.h"
#include "world/obstaculo.h"
#include "world/palanca.h"

namespace cumbre {

namespace {

// The types come only from the angle brackets, as there is no argument to deduce them from. The
// comma fold expands to one Register call per type and runs them left to right:
// RegisterAll<ManageEvent, ManageGame>() registers ManageEvent, then ManageGame.
template <class... T>
void RegisterAll() {
  // Bound by reference, so the types go into the shared registry; a plain auto would ask for a
  // copy.
  auto& registry = engine::Registry::Global();
  (registry.Register<T>(), ...);
}

}  // namespace

void RegisterGameTypes() {
  // The hubs first, then each folder from the bottom up.
  RegisterAll<ManageEvent, ManageGame>();
  // Types are registered under their C++ names, so spelling and case count: renaming PocisionarXYZ
  // or destroy in the code also changes the name it is registered under.
  RegisterAll<Eventos, SaveLoad, TriggerInOutEvent, TriggerManager, AgentPos, Agradecer, BotonClick,
              CheckReady, ControlRising, ConvertPointToWold, EnableDisable, FixGround, Location,
              LookAt, Metodos, Movement, PocisionarXYZ, RigibodyMoveRotate, RisingPoint,
              RotationLock, SimulateCam, destroy, pausa, playerHealth>();
  // No include is named after propiedades; it arrives through another header, so an include that
  // looks unneeded by its name may still be the one this line depends on.
  RegisterAll<obstaculo, PickupObj, ObjetoUsable, ManageObjects, ItemPickup, Inventario,
              propiedades, Rolling, AnimatedTextureUVs>();
  RegisterAll<ManageMision, Mision, Pistas, palanca, Door, elevator, colliderElevator>();
  RegisterAll<Resistir, Summit, bedSettings>();
  // pointer and newPointer are two separate types, and only pointer has an include of its own
  // name.
  RegisterAll<OrbitRig, cam, RigCameraControl, ManagePostProcessing, skybox, SetFade, ShakeSetting,
              ShakeCamera, rayo, pointer, newPointer, PointerName, PointerManage>();
  RegisterAll<controlador, Customize, inputMobile, interactuar, motor, myJoystick, Posicionar>();
  RegisterAll<FallingObj, SetPos, climb, ledge, falling, Espectador>();
  RegisterAll<bed, JetPack>();
  RegisterAll<DataMultiplayer, NetRotationSync, SmoothSyncMovement, MenuMultiplayer>();
  // Permiso, too, has no include of its own name.
  RegisterAll<VoiceManager, Permiso>();
  RegisterAll<ControlChat, ManagerChat, FixPos>();
  // Cronometro comes from the frame folder, although the rest of this batch comes from
  // multiplayer.
  RegisterAll<Cronometro, GameStatus, Score, ScoreSettings, PlayerCount, PlayersStatus, RaceGate>();
  RegisterAll<SeleccionarJugador, SeleccionarObjeto>();
  RegisterAll<Menu, LoadAsync, LoadMenu, LoadScene, ButtonClicks, Traductor, ShowMsm>();
  RegisterAll<SettingButton, SimpleButton, CustomizeButton, SetColor>();
  RegisterAll<SoundManager, SetVolume, SetListener, RandomSound, SoundNpc>();
  // These belong to the player folder like the three batches that start with controlador, but
  // register later, after menus and audio.
  RegisterAll<step, myObject, handleIk, ManageLocation>();
  RegisterAll<VorraxController, ChaseSound, ManageAI>();
  RegisterAll<EnemyController, EnemyHealth>();
  // SplineLocomotive is the engine's own class, so it needs its namespace written out; the other
  // names resolve inside cumbre.
  RegisterAll<engine::SplineLocomotive, LocomotoraLever, LocomotoraMultiplayer, LocomotoraUpgrade,
              TrainAttachPassenger, Tren, ColTrain, HitByTrain, ForceTrainStay, ColliderPassenger,
              LocationTrain, PaintTrain>();
  // The turret bot looks for a ManageTurret on its waypoint's object and reaches the camTurret
  // through it.
  RegisterAll<ManageTurret, shootTurret, DamageEnemy, camTurret>();
  // WayPoints and Waypoints are distinct types that differ only in the case of one letter, so both
  // must stay, and a lookup by name has to respect case. No include carries the name of a type in
  // this batch; they come in through other headers.
  RegisterAll<AIController, AIMultiplayer, NavMeshController, WayPoints, Waypoints, Vision,
              ObstacleController, Edge, SetPositionNpc, NpcMeeting, Idle, Patrol, Talk, Give, Scare,
              Wait, Alert>();
}

}  // namespace cumbre
