/*
 * Shows one entry of a character's object list at a time and sets the hands' IK to match.
 * ObjInHand picks the entry by item id and drives Status on the list; Hold wraps that for scene
 * events, journals the result and passes the id on for the local player. The selected index and
 * the entries' own IsOnHand flags are separate state, so an entry can stay selected while it is
 * hidden.
 */
#include "player/myObject.h"

#include "engine/anim/Animator.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"

namespace cumbre {

// Without an animator the object still switches on or off; only the grip is left out.
void ObjInPlayerHand::Status(bool activar, engine::Animator* ikBody) {
  if (ikBody) {
    const float weight = activar ? 1.0f : 0.0f;
    for (const auto& [goal, target] : {std::pair{engine::IkGoal::LeftHand, HandL.get()},
                                       std::pair{engine::IkGoal::RightHand, HandR.get()}}) {
      ikBody->SetIkTarget(goal, target);
      ikBody->SetIkPositionWeight(goal, weight);
      ikBody->SetIkRotationWeight(goal, weight);
    }
    ikBody->SetIkWeight(weight);
  }
  IsOnHand = activar;
  if (obj) obj->object().SetActive(activar);
}

void ObjInPlayerHand::Describe(engine::StructBuilder<ObjInPlayerHand>& s) {
  s.Field("name", &ObjInPlayerHand::name)
      .Field("idDataIv", &ObjInPlayerHand::idDataIv)
      .Field("obj", &ObjInPlayerHand::obj)
      .Field("HandL", &ObjInPlayerHand::HandL)
      .Field("HandR", &ObjInPlayerHand::HandR);
}

void myObject::OnCreate() {
  if (!fullBodyIk) fullBodyIk = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

engine::Transform* myObject::ObjInHand(bool activar, int idDataIv) {
  // With ids 4, 7, 7 and a request for 7, selected goes to 1 and then 2, so entries 0 and 1 are
  // switched off before entry 2 gets activar.
  int selected = kNothing;
  for (size_t i = 0; i < objetos.size(); ++i) {
    if (objetos[i].idDataIv == idDataIv) selected = static_cast<int>(i);
  }
  for (size_t i = 0; i < objetos.size(); ++i) {
    if (static_cast<int>(i) != selected) objetos[i].Status(false, fullBodyIk.get());
  }
  actual = selected;
  if (selected == kNothing) return nullptr;
  ObjInPlayerHand& entry = objetos[static_cast<size_t>(selected)];
  entry.Status(activar, fullBodyIk.get());
  return entry.obj.get();
}

void myObject::ResetAll() {
  for (ObjInPlayerHand& entry : objetos) entry.Status(false, fullBodyIk.get());
  actual = kNothing;
}

bool myObject::IsCarryObject() const {
  // Reads the flags and not actual, because ObjInHand(false, id) leaves an entry selected with
  // nothing shown.
  for (const ObjInPlayerHand& entry : objetos) {
    if (entry.IsOnHand) return true;
  }
  return false;
}

const ObjInPlayerHand* myObject::actualPackHand() const {
  // The pointer leads into objetos, so it holds only until that vector changes.
  return actual == kNothing ? nullptr : &objetos[static_cast<size_t>(actual)];
}

void myObject::Hold(int idDataIv) {
  const engine::Transform* shown = nullptr;
  if (idDataIv == kNothing) {
    ResetAll();
  } else {
    shown = ObjInHand(true, idDataIv);
  }
  context().journal().Record("held", {{"object", object().name()},
                                      {"item", idDataIv},
                                      {"shown", shown ? shown->object().name() : ""}});
  // The id is passed on as it was asked for, whether or not an entry here matched it.
  ManageGame* game = Game();
  if (game && game->jugador.get() == &object() && game->dataMultiplayerMine) {
    game->dataMultiplayerMine->ObjOnHand(idDataIv);
  }
}

void myObject::Describe(engine::TypeBuilder<myObject>& t) {
  t.Field("fullBodyIk", &myObject::fullBodyIk).Field("objetos", &myObject::objetos);
  t.Method("Hold", &myObject::Hold).Method("ResetAll", &myObject::ResetAll);
}

}  // namespace cumbre
