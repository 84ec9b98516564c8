/*
 * Holds typed text, filters it by content type and length, and ties editing to the focus. Text
 * changes go through Set, which validates, stores, shows and then notifies. Focus goes through the
 * EventSystem: ActivateInputField selects the object, and the OnSelect and OnDeselect callbacks
 * set focused_ and end the edit.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

// Bytes in the UTF-8 character that starts with `lead`.
size_t CharLength(unsigned char lead) {
  // The high bits of the first byte give the length: 0xE2 >> 4 is 0xE, so three bytes.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // a stray continuation byte counts alone
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAsciiAlnum(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the character `ch` may follow `sofar` in a field of this content type.
bool Allowed(InputContentType type, const std::string& sofar, std::string_view ch) {
  if (type == InputContentType::Standard) return true;
  // The restricted types accept ASCII only, so any multi-byte character is refused here.
  if (ch.size() != 1) return false;
  const char c = ch[0];
  switch (type) {
    case InputContentType::IntegerNumber:
      return IsDigit(c) || (c == '-' && sofar.empty());
    // `sofar` holds only accepted characters, so a minus after refused ones still counts as first:
    // "a-5" gives "-5". A second point is dropped: "1.5.2" gives "1.52".
    case InputContentType::DecimalNumber:
      return IsDigit(c) || (c == '-' && sofar.empty()) ||
             (c == '.' && sofar.find('.') == std::string::npos);
    case InputContentType::Alphanumeric:
      return IsAsciiAlnum(c);
    case InputContentType::Standard:
      break;
  }
  return true;
}

}  // namespace

std::string InputField::Validated(const std::string& text) const {
  std::string out;
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    // Limited to the bytes left, so a character cut off at the end is not read past the string.
    const size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string_view ch(text.data() + i, n);
    i += n;
    // Refused characters are skipped before the limit is checked and use up none of it: with limit
    // 3, an integer field turns "1a2b34" into "123".
    if (!Allowed(contentType, out, ch)) continue;
    if (characterLimit > 0 && count == characterLimit) break;
    out += ch;
    ++count;
  }
  return out;
}

void InputField::Show() {
  if (textComponent) {
    textComponent->richText = false;
    textComponent->text = text_;
  }
  if (placeholder) placeholder->SetEnabled(text_.empty());
}

void InputField::Set(const std::string& text, bool notify) {
  std::string next = Validated(text);
  // Compared after validation, so typing a refused character notifies nobody.
  const bool changed = next != text_;
  text_ = std::move(next);
  Show();
  if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& text) {
  Set(text, true);
}
void InputField::SetTextWithoutNotify(const std::string& text) {
  Set(text, false);
}

void InputField::ActivateInputField() {
  if (IsInteractable()) EventSystem::Of(context()).SetSelected(&object());
}

void InputField::DeactivateInputField() {
  EventSystem* events = context().Find<EventSystem>();
  // Only this field's own selection is cleared, so deactivating it cannot take the focus from
  // another control.
  if (events && events->selected() == &object()) events->SetSelected(nullptr);
}

void InputField::TypeText(const std::string& typed) {
  // The joined text is validated as a whole, so the limit and the sign and point rules cover what
  // was already there.
  if (focused_ && IsInteractable()) SetText(text_ + typed);
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable() || text_.empty()) return;
  // Steps back over continuation bytes (top bits 10) to the character's first byte. For "aé",
  // three bytes, start goes from 2 to 1 and "a" remains.
  size_t start = text_.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text_[start]) >> 6) == 0x2) --start;
  SetText(text_.substr(0, start));
}

void InputField::OnPointerClick(PointerEventData& data) {
  if (IsLeft(data)) ActivateInputField();
}

void InputField::OnSelect() {
  // A field selected while not interactable stays unfocused, so OnDeselect later reports no end of
  // edit.
  focused_ = IsInteractable();
}

void InputField::OnDeselect() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnDeactivate() {
  Selectable::OnDeactivate();
  DeactivateInputField();
}

void InputField::OnCreate() {
  // Text from the scene was stored unchecked, so it is validated here, without notifying.
  Set(text_, false);
}

void InputField::Describe(TypeBuilder<InputField>& t) {
  DescribeSelectable(t);
  t.Field("text", &InputField::text_)
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("contentType", &InputField::contentType)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit);
  t.Method("SetText", &InputField::SetText)
      .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
      .Method("ActivateInputField", &InputField::ActivateInputField)
      .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

}  // namespace engine
