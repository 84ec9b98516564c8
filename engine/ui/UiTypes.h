#pragma once
// Registers the user-interface component types with the registry (idempotent).
namespace engine {

void RegisterUiTypes();

}  // namespace engine
