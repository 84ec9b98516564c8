#pragma once
// Brings the player back to the lobby when the room service drops the connection outside the
// menu scene (in a map, on a loading screen): the menu scene is loaded through the loading scene
// "Load" with the saved settings' scene to load set to 0, and the cause waits here until the
// lobby, on its first tick, shows the panel for it. In the menu scene the lobby answers the
// disconnect itself, and in an online map a pause menu with a connection-lost panel does (its
// panel leads back to the menu). One per client, installed by the lobby.
#include <optional>

#include "engine/net/RoomCallbacks.h"

namespace engine {
class Context;
namespace net {
class RoomClient;
}
}  // namespace engine

namespace cumbre {

class LobbyReturn : public engine::net::RoomCallbacks {
 public:
  // The loading scene that leads to the menu scene (build index 0).
  static constexpr const char* kLoadScene = "Load";

  LobbyReturn(engine::Context& context, engine::net::RoomClient& room);
  ~LobbyReturn() override;
  LobbyReturn(const LobbyReturn&) = delete;
  LobbyReturn& operator=(const LobbyReturn&) = delete;

  // The client's, installed (after its room client) on first use.
  static LobbyReturn& Of(engine::Context& context);

  // The cause of the last disconnect, wherever it happened.
  std::optional<engine::net::DisconnectCause> lastCause() const { return lastCause_; }
  // The cause of a disconnect the lobby has not shown yet; taking it clears it.
  std::optional<engine::net::DisconnectCause> TakePending();

  void OnDisconnected(engine::net::DisconnectCause cause) override;

 private:
  // The active scene answers the disconnect itself.
  bool AnsweredInScene() const;
  void BackToMenu();

  engine::Context& context_;
  engine::net::RoomClient& room_;
  std::optional<engine::net::DisconnectCause> lastCause_;
  std::optional<engine::net::DisconnectCause> pending_;
};

}  // namespace cumbre
