#pragma once
// Registers the animation components with the registry (idempotent).
namespace engine {

void RegisterAnimTypes();

}  // namespace engine
