#pragma once
// The missions of a map: each a named list of steps with a place in the world. World objects
// complete steps through the event hub (a lever raises MisionComplete with its mission and step
// ids); when the last step of a mission is done, its Complete event fires and its message shows
// in the player's language. Clues aim the off-screen pointer at the first unfinished step, or at
// the first needed object still in the world.
//
// Nothing here is replicated: online, every client completes its own copy of a step when the
// use that completes it reaches that client. The manager listens from its activation, so the
// uses a late joiner is replayed while its scene starts complete their steps too. Each step, each
// completion and each clue goes to the run's journal.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "frame/TargetPointer.h"

namespace cumbre {

struct SubMision {
  bool IsComplete = false;
  // Where the step is done.
  engine::Ref<engine::Transform> pos;
  std::string idSubMision;

  void SubMisionStatus(bool status) { IsComplete = status; }

  static void Describe(engine::StructBuilder<SubMision>& s);
};

struct TypeMision {
  std::string MisionID;
  std::vector<SubMision> subMisiones;
  // Objects the mission needs (to fetch).
  std::vector<engine::Ref<engine::Object>> objForMision;
  // The completion message, one per language; may be empty.
  std::vector<std::string> msm;
  engine::Event<> Complete;
  // Offered to the scene; nothing fires it.
  engine::Event<> Fail;

  // Every step is complete (true for a mission with no steps).
  bool IsComplete() const;
  // The place of the first incomplete step; null when every step is done.
  engine::Transform* GetMisionPos() const;
  // The first needed object that is active in the world; null when none is.
  engine::Object* GetObjPos() const;
  // The first step with that id, complete or incomplete again; nothing else happens.
  void SubMisionComplete(const std::string& id) { SetStep(id, true); }
  void SubMisionIncomplete(const std::string& id) { SetStep(id, false); }

  static void Describe(engine::StructBuilder<TypeMision>& s);

 private:
  void SetStep(const std::string& id, bool complete);
};

class ManageMision : public engine::Component {
 public:
  // The seconds a mission's completion message stays on screen.
  static constexpr float kMessageSeconds = 4;

  std::vector<TypeMision> typeMision;
  // Filled in the scene; nothing reads it.
  std::vector<TypeMision> typeObjeto;
  engine::Ref<TargetPointer> pointer;

  // Where a clue about the mission points: its first active needed object (`isMision` false)
  // or its first unfinished step (`isMision` true). Null for an unknown mission, and for a
  // finished one, which sets `misionComplete`.
  engine::Object* GetPos(const std::string& idMision, bool isMision, bool& misionComplete) const;
  // False for an id no mission has.
  bool ThisMisionIsComplete(const std::string& idMision) const;
  // Aims the pointer at the clue's target and shows it; with no target the pointer hides,
  // unless the mission is finished, which leaves it as it was.
  void ShowPosition(const std::string& idMision, bool isMision, bool& availablePos,
                    bool& isComplete, bool forcePos);

  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<ManageMision>& t);

 private:
  TypeMision* Find(const std::string& idMision);
  const TypeMision* Find(const std::string& idMision) const;
  void OnMisionComplete(const std::string& idMision, const std::string& idSubMision);
  void OnMisionIncomplete(const std::string& idMision, const std::string& idSubMision);
  void Record(const char* what, const std::string& idMision, const std::string& idSubMision,
              const std::string& target = {}) const;
};

}  // namespace cumbre
