/*
 * Looks for something usable in a box around a point fixed to the character, and offers the best
 * candidate to the pick-up button. CheckInteraction gathers the overlapping colliders, drops those
 * that Available refuses and ranks the rest by Frontness. The outcome goes to two shared flags,
 * the controller's interactuar and the buttons' accion, and a pending press ends in a message to
 * the chosen object. The controller is fetched in OnStart; without it the search still runs.
 */
#include "player/interactuar.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Ray.h"
#include "engine/core/World.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "frame/playerHealth.h"
#include "player/Boton.h"
#include "player/controlador.h"
#include "player/inputMobile.h"

namespace cumbre {

namespace {

constexpr float kMinFlatLength = 0.00001f;
// A chosen object must lie less than about 96 degrees off the character's forward direction.
constexpr float kMinFrontness = -0.1f;

cumbre::inputMobile* Buttons() {
  ManageGame* game = Game();
  return game ? game->inputMobile.get() : nullptr;
}

// The horizontal part of a direction, normalised; zero when it is too short to have one.
engine::Vec3 Flat(engine::Vec3 v) {
  const engine::Vec3 flat{v.x, 0, v.z};
  const float length = glm::length(flat);
  return length <= kMinFlatLength ? engine::Vec3(0) : flat / length;
}

}  // namespace

void interactuar::OnStart() {
  control = engine::Ref<controlador>(GetComponent<controlador>());
  // A view assigned beforehand wins over the one on this object. With no view at all the component
  // stays, even in multiplayer.
  if (!pv) pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  // Only the local player looks for interactables.
  if (SaveLoad::multijugador.get() && pv && !pv->isMine()) world().Destroy(this);
}

void interactuar::CheckInteraction() {
  const engine::Vec3 center = transform().TransformPoint(centerCube);
  const auto overlaps = engine::PhysicsWorld::Of(context()).OverlapBox(
      center, DimensionCube, transform().rotation(), layerInteract, engine::QueryTriggers::Collide);
  const engine::Collider* chosen = nullptr;
  // Starting at the limit makes one comparison do both jobs: an object at -0.1 or below never
  // wins. Straight to the side scores 0 and still qualifies; on a tie the collider met first
  // stays.
  float best = kMinFrontness;
  for (const engine::Collider* col : overlaps) {
    if (!col || !Available(*col)) continue;
    const float frontness = Frontness(*col);
    if (frontness > best) {
      best = frontness;
      chosen = col;
    }
  }
  cumbre::inputMobile* buttons = Buttons();
  if (!chosen) {
    // A press made with nothing in reach is dropped here, so it cannot fire later when an object
    // comes into range.
    if (buttons) buttons->accion = false;
    if (control) control->interactuar = false;
    ShowPickup(false);
    return;
  }
  if (control) control->interactuar = true;
  ShowPickup(true);
  if (buttons && buttons->accion) {
    Interactuar(*chosen);
    // Cleared even when Interactuar refused the press, so one press gives one attempt.
    buttons->accion = false;
  }
}

bool interactuar::Available(const engine::Collider& col) const {
  const std::string& tag = col.object().tag();
  // An empty tag list refuses everything.
  if (std::find(tagInteract.begin(), tagInteract.end(), tag) == tagInteract.end()) return false;
  if (!player) return false;
  const engine::Vec3 from = col.transform().position();
  const engine::Vec3 closest = engine::PhysicsWorld::Of(context()).ClosestPoint(*player, from);
  const engine::Vec3 towards = closest - from;
  if (glm::dot(towards, towards) <= 0) return false;  // inside the player's body
  // The object must see the body: anything else on the sight layers hides it.
  const engine::Ray ray{from, glm::normalize(towards)};
  const auto hit = engine::PhysicsWorld::Of(context()).Raycast(ray, engine::kInfinity, layerPlayer,
                                                               engine::QueryTriggers::Collide);
  // The first thing hit has to be this very collider; another collider of the same character in
  // between also counts as cover.
  return hit && hit->collider == player.get();
}

// Either part being zero, as for an object straight above or below, gives 0, which passes the
// limit.
float interactuar::Frontness(const engine::Collider& col) const {
  const engine::Vec3 forward = Flat(transform().forward());
  const engine::Vec3 towards = Flat(col.transform().position() - transform().position());
  return glm::dot(forward, towards);
}

void interactuar::ShowPickup(bool visible) const {
  cumbre::inputMobile* buttons = Buttons();
  PackBoton* pack = buttons ? buttons->GetPackBot(PackBoton::kOnFoot) : nullptr;
  const Boton* button = pack ? pack->Press(kPickupButton) : nullptr;
  if (button) button->SetVisible(visible);
}

void interactuar::Interactuar(const engine::Collider& col) const {
  const ManageGame* game = Game();
  if (game && game->ph && game->ph->muerto) return;
  if (control && (control->haciendo || control->mascara)) return;
  col.object().SendMessage("Interactuar");
}

void interactuar::Describe(engine::TypeBuilder<interactuar>& t) {
  // control is not registered, as OnStart looks it up.
  t.Field("pv", &interactuar::pv)
      .Field("layerInteract", &interactuar::layerInteract)
      .Field("layerPlayer", &interactuar::layerPlayer)
      .Field("tagInteract", &interactuar::tagInteract)
      .Field("player", &interactuar::player)
      .Field("centerCube", &interactuar::centerCube)
      .Field("DimensionCube", &interactuar::DimensionCube);
}

}  // namespace cumbre
