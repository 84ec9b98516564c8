#pragma once
// The phone's runtime permission for the microphone: check it, or ask for it and hear back
// through one of three callbacks.
#include <functional>

namespace engine {

struct PermissionCallbacks {
  std::function<void()> granted;
  std::function<void()> denied;
  // Denied, and the user asked not to be asked again: later requests are refused at once.
  std::function<void()> deniedAndDontAskAgain;
};

class MicrophonePermission {
 public:
  virtual ~MicrophonePermission() = default;
  virtual bool HasPermission() = 0;
  // Any callback may be empty; a request without callbacks only asks.
  virtual void Request(const PermissionCallbacks& callbacks = {}) = 0;
};

// Answers every request as scripted, at once, keeping what a real phone keeps: a grant stays,
// and "don't ask again" stops further prompts.
class ScriptedMicrophonePermission : public MicrophonePermission {
 public:
  enum class Answer { Grant, Deny, DenyAndDontAskAgain };

  bool HasPermission() override { return granted_; }
  void Request(const PermissionCallbacks& callbacks = {}) override;

  Answer answer = Answer::Grant;
  int promptsShown = 0;

 private:
  bool granted_ = false;
  bool dontAskAgain_ = false;
};

}  // namespace engine
