#pragma once
// Registers the physics component types with their scene fields (idempotent).
namespace engine {
void RegisterPhysicsTypes();
}
