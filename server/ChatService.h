#pragma once
// The text-chat service: channels per application id, each keeping its last messages, with
// subscribers that receive every new message with its sender. The sender is the user id the
// connection gave, stamped by the server; a user id belongs to one live connection of an
// application at a time. A second connection claiming a live id is refused, not renamed: a
// renamed user would post under a name it never chose, which others could take for someone
// else's. (A client that reconnects before the server saw its old connection go waits for that
// connection's timeout.) A channel lives while it has subscribers.
#include <deque>
#include <map>
#include <set>
#include <string>

#include "engine/net/Protocol.h"
#include "server/Limits.h"
#include "server/Outbox.h"

namespace server {

class ChatService {
 public:
  // `historyLimit`: how many messages a channel keeps.
  ChatService(Outbox& out, size_t historyLimit, const Limits& limits)
      : out_(out), historyLimit_(historyLimit), limits_(limits) {}

  // Binds the user id to the peer; returns why it may not (empty: connected).
  std::string Connect(PeerId peer, std::string appId, std::string userId);
  void Disconnect(PeerId peer);
  void Handle(PeerId peer, const engine::net::Message& message);

  size_t userCount() const { return users_.size(); }
  size_t channelCount() const { return channels_.size(); }
  size_t historyBytes() const { return historyBytes_; }

 private:
  struct User {
    std::string appId;
    std::string userId;
    std::set<std::string> channels;
  };
  struct Line {
    std::string sender;
    std::string text;
  };
  struct ChannelState {
    std::deque<Line> history;
    std::set<PeerId> subscribers;
  };

  void On(PeerId peer, User& user, const engine::net::msg::ChatSubscribe& m);
  void On(PeerId peer, User& user, const engine::net::msg::ChatUnsubscribe& m);
  void On(PeerId peer, User& user, const engine::net::msg::ChatPublish& m);
  void On(PeerId peer, User& user, const engine::net::msg::ChatSetStatus& m);
  template <class T>
  void On(PeerId peer, User& user, const T&);
  static std::string KeyOf(const User& user, const std::string& name) {
    return user.appId + "/" + name;
  }
  // Takes the peer off a channel; a channel left without subscribers goes with its history.
  void Leave(PeerId peer, const User& user, const std::string& name);
  void Keep(ChannelState& channel, const User& user, const std::string& name, Line line);
  void PopOldest(ChannelState& channel);
  void SendHistory(PeerId peer, const std::string& name, const ChannelState& channel,
                   size_t wanted);

  Outbox& out_;
  size_t historyLimit_;
  const Limits& limits_;
  std::map<PeerId, User> users_;
  std::map<std::string, PeerId> owners_;          // live user ids by application id
  std::map<std::string, ChannelState> channels_;  // by application id and channel name
  size_t historyBytes_ = 0;
  bool historyFullLogged_ = false;
};

}  // namespace server
