#pragma once
// Where the client hears from (usually on the main camera), and the client's master volume and
// pause, which act on every source.
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
 public:
  void OnCreate() override;

  // The current client's master volume (0..1) and pause.
  static float Volume();
  static void SetVolume(float volume);
  static bool Paused();
  static void SetPause(bool paused);
};

}  // namespace engine
