#pragma once
// Registers the audio components with the registry (idempotent).
namespace engine {

void RegisterAudioTypes();

}  // namespace engine
