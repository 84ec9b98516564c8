#pragma once
// The room chat: a typed line goes to the room through the local player's replication component
// and comes back to every client, the sender's included, as the hub's chatTexto line; the lines
// show in a scrolling list of at most MaxMsm + 1, and an unread counter counts the lines that
// came while the chat was closed.
//
// The helpers below are shared by both chats (the room chat and the channel chat).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace cumbre {

// Characters one chat line may hold: a chat field takes no more, and a room line that is longer
// (which only a client other than ours can send) is dropped.
inline constexpr int kMaxChatCharacters = 200;

// The characters of UTF-8 text (bytes that do not continue a character).
int CharacterCount(std::string_view text);
// `text` on one line: each control character (line breaks, tabs, C0 and DEL) becomes a space, so
// a peer's text can never start a line that looks like someone else's.
std::string OneLine(std::string_view text);
// Holds the field to kMaxChatCharacters (a field of the scene may allow fewer).
void LimitChatField(engine::InputField& field);
// Whether Return or the keypad's Enter is held this frame.
bool SendKeyHeld(const engine::Component& component);

class ControlChat : public engine::Component {
 public:
  engine::Ref<engine::Transform> grid;
  std::vector<engine::Ref<engine::Transform>> mensajes;
  engine::Ref<engine::Object> mensaje;
  engine::Ref<engine::InputField> inputFieldChat;
  engine::Ref<engine::Text> countMsm;
  int MaxMsm = 8;

  // The field's end of editing: sends only while Return or the keypad's Enter is held.
  void OnEnterSend();
  // The send button.
  void OnClickSend();
  // The chat panel opened (true) or closed (false).
  void OpenChat(bool b);
  // A line of the room, as chatTexto carries it (markup made by the replication component).
  void ShowMsm(const std::string& line);

  int unread() const { return counter_; }
  bool isOpen() const { return openChat_; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<ControlChat>& t);

 private:
  void Send();
  void DropOldest();
  void CountUnread();

  int counter_ = 0;
  bool openChat_ = false;
};

}  // namespace cumbre
