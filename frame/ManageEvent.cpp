/*
 * Keeps one event hub reachable through the static `eventos` handle, journals raised events and
 * binds the hub's events to scene data. The hub that is created first holds the handle, and Emit
 * goes through it to reach the listeners.
 */
#include "frame/ManageEvent.h"

#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace cumbre {

void ManageEvent::OnCreate() {
  // A second hub returns before the assignment below, so the handle and the listeners of the first
  // stay in place.
  if (ManageEvent* live = Hub(); live && live != this) {
    engine::log::Info("'{}': an event hub is live already; this one removes itself",
                      object().name());
    // Passes the component, not its object.
    world().Destroy(this);
    return;
  }
  eventos = engine::Ref<ManageEvent>(this);
}

// Emit calls this before invoking the event, so the entry precedes whatever the listeners record.
// Only the name is kept, not the arguments.
void ManageEvent::Record(std::string_view name) {
  context().journal().Record("hub event", {{"event", name}});
}

void ManageEvent::Describe(engine::TypeBuilder<ManageEvent>& t) {
  // `damageSource` is left out because it only has meaning during a raise.
  t.Field("CancelPointer", &ManageEvent::CancelPointer)
      .Field("StartGame", &ManageEvent::StartGame)
      .Field("FinishGame", &ManageEvent::FinishGame)
      .Field("AttackTrain", &ManageEvent::AttackTrain)
      .Field("LeaveTurret", &ManageEvent::LeaveTurret)
      .Field("DropObj", &ManageEvent::DropObj)
      .Field("PlayerIsDead", &ManageEvent::PlayerIsDead)
      .Field("UpdateSetting", &ManageEvent::UpdateSetting)
      .Field("UpdateLanguage", &ManageEvent::UpdateLanguage)
      .Field("chatTexto", &ManageEvent::chatTexto)
      .Field("MisionComplete", &ManageEvent::MisionComplete)
      .Field("MisionIncomplete", &ManageEvent::MisionIncomplete)
      .Field("shake", &ManageEvent::shake)
      .Field("endShake", &ManageEvent::endShake)
      .Field("PlayerCounter", &ManageEvent::PlayerCounter)
      .Field("UpdatePlayerProperties", &ManageEvent::UpdatePlayerProperties)
      .Field("PlayerEnterRoom", &ManageEvent::PlayerEnterRoom)
      .Field("PlayerLeftRoom", &ManageEvent::PlayerLeftRoom)
      .Field("SwitchMasterClient", &ManageEvent::SwitchMasterClient)
      .Field("IsOnElevator", &ManageEvent::IsOnElevator)
      .Field("BlindEnemy", &ManageEvent::BlindEnemy)
      .Field("ShootTurret", &ManageEvent::ShootTurret)
      .Field("IsOnTrain", &ManageEvent::IsOnTrain)
      .Field("SetDamageEnemy", &ManageEvent::SetDamageEnemy)
      .Field("AttackPlayer", &ManageEvent::AttackPlayer)
      .Field("RoomPropertiesUpdate", &ManageEvent::RoomPropertiesUpdate);
}

}  // namespace cumbre
