/*
 * Checks web addresses and records requests to quit or open an address instead of carrying them
 * out. OpenURL lets IsWebAddress decide first and adds an address to openedUrls only when it
 * passes.
 */
#include "engine/platform/Application.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Printable.h"

namespace engine {

bool IsWebAddress(std::string_view url) {
  std::string_view rest;
  for (std::string_view scheme : {"https://", "http://"}) {
    if (url.size() > scheme.size() &&
        std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        })) {
      rest = url.substr(scheme.size());
      break;
    }
  }
  if (rest.empty() || rest.front() == '/') return false;
  return std::none_of(rest.begin(), rest.end(), [](char c) { return c == ' ' || IsControl(c); });
}

void ScriptedApplication::Quit() {
  quitRequested = true;
  log::Info("application: quit requested");
}

bool ScriptedApplication::OpenURL(std::string_view url) {
  if (!IsWebAddress(url)) {
    // A refused address is outside input: control characters must not reach the log as they are.
    log::Warn("application: refused to open '{}': not an http(s) address", Printable(url));
    return false;
  }
  openedUrls.emplace_back(url);
  log::Info("application: open URL {}", url);
  return true;
}

}  // namespace engine
