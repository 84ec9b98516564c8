/*
 * Picks notice texts by language and shows them when the hub reports a player entering or leaving
 * the room. Joined and Left differ only in the list they hand to ShowPlayerNotice, which chooses
 * the text, builds the line with Notice and passes it to the game manager. The listeners exist
 * between OnActivate and OnDeactivate.
 */
#include "multiplayer/PlayersStatus.h"

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/Notice.h"
#include "frame/SaveLoad.h"

namespace cumbre {

// The result refers into the list passed in, or to a static empty string, so the list must outlive
// it. With two texts, language 1 gives the second, while 2 or -1 gives the first.
const std::string& InLanguage(const std::vector<std::string>& texts) {
  static const std::string kNone;
  if (texts.empty()) return kNone;
  const int language = SaveLoad::idioma.get();
  const bool known = language >= 0 && language < static_cast<int>(texts.size());
  return texts[known ? static_cast<size_t>(language) : 0];
}

void ShowPlayerNotice(std::string_view nickname, const std::vector<std::string>& texts,
                      float seconds) {
  ManageGame* game = Game();
  const std::string& message = InLanguage(texts);
  if (!game || message.empty()) return;
  const std::string line = Notice(nickname, message);
  engine::Ref<engine::Object> none;
  game->ShowText(none, line, seconds, false);
  engine::log::Info("{}", engine::LogText(line));
}

void PlayersStatus::OnActivate() {
  const ManageGame* game = Game();
  if (!game || !game->IsMultiplayer) {
    world().Destroy(this);
    return;
  }
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->PlayerEnterRoom.AddListener(this, &PlayersStatus::Joined);
  hub->PlayerLeftRoom.AddListener(this, &PlayersStatus::Left);
  listening_ = true;
}

void PlayersStatus::OnDeactivate() {
  ManageEvent* hub = ManageEvent::Hub();
  // OnActivate can return before subscribing, so the flag keeps this from removing listeners that
  // were not added.
  if (!hub || !listening_) return;
  hub->PlayerEnterRoom.RemoveListener(this, &PlayersStatus::Joined);
  hub->PlayerLeftRoom.RemoveListener(this, &PlayersStatus::Left);
  listening_ = false;
}

void PlayersStatus::Joined(const engine::net::Player& player) {
  ShowPlayerNotice(player.nickname, msmEnter, kRoomNoticeSeconds);
}

void PlayersStatus::Left(const engine::net::Player& player) {
  ShowPlayerNotice(player.nickname, msmExit, kRoomNoticeSeconds);
}

void PlayersStatus::Describe(engine::TypeBuilder<PlayersStatus>& t) {
  t.Field("msmEnter", &PlayersStatus::msmEnter).Field("msmExit", &PlayersStatus::msmExit);
}

}  // namespace cumbre
