#pragma once
namespace cumbre {
// Registers the player character's component types under their scene names (idempotent).
void RegisterPlayerTypes();
}  // namespace cumbre
