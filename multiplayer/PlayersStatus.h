#pragma once
// The room's joined and left notices of a map scene, online only (in single-player the component
// removes itself), and the helpers every room notice of the race uses.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"
#include "engine/net/RoomTypes.h"

namespace cumbre {

// Seconds a joined or left notice stays on screen.
inline constexpr float kRoomNoticeSeconds = 2.8f;

// The text of the current language (SaveLoad::idioma); the first text when the list has none for
// that language, empty when the list is empty.
const std::string& InLanguage(const std::vector<std::string>& texts);
// Shows a notice about a player ("name message", the name without its numeric suffix) for
// `seconds` and writes it to the log; nothing when there is no game manager or no text.
void ShowPlayerNotice(std::string_view nickname, const std::vector<std::string>& texts,
                      float seconds);

class PlayersStatus : public engine::Component {
 public:
  std::vector<std::string> msmEnter;
  std::vector<std::string> msmExit;

  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<PlayersStatus>& t);

 private:
  void Joined(const engine::net::Player& player);
  void Left(const engine::net::Player& player);

  bool listening_ = false;
};

}  // namespace cumbre
