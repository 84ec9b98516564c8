// The game manager's field table: it names a component of every subsystem, so it lives at the
// top, with the registration of every type.
#include "audio/SoundManager.h"
#include "camera/ManagePostProcessing.h"
#include "camera/PointerManage.h"
#include "camera/RigCameraControl.h"
#include "engine/core/Registry.h"
#include "frame/ControlRising.h"
#include "frame/Cronometro.h"
#include "frame/DataBaseInventory.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/pausa.h"
#include "frame/playerHealth.h"
#include "player/Posicionar.h"
#include "player/inputMobile.h"
#include "player/myJoystick.h"
#include "train/LocomotoraUpgrade.h"
#include "train/TrainAttachPassenger.h"
#include "world/Inventario.h"
#include "world/ManageObjects.h"

namespace cumbre {

// Pairs each listed member of the game manager with the text name it is known by in the type
// system. A member that is not listed here is not described to the builder, so adding one to the
// class takes a line here as well.
void ManageGame::Describe(engine::TypeBuilder<ManageGame>& t) {
  // The text and the member pointer are independent: renaming a member in C++ stops the pointer
  // from compiling, while the text stays as it was until it is changed by hand. For inputMobile,
  // the qualified name picks the manager's member, not the class of the same name.
  t.Field("ps", &ManageGame::ps)
      .Field("joystick", &ManageGame::joystick)
      .Field("mt", &ManageGame::mt)
      .Field("inputMobile", &ManageGame::inputMobile)
      .Field("ph", &ManageGame::ph)
      .Field("posicionar", &ManageGame::posicionar)
      .Field("sm", &ManageGame::sm)
      .Field("cr", &ManageGame::cr)
      .Field("mpp", &ManageGame::mpp)
      .Field("mobj", &ManageGame::mobj)
      .Field("dataBaseIv", &ManageGame::dataBaseIv)
      .Field("iv", &ManageGame::iv)
      .Field("locomotora", &ManageGame::locomotora)
      .Field("pointerM", &ManageGame::pointerM)
      .Field("cronometro", &ManageGame::cronometro)
      .Field("passenger", &ManageGame::passenger)
      .Field("rigCameraControl", &ManageGame::rigCameraControl)
      .Field("MainCamara", &ManageGame::MainCamara)
      .Field("jugadoresClone", &ManageGame::jugadoresClone)
      .Field("papel", &ManageGame::papel)
      .Field("textClone", &ManageGame::textClone)
      .Field("objGameMode", &ManageGame::objGameMode)
      .Field("EnemigoID", &ManageGame::EnemigoID)
      .Field("ColorTrain", &ManageGame::ColorTrain)
      .Field("catchLedge", &ManageGame::catchLedge)
      .Field("ClimbLedgeMale", &ManageGame::ClimbLedgeMale)
      .Field("ClimbLedgeFemale", &ManageGame::ClimbLedgeFemale);
  // Methods go in a table apart from the fields, by text name too, as CrouchToggle does with
  // Toggle.
  t.Method("UpdatePlayerProperties", &ManageGame::UpdatePlayerProperties)
      .Method("RoomStatus", &ManageGame::RoomStatus);
}

}  // namespace cumbre
