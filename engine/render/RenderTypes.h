#pragma once
// Registers the rendering components with the registry (idempotent).
namespace engine {

void RegisterRenderTypes();

}  // namespace engine
