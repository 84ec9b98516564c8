/*
 * Answers permission requests from a script, calling back before Request returns. A grant or a
 * final denial is remembered and answers later requests without a prompt; a plain denial is not,
 * so the next request prompts again.
 */
#include "engine/platform/MicrophonePermission.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

void Call(const std::function<void()>& callback) {
  if (callback) callback();
}

}  // namespace

void ScriptedMicrophonePermission::Request(const PermissionCallbacks& callbacks) {
  if (granted_) {
    log::Info("microphone permission: already granted");
    Call(callbacks.granted);
    return;
  }
  if (dontAskAgain_) {
    log::Info("microphone permission: denied earlier for good, not asking");
    Call(callbacks.deniedAndDontAskAgain);
    return;
  }
  ++promptsShown;
  switch (answer) {
    case Answer::Grant:
      // Stored before the callback runs, so a callback that checks or asks again already finds the
      // grant.
      granted_ = true;
      log::Info("microphone permission: granted");
      Call(callbacks.granted);
      return;
    case Answer::Deny:
      log::Info("microphone permission: denied");
      Call(callbacks.denied);
      return;
    case Answer::DenyAndDontAskAgain:
      dontAskAgain_ = true;
      log::Info("microphone permission: denied, don't ask again");
      Call(callbacks.deniedAndDontAskAgain);
      return;
  }
}

}  // namespace engine
