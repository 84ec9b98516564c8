#pragma once
// A trigger volume that fires one bound event when a counting collider enters and another when
// it leaves. Which colliders count is chosen by tag.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/fwd.h"

namespace cumbre {

class TriggerInOutEvent : public engine::Component {
 public:
  static constexpr size_t kEnter = 0;
  static constexpr size_t kExit = 1;

  // The tag that counts when `multipleTag` is empty.
  std::string tagId;
  // The tags that count; when not empty, `tagId` is ignored.
  std::vector<std::string> multipleTag;
  // While true, entering and leaving fire nothing (the inside flag still follows).
  bool ignorar = false;
  bool playerInside = false;
  // [0] the enter event, [1] the exit event.
  std::vector<engine::Event<>> eventos;

  void IgnoreTrigger(bool b) { ignorar = b; }
  // Re-announces the current state, whatever `ignorar` says.
  void CheckTrigger();
  void ForceEnterTrigger() { Fire(kEnter); }
  bool Counts(const std::string& tag) const;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<TriggerInOutEvent>& t);

 private:
  void Fire(size_t index) const;
  void Follow(engine::Collider& other, bool inside);
};

}  // namespace cumbre
