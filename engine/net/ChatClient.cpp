/*
 * Turns chat calls into messages queued on a ClientLink, and what the link delivers into listener
 * callbacks. A request must pass a connection check and then a check of the message itself before
 * it is queued. BeginFrame polls the link, and the queue leaves with NetworkSend. The connected
 * flag rises with the server's welcome, not when the transport comes up, and falls in Lost.
 */
#include "engine/net/ChatClient.h"

#include "engine/core/Log.h"
#include "engine/core/LogText.h"

namespace engine::net {

ChatClient::ChatClient(std::unique_ptr<ClientTransport> transport, ChatListener& listener)
    : link_(std::move(transport)), listener_(listener) {}

bool ChatClient::Connect(const ChatSettings& settings) {
  if (link_.IsOpen()) {
    log::Warn("chat client: Connect while already connecting or connected");
    return false;
  }
  msg::ChatHello hello{kProtocolVersion, settings.appId, settings.appVersion, settings.userId};
  if (std::optional<DisconnectCause> failed = link_.Open(settings.region, hello)) {
    // A failed start is reported both ways: the listener is told before Connect returns false.
    listener_.OnDisconnected(*failed);
    return false;
  }
  return true;
}

void ChatClient::Disconnect() {
  if (!link_.IsOpen()) return;
  link_.Close();
  // Closing the link reports nothing by itself, so Lost clears the flag and tells the listener.
  Lost(DisconnectCause::DisconnectByClientLogic);
}

bool ChatClient::Subscribe(const std::string& channel, int history) {
  if (!Require("Subscribe")) return false;
  return Queue(msg::ChatSubscribe{channel, history});
}

bool ChatClient::Unsubscribe(const std::string& channel) {
  if (!Require("Unsubscribe")) return false;
  return Queue(msg::ChatUnsubscribe{channel});
}

bool ChatClient::SetOnlineStatus(int status) {
  if (!Require("SetOnlineStatus")) return false;
  return Queue(msg::ChatSetStatus{status});
}

bool ChatClient::Publish(const std::string& channel, const std::string& text) {
  if (!Require("Publish")) return false;
  return Queue(msg::ChatPublish{channel, text});
}

void ChatClient::BeginFrame(float) {
  link_.Poll([this](const Message& message) { Handle(message); },
             [this](DisconnectCause cause) { Lost(cause); });
}

bool ChatClient::Queue(const Message& message) {
  // The server's own decoder decides what it would take.
  if (std::string fault = RequestFault(message); !fault.empty()) {
    log::Error("chat client: {} not sent: {}", MessageName(message), fault);
    return false;
  }
  link_.Queue(message);
  // True means queued; a refusal by the server can still arrive later as a message.
  return true;
}

bool ChatClient::Require(const char* operation) const {
  if (connected_) return true;
  log::Warn("chat client: {} needs a connection", operation);
  return false;
}

void ChatClient::Handle(const Message& message) {
  if (std::holds_alternative<msg::ChatWelcome>(message)) {
    connected_ = true;
    listener_.OnConnected();
  } else if (const auto* subscribed = std::get_if<msg::ChatSubscribed>(&message)) {
    listener_.OnSubscribed(subscribed->channel);
  } else if (const auto* messages = std::get_if<msg::ChatMessages>(&message)) {
    // Sender i belongs to text i, so 3 senders with 2 texts cannot be matched and the whole batch
    // is dropped.
    if (messages->senders.size() != messages->messages.size()) {
      log::Warn("chat client: dropped messages whose senders and texts do not pair up");
      return;
    }
    listener_.OnMessages(messages->channel, messages->senders, messages->messages);
  } else if (const auto* refused = std::get_if<msg::Refused>(&message)) {
    log::Warn("chat client: the server refused a request: {}", LogText(refused->message));
  }
}

void ChatClient::Lost(DisconnectCause cause) {
  // The flag falls before the callback, so a listener that asks IsConnected or publishes from
  // there already finds the client offline.
  connected_ = false;
  listener_.OnDisconnected(cause);
}

}  // namespace engine::net
