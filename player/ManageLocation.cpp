/*
 * Keeps a single pose in LastPlayerPosition and LastPlayerRotation and moves the local player's
 * rigid body back to it on request. SaveLocation and LoadLocation both pass through Ready, which
 * looks the controller up again if it was not found at start, so the order in which the scene's
 * objects start does not matter. Each accepted or busy-refused request is written to the journal.
 */
#include "player/ManageLocation.h"

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "frame/ManageGame.h"
#include "player/controlador.h"

namespace cumbre {

void ManageLocation::OnStart() {
  FindController();
}

bool ManageLocation::FindController() {
  // Once control is set this returns early, so later calls cannot overwrite a saved checkpoint
  // with the current pose.
  if (control) return true;
  const ManageGame* game = Game();
  controlador* found = game && game->jugador ? game->jugador->GetComponent<controlador>() : nullptr;
  if (!found) return false;
  control = found;
  if (const engine::Rigidbody* body = Body()) {
    LastPlayerPosition = body->position();
    LastPlayerRotation = body->rotation();
  }
  return true;
}

engine::Rigidbody* ManageLocation::Body() const {
  return control ? control->GetComponent<engine::Rigidbody>() : nullptr;
}

bool ManageLocation::Ready(const char* what) {
  if (!FindController() || !Body()) return false;
  // A missing controller or body is refused silently above; a running action is refused with a
  // journal entry.
  if (!control->haciendo) return true;
  Record(what);
  return false;
}

void ManageLocation::SaveLocation() {
  if (!Ready("save refused: busy")) return;
  const engine::Rigidbody* body = Body();
  LastPlayerPosition = body->position();
  LastPlayerRotation = body->rotation();
  Record("saved");
}

void ManageLocation::LoadLocation() {
  if (!Ready("load refused: busy")) return;
  engine::Rigidbody* body = Body();
  body->SetPosition(LastPlayerPosition + engine::Vec3(0, kRaise, 0));
  body->SetRotation(LastPlayerRotation);
  Record("restored");
}

void ManageLocation::Record(const char* what) const {
  // Logs the stored checkpoint, not the character's place: after a load from height 2 the body is
  // set to 2.1 and the entry says 2.
  const engine::Vec3 p = LastPlayerPosition;
  context().journal().Record("checkpoint", {{"what", what},
                                            {"object", control ? control->object().name() : ""},
                                            {"position", {p.x, p.y, p.z}}});
}

void ManageLocation::Describe(engine::TypeBuilder<ManageLocation>& t) {
  t.Method("SaveLocation", &ManageLocation::SaveLocation)
      .Method("LoadLocation", &ManageLocation::LoadLocation);
}

}  // namespace cumbre
