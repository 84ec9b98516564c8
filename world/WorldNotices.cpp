#include "world/WorldNotices.h"

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Ref.h"
#include "frame/Idioma.h"
#include "frame/ManageGame.h"

namespace cumbre {

void ShowLocalized(std::span<const std::string> texts, float seconds) {
  ManageGame* game = Game();
  const std::string& text = Localized(texts);
  if (!game || text.empty()) return;
  engine::Ref<engine::Object> line;
  game->ShowText(line, text, seconds, false);
}

void DroppedCalls::Drop(std::string_view object, std::string_view call, const std::string& sender,
                        std::string_view why) {
  if (senders_.size() >= kMaxSenders || !senders_.insert(sender).second) return;
  engine::log::Warn("'{}': \"{}\" from '{}' {}; dropped", object, call, engine::LogText(sender),
                    why);
}

}  // namespace cumbre
