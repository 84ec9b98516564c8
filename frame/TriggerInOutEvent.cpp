/*
 * Turns collider reports into bound events. Enter and exit both go through Follow, which filters
 * by tag, updates playerInside and then fires unless ignorar is set. CheckTrigger and
 * ForceEnterTrigger go straight to Fire, past both the filter and ignorar.
 */
#include "frame/TriggerInOutEvent.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

namespace cumbre {

void TriggerInOutEvent::CheckTrigger() {
  // With playerInside at its default of false, this fires the exit event even if nothing has
  // entered yet.
  Fire(playerInside ? kEnter : kExit);
}

bool TriggerInOutEvent::Counts(const std::string& tag) const {
  // An empty tagId matches no collider at all.
  if (multipleTag.empty()) return !tagId.empty() && tag == tagId;
  return std::find(multipleTag.begin(), multipleTag.end(), tag) != multipleTag.end();
}

void TriggerInOutEvent::OnTriggerEnter(engine::Collider& other) {
  Follow(other, true);
}

void TriggerInOutEvent::OnTriggerExit(engine::Collider& other) {
  Follow(other, false);
}

void TriggerInOutEvent::Follow(engine::Collider& other, bool inside) {
  if (!Counts(other.tag())) return;
  // Set before the ignorar test, so CheckTrigger can later announce what happened meanwhile, and
  // before Fire, so handlers see the new state.
  playerInside = inside;
  if (!ignorar) Fire(inside ? kEnter : kExit);
}

// A missing event fires nothing.
void TriggerInOutEvent::Fire(size_t index) const {
  if (index < eventos.size()) eventos[index].Invoke();
}

void TriggerInOutEvent::Describe(engine::TypeBuilder<TriggerInOutEvent>& t) {
  t.Field("tagId", &TriggerInOutEvent::tagId)
      .Field("multipleTag", &TriggerInOutEvent::multipleTag)
      .Field("ignorar", &TriggerInOutEvent::ignorar)
      .Field("playerInside", &TriggerInOutEvent::playerInside)
      .Field("eventos", &TriggerInOutEvent::eventos);
  t.Method("IgnoreTrigger", &TriggerInOutEvent::IgnoreTrigger)
      .Method("CheckTrigger", &TriggerInOutEvent::CheckTrigger)
      .Method("ForceEnterTrigger", &TriggerInOutEvent::ForceEnterTrigger);
}

}  // namespace cumbre
