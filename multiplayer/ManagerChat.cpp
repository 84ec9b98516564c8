/*
 * Runs the channel chat from the connection to the text area. OnStart clears the area and
 * connects, Tick services the client, and the client's callbacks subscribe to the channel and
 * append what comes in. Typed text goes the other way, from the input field through Publish to the
 * service. chatClient_ stays null while there is nothing to connect with, so Tick, OnDestroy and
 * Publish test it first. lines_ has to match the number of lines in areaMsm, because trimming
 * counts on it.
 */
#include "multiplayer/ManagerChat.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/net/Limits.h"
#include "engine/ui/Markup.h"
#include "frame/SaveLoad.h"
#include "multiplayer/ControlChat.h"

namespace cumbre {

void ManagerChat::OnCreate() {
  if (inputFieldChat) LimitChatField(*inputFieldChat);
}

void ManagerChat::OnStart() {
  playerName_ = SaveLoad::nombre.get();
  if (areaMsm) areaMsm->SetText("");
  lines_ = 0;
  Connect();
}

void ManagerChat::Connect() {
  const ChatDeployment* deployment = context().Find<ChatDeployment>();
  // An empty transport function counts as no service, since calling it would throw.
  if (!deployment || !deployment->transport) {
    engine::log::Warn("'{}': this client has no chat service; the channel chat stays offline",
                      object().name());
    return;
  }
  if (playerName_.empty() || playerName_.size() > engine::net::kMaxNameLength) {
    engine::log::Warn(
        "'{}': the player name '{}' is empty or over {} bytes; the channel chat "
        "stays offline",
        object().name(), engine::LogText(playerName_), engine::net::kMaxNameLength);
    return;
  }
  chatClient_ = std::make_unique<engine::net::ChatClient>(deployment->transport(), *this);
  // An empty saved region falls back to "us" in the call below.
  const std::string& region = SaveLoad::servidor.get();
  chatClient_->Connect({.region = region.empty() ? "us" : region,
                        .appId = deployment->appId,
                        .appVersion = deployment->appVersion,
                        .userId = playerName_});
}

void ManagerChat::Tick() {
  if (chatClient_) chatClient_->Service();
}

void ManagerChat::OnDestroy() {
  if (chatClient_) chatClient_->Disconnect();
}

void ManagerChat::OnConnected() {
  chatClient_->Subscribe(channel, historyChat);
  chatClient_->SetOnlineStatus(kOnlineStatus);
  engine::log::Info("'{}': conectado", object().name());
}

void ManagerChat::OnMessages(const std::string& from, const std::vector<std::string>& senders,
                             const std::vector<std::string>& messages) {
  if (from != channel) return;
  // Stops at the shorter of the two lists, so a sender without a message, or the reverse, is
  // ignored.
  for (size_t i = 0; i < senders.size() && i < messages.size(); ++i) {
    AppendLine(senders[i], messages[i]);
  }
  // Trimmed once per batch, after its lines are in, so the area can hold more than kMaxLines for a
  // moment.
  TrimToMaxLines();
}

// The sender's name and the text show as typed: escaped, and on their own line.
void ManagerChat::AppendLine(const std::string& sender, const std::string& message) {
  if (!areaMsm) return;
  areaMsm->AppendText("\n <color=#00ffffff>" + engine::EscapeMarkup(OneLine(sender)) +
                      "</color>: " + engine::EscapeMarkup(OneLine(message)));
  ++lines_;
}

// Every line starts with its line break, and no line holds another (OneLine).
void ManagerChat::TrimToMaxLines() {
  if (!areaMsm || lines_ <= kMaxLines) return;
  std::string& text = areaMsm->text;
  size_t cut = 0;
  while (lines_ > kMaxLines && cut != std::string::npos) {
    // Searching from cut + 1 skips the break that opens the line being dropped. With 302 lines the
    // loop runs twice, cut lands on the break of the third line, and the erase leaves 300 lines
    // that still begin with a break.
    cut = text.find('\n', cut + 1);
    --lines_;
  }
  if (cut == std::string::npos) {
    // The text held fewer breaks than lines_ claimed, so both restart from empty and agree again.
    text.clear();
    lines_ = 0;
    return;
  }
  text.erase(0, cut);
}

void ManagerChat::OnEnterSend() {
  if (SendKeyHeld(*this)) Publish();
}

void ManagerChat::OnClickSend() {
  Publish();
}

// A line the chat could not hand to the service stays in the field, so nothing typed is lost.
void ManagerChat::Publish() {
  if (!inputFieldChat) return;
  const std::string& text = inputFieldChat->text();
  // Empty text skips the service and goes on to reset the field; other text is cleared only once
  // Publish of the client has accepted it.
  if (!text.empty() && !(chatClient_ && chatClient_->Publish(channel, text))) return;
  inputFieldChat->SetText("");
}

void ManagerChat::Describe(engine::TypeBuilder<ManagerChat>& t) {
  t.Field("historyChat", &ManagerChat::historyChat)
      .Field("channel", &ManagerChat::channel)
      .Field("areaMsm", &ManagerChat::areaMsm)
      .Field("inputFieldChat", &ManagerChat::inputFieldChat);
  t.Method("OnEnterSend", &ManagerChat::OnEnterSend)
      .Method("OnClickSend", &ManagerChat::OnClickSend);
}

}  // namespace cumbre
