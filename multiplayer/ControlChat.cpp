/*
 * Sends typed lines through the local player's replication component and lists the lines that the
 * hub announces. Sending adds nothing to the list itself: a line appears only when it comes back
 * through chatTexto to ShowMsm. That handler prunes the list, updates the unread counter and then
 * creates the new line, while OpenChat decides whether lines count as unread.
 */
#include "multiplayer/ControlChat.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"

namespace cumbre {

int CharacterCount(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
    // Continuation bytes have the form 10xxxxxx. An "ñ" is the bytes C3 B1: C3 counts, B1 does
    // not, so it makes one character.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the test
    // below would turn accented letters into spaces.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return out;
}

void LimitChatField(engine::InputField& field) {
  // A limit of 0 or 500 becomes 200; a limit of 50 stays.
  if (field.characterLimit <= 0 || field.characterLimit > kMaxChatCharacters) {
    field.characterLimit = kMaxChatCharacters;
  }
}

bool SendKeyHeld(const engine::Component& component) {
  const engine::Input& input = engine::Input::Of(component.context());
  return input.GetKey("return") || input.GetKey("enter");
}

void ControlChat::OnCreate() {
  if (inputFieldChat) LimitChatField(*inputFieldChat);
}

void ControlChat::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub())
    hub->chatTexto.AddListener(this, &ControlChat::ShowMsm);
}

void ControlChat::OnDeactivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->chatTexto.RemoveListener(this, &ControlChat::ShowMsm);
  }
}

void ControlChat::OnEnterSend() {
  if (SendKeyHeld(*this)) Send();
}

void ControlChat::OnClickSend() {
  Send();
}

void ControlChat::Send() {
  if (!inputFieldChat || inputFieldChat->text().empty()) return;
  const ManageGame* game = ManageGame::mg.get().get();
  PlayerReplication* replication = game ? game->dataMultiplayerMine.get() : nullptr;
  if (!replication) {
    engine::log::Warn("'{}': no local player to send the chat line; the line stays in the field",
                      object().name());
    return;
  }
  replication->Chat(inputFieldChat->text());
  // Cleared only once the line has been handed over, so a failed send can be tried again.
  inputFieldChat->SetText("");
}

void ControlChat::OpenChat(bool b) {
  openChat_ = b;
  if (!b) return;
  counter_ = 0;
  if (countMsm) countMsm->object().SetActive(false);
}

void ControlChat::ShowMsm(const std::string& line) {
  // Lines destroyed elsewhere leave empty references; they go first so that they don't count
  // towards the limit and DropOldest finds a live object at the front.
  std::erase_if(mensajes, [](const engine::Ref<engine::Transform>& shown) { return !shown; });
  // With MaxMsm 8, a ninth line is still added; at nine the oldest goes and the new one makes nine
  // again.
  if (!mensajes.empty() && static_cast<int>(mensajes.size()) > MaxMsm) DropOldest();
  // Counted before the template check, so a line that can't be shown still counts as unread.
  CountUnread();
  if (!mensaje || !grid) {
    engine::log::Error("'{}': the chat needs its line template and grid; the line is not shown",
                       object().name());
    return;
  }
  engine::Object* shown = context().world().Instantiate(*mensaje, &grid->object());
  shown->transform().SetLocalScale({1, 1, 1});
  if (auto* text = shown->GetComponentInChildren<engine::Text>(true)) text->SetText(OneLine(line));
  mensajes.emplace_back(&shown->transform());
}

void ControlChat::DropOldest() {
  context().world().Destroy(&mensajes.front()->object());
  mensajes.erase(mensajes.begin());
}

void ControlChat::CountUnread() {
  if (openChat_) {
    counter_ = 0;
    if (countMsm) countMsm->object().SetActive(false);
    return;
  }
  ++counter_;
  if (!countMsm) return;
  countMsm->object().SetActive(true);
  countMsm->SetText(std::to_string(counter_));
}

void ControlChat::Describe(engine::TypeBuilder<ControlChat>& t) {
  t.Field("grid", &ControlChat::grid)
      .Field("mensaje", &ControlChat::mensaje)
      .Field("inputFieldChat", &ControlChat::inputFieldChat)
      .Field("countMsm", &ControlChat::countMsm)
      .Field("MaxMsm", &ControlChat::MaxMsm);
  t.Method("OnEnterSend", &ControlChat::OnEnterSend)
      .Method("OnClickSend", &ControlChat::OnClickSend)
      .Method("OpenChat", &ControlChat::OpenChat);
}

}  // namespace cumbre
