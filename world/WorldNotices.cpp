/*
 * Passes localized messages to the game's text display and writes warnings about refused remote
 * calls, filtering repeats first.
 */
#include "world/WorldNotices.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Ref.h"
#include "frame/Idioma.h"
#include "frame/ManageGame.h"

namespace cumbre {

namespace {

// The callers know their senders by nickname, not by actor number.
constexpr int32_t kByNickname = 0;

}  // namespace

void ShowLocalized(std::span<const std::string> texts, float seconds) {
  ManageGame* game = Game();
  const std::string& text = Localized(texts);
  if (!game || text.empty()) return;
  engine::Ref<engine::Object> line;
  game->ShowText(line, text, seconds, false);
}

void DroppedCalls::Drop(std::string_view object, std::string_view call, const std::string& sender,
                        std::string_view why) {
  // The actor number is the same constant for everyone, so the call and nickname alone tell
  // entries apart; a repeat ends here before any text is formatted.
  if (!drops_.First(kByNickname, call, sender)) return;
  engine::log::Warn("'{}': \"{}\" from '{}' {}; dropped", object, call, engine::LogText(sender),
                    why);
}

}  // namespace cumbre
