#pragma once
// The text-chat client: connect with an application id, version and user id, subscribe to
// channels with a history length, publish, and receive messages with their senders.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/System.h"
#include "engine/net/ClientLink.h"

namespace engine::net {

class ChatListener {
 public:
  virtual ~ChatListener() = default;
  virtual void OnConnected() {}
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}
  virtual void OnSubscribed(const std::string& /*channel*/) {}
  // Messages of one channel in the order they were published; the history on subscribing.
  virtual void OnMessages(const std::string& /*channel*/,
                          const std::vector<std::string>& /*senders*/,
                          const std::vector<std::string>& /*messages*/) {}
};

struct ChatSettings {
  std::string region = "us";
  std::string appId;
  std::string appVersion = "1";
  std::string userId;
};

class ChatClient : public System {
 public:
  ChatClient(std::unique_ptr<ClientTransport> transport, ChatListener& listener);

  bool Connect(const ChatSettings& settings);
  void Disconnect();
  bool IsConnected() const { return connected_; }

  bool Subscribe(const std::string& channel, int history);
  bool Unsubscribe(const std::string& channel);
  bool SetOnlineStatus(int status);
  bool Publish(const std::string& channel, const std::string& text);

  void BeginFrame(float dt) override;
  void NetworkSend() override { link_.Send(); }
  // Both frame stages at once: the "serve the client every frame" of the chat.
  void Service() {
    BeginFrame(0);
    NetworkSend();
  }
  void SetTimeoutMs(int64_t ms) { link_.SetTimeoutMs(ms); }

 private:
  bool Require(const char* operation) const;
  // False, with an error logged, when the server would reject the message.
  bool Queue(const Message& message);
  void Handle(const Message& message);
  void Lost(DisconnectCause cause);

  ClientLink link_;
  ChatListener& listener_;
  bool connected_ = false;
};

}  // namespace engine::net
