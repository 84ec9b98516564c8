#pragma once
// Requests to the application's host: quitting and opening a web address. Headless both are
// recorded, never carried out.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Application {
 public:
  virtual ~Application() = default;
  virtual void Quit() = 0;
  // Only http and https addresses are opened; anything else is refused with false.
  virtual bool OpenURL(std::string_view url) = 0;
};

// Whether `url` is an http(s) address with a host and no spaces or control characters: what
// may be handed to a browser.
bool IsWebAddress(std::string_view url);

class ScriptedApplication : public Application {
 public:
  void Quit() override;
  bool OpenURL(std::string_view url) override;

  bool quitRequested = false;
  std::vector<std::string> openedUrls;
};

}  // namespace engine
