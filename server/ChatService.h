#pragma once
// The text-chat service: channels per application id, each keeping its last messages, with
// subscribers that receive every new message with its sender. The sender is the user id the
// connection gave, stamped by the server.
#include <deque>
#include <map>
#include <set>
#include <string>

#include "engine/net/Protocol.h"
#include "server/Outbox.h"

namespace server {

class ChatService {
 public:
  // `historyLimit`: how many messages a channel keeps.
  ChatService(Outbox& out, size_t historyLimit) : out_(out), historyLimit_(historyLimit) {}

  void Connect(PeerId peer, std::string appId, std::string userId);
  void Disconnect(PeerId peer);
  void Handle(PeerId peer, const engine::net::Message& message);

  size_t userCount() const { return users_.size(); }

 private:
  struct User {
    std::string appId;
    std::string userId;
    std::set<std::string> channels;
  };
  struct ChannelState {
    std::deque<std::pair<std::string, std::string>> history;  // sender, text
    std::set<PeerId> subscribers;
  };

  void On(PeerId peer, User& user, const engine::net::msg::ChatSubscribe& m);
  void On(PeerId peer, User& user, const engine::net::msg::ChatUnsubscribe& m);
  void On(PeerId peer, User& user, const engine::net::msg::ChatPublish& m);
  void On(PeerId peer, User& user, const engine::net::msg::ChatSetStatus& m);
  template <class T>
  void On(PeerId peer, User& user, const T&);
  ChannelState& ChannelOf(const User& user, const std::string& name) {
    return channels_[user.appId + "/" + name];
  }

  Outbox& out_;
  size_t historyLimit_;
  std::map<PeerId, User> users_;
  std::map<std::string, ChannelState> channels_;  // by application id and channel name
};

}  // namespace server
