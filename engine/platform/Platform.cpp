/*
 * Fills every service slot with a scripted one, so the accessors have an object to return from the
 * start.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Context.h"

namespace engine {

Platform::Platform()
    : advertising_(std::make_unique<ScriptedAdvertising>()),
      microphone_(std::make_unique<ScriptedMicrophonePermission>()),
      voiceInput_(std::make_unique<ScriptedVoiceInput>()),
      reachability_(std::make_unique<ScriptedReachability>()),
      application_(std::make_unique<ScriptedApplication>()) {}

Platform& Platform::Of(Context& context) {
  // An installed platform is reused, which keeps the services set on it.
  if (auto* platform = context.Find<Platform>()) return *platform;
  return context.Install<Platform>();
}

}  // namespace engine
