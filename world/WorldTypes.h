#pragma once
namespace cumbre {
// Registers the world's component types under their scene names (idempotent).
void RegisterWorldTypes();
}  // namespace cumbre
