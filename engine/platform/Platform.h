#pragma once
// The platform services of a client, each behind a small interface. Scripted stand-ins answer
// by default; a test, a bot or a real port installs its own.
#include <memory>
#include <stdexcept>

#include "engine/platform/Advertising.h"
#include "engine/platform/Application.h"
#include "engine/platform/MicrophonePermission.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/VoiceInput.h"

namespace engine {

class Context;

class Platform {
 public:
  Platform();
  // The client's platform, installed on first use.
  static Platform& Of(Context& context);

  Advertising& advertising() { return *advertising_; }
  MicrophonePermission& microphone() { return *microphone_; }
  // The microphone's sound. The stand-in captures whatever it is fed, as a computer does; a
  // phone's captures nothing without the permission (ScriptedVoiceInput with a gate).
  VoiceInput& voiceInput() { return *voiceInput_; }
  Reachability& reachability() { return *reachability_; }
  Application& application() { return *application_; }

  // Each returns the installed service; a null service throws std::invalid_argument.
  template <class T>
  T& SetAdvertising(std::unique_ptr<T> service) {
    return Replace(advertising_, std::move(service));
  }
  template <class T>
  T& SetMicrophone(std::unique_ptr<T> service) {
    return Replace(microphone_, std::move(service));
  }
  template <class T>
  T& SetVoiceInput(std::unique_ptr<T> service) {
    return Replace(voiceInput_, std::move(service));
  }
  template <class T>
  T& SetReachability(std::unique_ptr<T> service) {
    return Replace(reachability_, std::move(service));
  }
  template <class T>
  T& SetApplication(std::unique_ptr<T> service) {
    return Replace(application_, std::move(service));
  }

 private:
  template <class Base, class T>
  static T& Replace(std::unique_ptr<Base>& slot, std::unique_ptr<T> service) {
    if (!service) throw std::invalid_argument("a platform service cannot be null");
    T& installed = *service;
    slot = std::move(service);
    return installed;
  }

  std::unique_ptr<Advertising> advertising_;
  std::unique_ptr<MicrophonePermission> microphone_;
  std::unique_ptr<VoiceInput> voiceInput_;
  std::unique_ptr<Reachability> reachability_;
  std::unique_ptr<Application> application_;
};

}  // namespace engine
