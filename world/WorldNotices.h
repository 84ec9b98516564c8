#pragma once
// What the course's objects tell the player and the log: a message in the player's language,
// and a remote call dropped for what it carried, logged once per sender.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/net/CallDrops.h"

namespace cumbre {

// Shows the entry of `texts` for the current language for `seconds`; nothing when it has none.
void ShowLocalized(std::span<const std::string> texts, float seconds);

// Logs a dropped remote call, once per sender and call and for at most kMaxSenders of them, so a
// peer that repeats itself cannot flood the log.
class DroppedCalls {
 public:
  static constexpr size_t kMaxSenders = 32;

  // "'object': "call" from 'sender' why; dropped", with the sender's text made safe.
  void Drop(std::string_view object, std::string_view call, const std::string& sender,
            std::string_view why);

 private:
  engine::net::CallDrops drops_{kMaxSenders};
};

}  // namespace cumbre
