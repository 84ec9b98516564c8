/*
 * Works out the combined effect of the groups on an object and its ancestors by walking up from
 * the object itself. AlphaAt multiplies the alphas it meets, while the two flag queries end at the
 * first group that says no. An object without groups gets alpha 1 and true for both flags.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {

// Calls `visit` for each group in effect on `object`, nearest first, until it returns false.
template <class Visit>
void ForEachGroup(const Object& object, Visit visit) {
  for (const Object* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (const auto& c : o->components()) {
      const CanvasGroup* g = ComponentAs<CanvasGroup>(c.get());
      // A disabled group is passed over entirely, so its ignoreParentGroups has no effect either.
      if (!g || !g->enabled()) continue;
      if (!visit(*g)) return;
      // The walk stops only after this object's remaining components, so a second group beside
      // this one still counts.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::AlphaAt(const Object& object) {
  float alpha = 1;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    // Alphas of 0.5 and 0.4 combine to 0.2. Clamping each one first keeps a value above 1 from
    // cancelling another group's fade.
    alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
    return true;
  });
  return alpha;
}

bool CanvasGroup::InteractableAt(const Object& object) {
  bool result = true;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    result = g.interactable;
    return result;
  });
  return result;
}

bool CanvasGroup::BlocksRaycastsAt(const Object& object) {
  bool result = true;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    result = g.blocksRaycasts;
    return result;
  });
  return result;
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
  t.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine
