#pragma once
namespace cumbre {
// Registers the game frame's component types under their scene names (idempotent).
void RegisterFrameTypes();
}  // namespace cumbre
