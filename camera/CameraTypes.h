#pragma once
namespace cumbre {
// Registers the camera's component types under their scene names (idempotent).
void RegisterCameraTypes();
}  // namespace cumbre
