#include "server/ChatService.h"

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/net/Limits.h"

namespace server {

namespace msg = engine::net::msg;

namespace {
bool IsChannelName(const std::string& name) {
  return !name.empty() && name.size() <= engine::net::kMaxNameLength;
}
}  // namespace

void ChatService::Connect(PeerId peer, std::string appId, std::string userId) {
  users_[peer] = User{std::move(appId), std::move(userId), {}};
  out_.Queue(peer, msg::ChatWelcome{});
}

void ChatService::Disconnect(PeerId peer) {
  auto it = users_.find(peer);
  if (it == users_.end()) return;
  for (const std::string& name : it->second.channels) {
    ChannelOf(it->second, name).subscribers.erase(peer);
  }
  users_.erase(it);
}

void ChatService::Handle(PeerId peer, const engine::net::Message& message) {
  auto it = users_.find(peer);
  if (it == users_.end()) return;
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
  ChannelState& channel = ChannelOf(user, m.channel);
  channel.subscribers.insert(peer);
  user.channels.insert(m.channel);
  out_.Queue(peer, msg::ChatSubscribed{m.channel});
  size_t wanted = std::min(static_cast<size_t>(std::max(m.history, 0)), channel.history.size());
  if (wanted == 0) return;
  msg::ChatMessages past{m.channel, {}, {}};
  for (size_t i = channel.history.size() - wanted; i < channel.history.size(); ++i) {
    past.senders.push_back(channel.history[i].first);
    past.messages.push_back(channel.history[i].second);
  }
  out_.Queue(peer, past);
}

void ChatService::On(PeerId peer, User& user, const msg::ChatUnsubscribe& m) {
  if (user.channels.erase(m.channel)) ChannelOf(user, m.channel).subscribers.erase(peer);
}

void ChatService::On(PeerId peer, User& user, const msg::ChatPublish& m) {
  if (!user.channels.contains(m.channel)) {
    out_.Queue(peer, msg::Refused{fmt::format("not subscribed to channel \"{}\"", m.channel)});
    return;
  }
  ChannelState& channel = ChannelOf(user, m.channel);
  channel.history.emplace_back(user.userId, m.text);
  while (channel.history.size() > historyLimit_) channel.history.pop_front();
  engine::net::Bytes encoded =
      engine::net::EncodeMessage(msg::ChatMessages{m.channel, {user.userId}, {m.text}});
  for (PeerId subscriber : channel.subscribers) {
    out_.Queue(subscriber, engine::net::Channel::Reliable, encoded);
  }
}

// Nobody subscribes to statuses yet, so the server accepts them and keeps none.
void ChatService::On(PeerId, User&, const msg::ChatSetStatus&) {}

}  // namespace server
