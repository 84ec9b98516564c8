/*
 * Adds the rendering components to the one global registry. Mesh and Material are absent because
 * they are assets that a Renderer refers to, not components themselves.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/Renderer.h"

namespace engine {

void RegisterRenderTypes() {
  auto& registry = Registry::Global();
  registry.Register<Camera>();
  registry.Register<Renderer>();
  registry.Register<SkinnedRenderer>();
  registry.Register<Light>();
  registry.Register<ParticleSystem>();
  registry.Register<PostProcessing>();
}

}  // namespace engine
