/*
 * Tracks cameras and renderers through Refs and, in each late frame, tells the live renderers
 * whether the main camera sees them. Dead entries are dropped only in LateFrame, so other readers
 * must test a Ref before using it.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderSystem& RenderSystem::Of(Context& context) {
  if (auto* system = context.Find<RenderSystem>()) return *system;
  return context.Install<RenderSystem>();
}

void RenderSystem::AddCamera(Camera& camera) {
  cameras_.emplace_back(&camera);
}

void RenderSystem::AddRenderer(Renderer& renderer) {
  renderers_.emplace_back(&renderer);
}

Camera* RenderSystem::mainCamera() const {
  for (const auto& c : cameras_) {
    if (c && c->isActiveAndEnabled() && c->object().CompareTag(kMainCameraTag)) return c.get();
  }
  return nullptr;
}

void RenderSystem::LateFrame(float /*dt*/) {
  std::erase_if(cameras_, [](const Ref<Camera>& c) { return !c; });
  std::erase_if(renderers_, [](const Ref<Renderer>& r) { return !r; });
  const Camera* camera = mainCamera();
  // Visibility callbacks may add renderers: they are judged next frame.
  const auto snapshot = renderers_;
  for (const auto& ref : snapshot) {
    Renderer* r = ref.get();
    // A visibility callback earlier in this loop may have destroyed this renderer after the purge
    // above.
    if (!r) continue;
    // Without a main camera every renderer counts as unseen. UpdateVisibility is called even then,
    // so a renderer that was visible still reports the change.
    const bool seen = camera && r->isActiveAndEnabled() && camera->Sees(r->bounds());
    r->UpdateVisibility(seen);
  }
}

}  // namespace engine
