/*
 * Counts tagged entries and exits, attaching an object when the count comes to 1 and detaching the
 * leaving one when it returns to 0. Objects without a listed tag change neither count nor parent.
 */
#include "train/HitByTrain.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace cumbre {

bool HitByTrain::Tagged(const engine::Transform& other) const {
  return std::find(tag.begin(), tag.end(), other.object().tag()) != tag.end();
}

void HitByTrain::AddPlayer(engine::Transform& other) {
  if (!Tagged(other)) return;
  AmountParent = std::clamp(AmountParent + 1, 0, kMaxParent);
  if (AmountParent <= 1 && parent) other.SetParent(parent.get());
}

void HitByTrain::RemovePlayer(engine::Transform& other) {
  if (!Tagged(other)) return;
  // The floor matters: an unmatched exit would otherwise leave -1, and the next entry and exit
  // would go 0, -1, missing the 0 that detaches.
  AmountParent = std::clamp(AmountParent - 1, 0, kMaxParent);
  if (AmountParent == 0) other.SetParent(nullptr);
}

void HitByTrain::Describe(engine::TypeBuilder<HitByTrain>& t) {
  t.Field("tag", &HitByTrain::tag)
      .Field("parent", &HitByTrain::parent)
      .Field("AmountParent", &HitByTrain::AmountParent);
}

}  // namespace cumbre
