/*
 * Turns chat callbacks into lines of text, so a test can compare a whole conversation in order or
 * look for one exact line. Connecting adds no line here; a derived listener can override that
 * callback to record it.
 */
#pragma once
// What a chat client heard, one line a callback, in order.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/net/ChatClient.h"

namespace cumbre::test {

struct ChatLines : engine::net::ChatListener {
  void OnDisconnected(engine::net::DisconnectCause cause) override {
    lines.push_back(fmt::format("disconnected {}", CauseName(cause)));
  }
  void OnSubscribed(const std::string& channel) override {
    lines.push_back("subscribed " + channel);
  }
  void OnMessages(const std::string& channel, const std::vector<std::string>& senders,
                  const std::vector<std::string>& messages) override {
    // The two lists run in parallel, so `senders` needs an entry for each message.
    for (size_t i = 0; i < messages.size(); ++i) {
      lines.push_back(channel + " " + senders[i] + ": " + messages[i]);
    }
  }
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> lines;
};

}  // namespace cumbre::test
