#pragma once

namespace engine {

// Registers the navigation component types (idempotent).
void RegisterNavTypes();

}  // namespace engine
