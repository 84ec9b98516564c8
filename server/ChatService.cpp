/*
 * Keeps the chat users, their channels and a bounded history, and answers by queuing messages in
 * the outbox. A peer is registered by Connect; Handle then sends each of its messages to the On
 * overload for that type and ignores peers it does not know. Membership is held twice, in the
 * user's channel set and in the channel's subscriber set, and the two must change together. All
 * channels share one byte total for history, which Keep raises and PopOldest lowers.
 */
#include "server/ChatService.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/net/Limits.h"

namespace server {

namespace msg = engine::net::msg;
using engine::net::QuotePeerText;

namespace {

bool IsChannelName(const std::string& name) {
  // The length is in bytes, so a name with multi-byte letters reaches the limit with fewer
  // letters.
  return !name.empty() && name.size() <= engine::net::kMaxNameLength;
}

size_t BytesOf(const std::string& sender, const std::string& text) {
  return sender.size() + text.size();
}

}  // namespace

std::string ChatService::Connect(PeerId peer, std::string appId, std::string userId) {
  if (userId.empty()) return "a chat user needs a user id";
  // The key is built before both strings are moved into the user record below.
  std::string key = appId + "/" + userId;
  if (owners_.contains(key)) {
    return fmt::format("user id \"{}\" is already connected", QuotePeerText(userId));
  }
  owners_[key] = peer;
  users_[peer] = User{std::move(appId), std::move(userId), {}};
  out_.Queue(peer, msg::ChatWelcome{});
  return {};
}

void ChatService::Disconnect(PeerId peer) {
  auto it = users_.find(peer);
  if (it == users_.end()) return;
  const User& user = it->second;
  // Leave changes channels_ but not user.channels, so the set being walked stays as it is. The
  // user record goes last because user refers into it and the owner key is built from it.
  for (const std::string& name : user.channels) Leave(peer, user, name);
  owners_.erase(user.appId + "/" + user.userId);
  users_.erase(it);
}

void ChatService::Handle(PeerId peer, const engine::net::Message& message) {
  auto it = users_.find(peer);
  if (it == users_.end()) return;
  // Overload resolution prefers the plain On functions for the four chat requests; the remaining
  // message types fall to the template, which refuses them.
  std::visit([&](const auto& m) { On(peer, it->second, m); }, message);
}

template <class T>
void ChatService::On(PeerId peer, User& user, const T&) {
  engine::log::Warn("chat user {} (peer {}) sent a request the chat does not serve",
                    engine::LogText(user.userId), peer);
  out_.Queue(peer, msg::Refused{"not a chat request"});
}

void ChatService::On(PeerId peer, User& user, const msg::ChatSubscribe& m) {
  if (!IsChannelName(m.channel)) {
    out_.Queue(peer, msg::Refused{"a channel needs a name of 1 to 64 characters"});
    return;
  }
  // Asking again for a joined channel passes even at the limit, changes neither set and sends the
  // history once more. The test comes before the lookup below, which would create the channel and
  // leave it without a subscriber.
  if (!user.channels.contains(m.channel) && user.channels.size() >= limits_.chatChannelsPerUser) {
    std::string why = fmt::format("subscribed to the limit of {} channels; \"{}\" is not joined",
                                  limits_.chatChannelsPerUser, QuotePeerText(m.channel));
    engine::log::Warn("chat user {} (peer {}): {}", QuotePeerText(user.userId), peer, why);
    out_.Queue(peer, msg::Refused{why});
    return;
  }
  ChannelState& channel = channels_[KeyOf(user, m.channel)];
  channel.subscribers.insert(peer);
  user.channels.insert(m.channel);
  out_.Queue(peer, msg::ChatSubscribed{m.channel});
  // The negative case is cut to 0 before the cast, which would turn -1 into a huge count. A
  // request for 50 lines from a channel holding 20 gives 20.
  size_t wanted = std::min(static_cast<size_t>(std::max(m.history, 0)), channel.history.size());
  if (wanted > 0) SendHistory(peer, m.channel, channel, wanted);
}

// The history in as many messages as it needs.
void ChatService::SendHistory(PeerId peer, const std::string& name, const ChannelState& channel,
                              size_t wanted) {
  // Copies the newest lines, oldest first; wanted must not exceed the history's size.
  std::vector<Line> lines(channel.history.end() - static_cast<long>(wanted), channel.history.end());
  // Room for the message's header and channel name; each line's two list entries are counted
  // by its size.
  size_t budget = engine::net::kMaxDatagramBytes -
                  engine::net::EncodeMessage(msg::ChatMessages{name, {}, {}}).size() - 16;
  auto runs = engine::net::SplitBySize(lines, budget, [](const Line& line) {
    return engine::net::EncodedSize(line.sender) + engine::net::EncodedSize(line.text);
  });
  for (const std::vector<Line>& run : runs) {
    // The two lists run in parallel: the same index in both is one line.
    msg::ChatMessages past{name, {}, {}};
    for (const Line& line : run) {
      past.senders.push_back(line.sender);
      past.messages.push_back(line.text);
    }
    out_.Queue(peer, past);
  }
}

void ChatService::On(PeerId peer, User& user, const msg::ChatUnsubscribe& m) {
  // A channel the user is not in is ignored without an answer.
  if (user.channels.erase(m.channel)) Leave(peer, user, m.channel);
}

void ChatService::On(PeerId peer, User& user, const msg::ChatPublish& m) {
  if (!user.channels.contains(m.channel)) {
    out_.Queue(peer, msg::Refused{fmt::format("not subscribed to channel \"{}\"",
                                              QuotePeerText(m.channel))});
    return;
  }
  // The channel already exists here, since it lives as long as it has a subscriber and this user
  // is one.
  ChannelState& channel = channels_[KeyOf(user, m.channel)];
  Keep(channel, user, m.channel, {user.userId, m.text});
  // Encoded once and queued for every subscriber, the sender included, even if Keep did not store
  // the line.
  engine::net::Bytes encoded =
      engine::net::EncodeMessage(msg::ChatMessages{m.channel, {user.userId}, {m.text}});
  for (PeerId subscriber : channel.subscribers) {
    out_.Queue(subscriber, engine::net::Channel::Reliable, encoded);
  }
}

// Nobody subscribes to statuses yet, so the server accepts them and keeps none.
void ChatService::On(PeerId, User&, const msg::ChatSetStatus&) {}

void ChatService::Leave(PeerId peer, const User& user, const std::string& name) {
  auto it = channels_.find(KeyOf(user, name));
  if (it == channels_.end()) return;
  it->second.subscribers.erase(peer);
  if (!it->second.subscribers.empty()) return;
  while (!it->second.history.empty()) PopOldest(it->second);
  // The history was emptied through PopOldest first, because erasing the channel outright would
  // leave its bytes in the shared total.
  channels_.erase(it);
}

void ChatService::Keep(ChannelState& channel, const User& user, const std::string& name,
                       Line line) {
  size_t bytes = BytesOf(line.sender, line.text);
  // Making room comes before the byte test, so the freed bytes count for the new line. If it still
  // does not fit, the channel has lost its oldest line and gained none. With a limit of 0 the
  // history is empty and the second condition keeps PopOldest off it.
  if (channel.history.size() >= historyLimit_ && !channel.history.empty()) PopOldest(channel);
  if (historyLimit_ == 0) return;
  // With a limit of 1000 bytes and 990 held in all channels together, a 10-byte line is kept and
  // an 11-byte one is not.
  if (historyBytes_ + bytes > limits_.chatHistoryBytes) {
    // One warning is logged for each full spell; PopOldest arms it again once the total is below
    // the limit.
    if (!std::exchange(historyFullLogged_, true)) {
      engine::log::Warn(
          "chat: the history holds its limit of {} bytes; the message of {} on \"{}\" reaches "
          "its subscribers but is not kept, nor are others until history frees",
          limits_.chatHistoryBytes, QuotePeerText(user.userId), QuotePeerText(name));
    }
    return;
  }
  historyBytes_ += bytes;
  channel.history.push_back(std::move(line));
}

void ChatService::PopOldest(ChannelState& channel) {
  const Line& oldest = channel.history.front();
  // The size is taken off before the pop, which ends the life of the line that oldest refers to.
  historyBytes_ -= BytesOf(oldest.sender, oldest.text);
  channel.history.pop_front();
  if (historyBytes_ < limits_.chatHistoryBytes) historyFullLogged_ = false;
}

}  // namespace server
