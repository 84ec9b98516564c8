/*
 * Finds the id of the chosen monster, looks it up among the scene's variants and switches that
 * variant's objects on. SetEnemy takes the id from the room or the save through ChosenId, while
 * SetActiveEnemy takes it from the game manager; both then go through GetEnemy. Neither switches
 * another variant off, so they rely on the variants starting inactive.
 */
#include "creatures/ManageAI.h"

#include <string>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/RoomClient.h"
#include "frame/ManageGame.h"
#include "frame/PropertyKeys.h"
#include "frame/SaveLoad.h"

namespace cumbre {

void CustomizeEnemy::SetActive(bool active) const {
  for (const auto& part : enemy) {
    if (part) part->object().SetActive(active);
  }
}

void CustomizeEnemy::Describe(engine::StructBuilder<CustomizeEnemy>& s) {
  s.Field("idEnemy", &CustomizeEnemy::idEnemy)
      .Field("enemy", &CustomizeEnemy::enemy)
      .Field("destroy", &CustomizeEnemy::destroy);
}

const CustomizeEnemy* ManageAI::GetEnemy(int id) const {
  for (const CustomizeEnemy& variant : enemies) {
    if (variant.idEnemy == id) return &variant;
  }
  return nullptr;
}

// Writes `id` only when it returns true, so a caller must test the result before using it.
bool ManageAI::ChosenId(int& id) const {
  const auto* room = context().Find<engine::net::RoomClient>();
  if (SaveLoad::multijugador.get() && room && room->InRoom()) {
    const engine::PropertyTable& props = room->Room().properties;
    // A property that is missing or not an integer does not end the search: the saved choice below
    // is used instead, as it is outside a room.
    auto it = props.find(std::string(keys::kEnemy));
    if (it != props.end() && it->second.kind() == engine::Value::Kind::Int) {
      id = it->second.AsInt();
      return true;
    }
  }
  const SaveLoad* save = SaveLoad::Save.get().get();
  const CustomizeObjs* choice = save ? save->GetHashtable(keys::kEnemy) : nullptr;
  if (!choice) return false;
  id = choice->extraId;
  return true;
}

void ManageAI::SetEnemy(bool destroy) {
  int id = 0;
  if (!ChosenId(id)) {
    engine::log::Warn("'{}' ManageAI: no monster was chosen (\"{}\"); no monster is switched on",
                      object().name(), keys::kEnemy);
    return;
  }
  const CustomizeEnemy* variant = GetEnemy(id);
  if (!variant) {
    engine::log::Warn("'{}' ManageAI: no monster variant has id {}; none is switched on",
                      object().name(), id);
    return;
  }
  // Calling this again after the choice has changed would leave both variants on.
  variant->SetActive(true);
  if (!destroy) return;
  // Empty references in the list are skipped, as they are in CustomizeEnemy::SetActive.
  for (const auto& doomed : variant->destroy) {
    if (doomed) world().Destroy(&doomed->object());
  }
}

// Stays silent without a game manager or a matching variant, unlike SetEnemy, and removes nothing.
void ManageAI::SetActiveEnemy() {
  const ManageGame* game = ManageGame::mg.get().get();
  const CustomizeEnemy* variant = game ? GetEnemy(game->EnemigoID) : nullptr;
  if (variant) variant->SetActive(true);
}

void ManageAI::Describe(engine::TypeBuilder<ManageAI>& t) {
  t.Field("enemies", &ManageAI::enemies);
  t.Method("SetEnemy", &ManageAI::SetEnemy).Method("SetActiveEnemy", &ManageAI::SetActiveEnemy);
}

}  // namespace cumbre
