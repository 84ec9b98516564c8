/*
 * Turns the hub's step events into mission progress and answers where a clue should point.
 * OnMisionComplete marks the step, then tests the whole mission, and fires Complete and the
 * message when no step is left. ShowPosition asks GetPos for a target and aims or hides the
 * pointer by the answer. Progress lives in the steps' flags alone; a mission's completion is
 * worked out from them at each call, so undoing a step reopens the mission.
 */
#include "world/ManageMision.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "frame/ManageEvent.h"
#include "world/WorldNotices.h"

namespace cumbre {

void SubMision::Describe(engine::StructBuilder<SubMision>& s) {
  s.Field("IsComplete", &SubMision::IsComplete)
      .Field("pos", &SubMision::pos)
      .Field("idSubMision", &SubMision::idSubMision);
}

bool TypeMision::IsComplete() const {
  return std::all_of(subMisiones.begin(), subMisiones.end(),
                     [](const SubMision& s) { return s.IsComplete; });
}

engine::Transform* TypeMision::GetMisionPos() const {
  for (const SubMision& s : subMisiones) {
    // Stops at the first incomplete step even when its place is unset; the result is then null,
    // although later steps may have places.
    if (!s.IsComplete) return s.pos.get();
  }
  return nullptr;
}

engine::Object* TypeMision::GetObjPos() const {
  for (const auto& obj : objForMision) {
    // Inactive objects are passed over, such as a pickup that was taken and does not come back.
    if (obj && obj->activeInHierarchy()) return obj.get();
  }
  return nullptr;
}

void TypeMision::SetStep(const std::string& id, bool complete) {
  auto step = std::find_if(subMisiones.begin(), subMisiones.end(),
                           [&](const SubMision& s) { return s.idSubMision == id; });
  // An unknown id changes nothing. If two steps share an id, the second is not reached, so ids
  // must be unique within a mission.
  if (step != subMisiones.end()) step->SubMisionStatus(complete);
}

void TypeMision::Describe(engine::StructBuilder<TypeMision>& s) {
  s.Field("MisionID", &TypeMision::MisionID)
      .Field("subMisiones", &TypeMision::subMisiones)
      .Field("objForMision", &TypeMision::objForMision)
      .Field("msm", &TypeMision::msm)
      .Field("Complete", &TypeMision::Complete)
      .Field("Fail", &TypeMision::Fail);
}

TypeMision* ManageMision::Find(const std::string& idMision) {
  auto it = std::find_if(typeMision.begin(), typeMision.end(),
                         [&](const TypeMision& m) { return m.MisionID == idMision; });
  return it == typeMision.end() ? nullptr : &*it;
}

const TypeMision* ManageMision::Find(const std::string& idMision) const {
  // Borrows the search of the other overload, which changes nothing, and hands the result back as
  // const.
  return const_cast<ManageMision*>(this)->Find(idMision);
}

engine::Object* ManageMision::GetPos(const std::string& idMision, bool isMision,
                                     bool& misionComplete) const {
  misionComplete = false;
  const TypeMision* mision = Find(idMision);
  if (!mision) return nullptr;
  // Tested before looking for a target, so a finished mission gives null even if a needed object
  // is still active.
  if (mision->IsComplete()) {
    misionComplete = true;
    return nullptr;
  }
  if (!isMision) return mision->GetObjPos();
  engine::Transform* step = mision->GetMisionPos();
  return step ? &step->object() : nullptr;
}

bool ManageMision::ThisMisionIsComplete(const std::string& idMision) const {
  const TypeMision* mision = Find(idMision);
  return mision && mision->IsComplete();
}

// A found target means an unfinished mission, so `forcePos` changes nothing.
void ManageMision::ShowPosition(const std::string& idMision, bool isMision, bool& availablePos,
                                bool& isComplete, bool /*forcePos*/) {
  engine::Object* target = GetPos(idMision, isMision, isComplete);
  availablePos = target != nullptr;
  if (target) {
    // Journaled before the pointer check, so a clue counts even in a scene without a pointer.
    Record("clue", idMision, {}, target->name());
    if (!pointer) return;
    pointer->PointerTarget(target);
    pointer->StartTargetPointer();
    return;
  }
  // Reached for an unknown mission, an unfinished one without a target, or a finished one; the
  // last leaves the pointer alone.
  if (!isComplete && pointer) pointer->StopTargetPointer();
}

void ManageMision::OnActivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  // Each listener added here needs its matching removal in OnDeactivate, with the same object and
  // method.
  hub->MisionComplete.AddListener(this, &ManageMision::OnMisionComplete);
  hub->MisionIncomplete.AddListener(this, &ManageMision::OnMisionIncomplete);
}

void ManageMision::OnDeactivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->MisionComplete.RemoveListener(this, &ManageMision::OnMisionComplete);
  hub->MisionIncomplete.RemoveListener(this, &ManageMision::OnMisionIncomplete);
}

// A step of a finished mission (or an id no step has, on a finished mission) completes the
// mission again: Complete fires and the message shows once more.
void ManageMision::OnMisionComplete(const std::string& idMision, const std::string& idSubMision) {
  TypeMision* mision = Find(idMision);
  if (!mision) return;
  mision->SubMisionComplete(idSubMision);
  // Journaled for a known mission even when no step has the id.
  Record("step complete", idMision, idSubMision);
  // With steps a and b done and c open, the event for c passes this test, and so does a repeat of
  // a afterwards.
  if (!mision->IsComplete()) return;
  Record("mission complete", idMision, idSubMision);
  mision->Complete.Invoke();
  ShowLocalized(mision->msm, kMessageSeconds);
}

void ManageMision::OnMisionIncomplete(const std::string& idMision, const std::string& idSubMision) {
  // Makes no journal entry. Completing the step again later can finish the mission a second time
  // and fire Complete again.
  if (TypeMision* mision = Find(idMision)) mision->SubMisionIncomplete(idSubMision);
}

void ManageMision::Record(const char* what, const std::string& idMision,
                          const std::string& idSubMision, const std::string& target) const {
  // A list of pairs that each begin with a string becomes a JSON object, so the optional fields
  // can be added by key.
  nlohmann::json fields{{"what", what}, {"mision", idMision}};
  if (!idSubMision.empty()) fields["step"] = idSubMision;
  if (!target.empty()) fields["target"] = target;
  context().journal().Record("mission", std::move(fields));
}

void ManageMision::Describe(engine::TypeBuilder<ManageMision>& t) {
  t.Field("typeMision", &ManageMision::typeMision)
      .Field("typeObjeto", &ManageMision::typeObjeto)
      .Field("pointer", &ManageMision::pointer);
}

}  // namespace cumbre
