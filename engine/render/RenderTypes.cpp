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
  registry.Register<Camera>("Camera");
  registry.Register<Renderer>("Renderer");
  registry.Register<SkinnedRenderer>("SkinnedRenderer");
  registry.Register<Light>("Light");
  registry.Register<ParticleSystem>("ParticleSystem");
  registry.Register<PostProcessing>("PostProcessing");
}

}  // namespace engine
