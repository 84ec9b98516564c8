#pragma once
// Settings shared by everything below an object: a transparency that multiplies down the
// hierarchy, whether the controls below may be used, and whether they catch pointers at all.
// A group that ignores its parent groups stops the inheritance there. Disabled groups count for
// nothing.
#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  // Scene fields.
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // What applies to an object from the groups on it and above it.
  static float AlphaAt(const Object& object);
  static bool InteractableAt(const Object& object);
  static bool BlocksRaycastsAt(const Object& object);

  static void Describe(TypeBuilder<CanvasGroup>& t);
};

}  // namespace engine
