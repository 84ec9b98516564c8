/*
 * Gives a renderer its material, bounds and visibility state. On creation it joins the context's
 * RenderSystem, which later reads bounds() and passes the result of its test to UpdateVisibility.
 */
#include "engine/render/Renderer.h"

#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Renderer::OnCreate() {
  RenderSystem::Of(context()).AddRenderer(*this);
}

// Once the copy exists, later changes to sharedMaterial no longer affect what this renderer uses.
Material& Renderer::material() {
  if (!ownMaterial_) {
    ownMaterial_ = sharedMaterial ? std::make_unique<Material>(*sharedMaterial)
                                  : std::make_unique<Material>(object().name());
  }
  return *ownMaterial_;
}

const Material* Renderer::activeMaterial() const {
  return ownMaterial_ ? ownMaterial_.get() : sharedMaterial.get();
}

Bounds Renderer::localBounds() const {
  return mesh ? mesh->bounds : Bounds{boundsCenter, boundsExtents};
}

Bounds Renderer::bounds() const {
  return localBounds().Transformed(transform().localToWorld());
}

void Renderer::UpdateVisibility(bool seen) {
  if (seen == visible_) return;
  visible_ = seen;
  // Callbacks may add or destroy components, so the loop walks Refs taken beforehand instead of
  // the live list and tests each one when its turn comes.
  std::vector<Ref<Component>> targets;
  for (const auto& c : object().components()) targets.emplace_back(c.get());
  for (const auto& target : targets) {
    Component* c = target.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (seen) {
      c->OnVisible();
    } else {
      c->OnInvisible();
    }
  }
}

}  // namespace engine
