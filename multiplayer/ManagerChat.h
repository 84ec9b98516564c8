#pragma once
// The channel chat: a client of the text-chat service under the saved player name, subscribed to
// one public channel. Its recent history and every new line show in one text area, which keeps
// the last kMaxLines lines; typed lines are published to the channel. The service stamps each
// line with the user id of the connection that sent it, and names and texts from the channel show
// exactly as typed.
//
// Where the chat connects is the client's ChatDeployment, installed by whoever sets up the
// client's network (the app, a test on the in-process service); without one the chat stays
// offline and says so.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/net/ChatClient.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace cumbre {

// The text-chat service of a deployment: a fresh transport to it, and the application id and
// version the chat connects with.
struct ChatDeployment {
  std::function<std::unique_ptr<engine::net::ClientTransport>()> transport;
  std::string appId;
  std::string appVersion = "1";
};

class ManagerChat : public engine::Component, public engine::net::ChatListener {
 public:
  // Lines the text area keeps; older ones are dropped as new ones come.
  static constexpr int kMaxLines = 300;
  // The online status the chat sets once connected.
  static constexpr int kOnlineStatus = 2;

  int historyChat = 10;
  std::string channel = "Ombrelquisto";
  engine::Ref<engine::Text> areaMsm;
  engine::Ref<engine::InputField> inputFieldChat;

  // The field's end of editing: publishes only while Return or the keypad's Enter is held.
  void OnEnterSend();
  // The send button.
  void OnClickSend();

  const std::string& playerName() const { return playerName_; }
  bool connected() const { return chatClient_ && chatClient_->IsConnected(); }

  void OnCreate() override;
  void OnStart() override;
  void Tick() override;
  void OnDestroy() override;

  void OnConnected() override;
  void OnMessages(const std::string& channel, const std::vector<std::string>& senders,
                  const std::vector<std::string>& messages) override;

  static void Describe(engine::TypeBuilder<ManagerChat>& t);

 private:
  void Connect();
  void Publish();
  void AppendLine(const std::string& sender, const std::string& message);
  void TrimToMaxLines();

  std::unique_ptr<engine::net::ChatClient> chatClient_;
  std::string playerName_;
  int lines_ = 0;
};

}  // namespace cumbre
