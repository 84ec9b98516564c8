#pragma once
// A field the player types into. The text shows in its text component without markup, so what
// was typed shows as typed; the placeholder shows while it is empty. Typing needs the focus
// (a tap on the field, or ActivateInputField); losing it ends the edit.
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

template <>
struct EnumNames<InputContentType> {
  static constexpr std::array<std::pair<std::string_view, InputContentType>, 4> values{
      {{"Standard", InputContentType::Standard},
       {"IntegerNumber", InputContentType::IntegerNumber},
       {"DecimalNumber", InputContentType::DecimalNumber},
       {"Alphanumeric", InputContentType::Alphanumeric}}};
};

class InputField : public Selectable, public PointerClickHandler {
 public:
  // Scene fields.
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;  // characters, 0 for none
  InputContentType contentType = InputContentType::Standard;
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  // Characters the content type refuses are dropped and the text is cut at the limit (never
  // inside a character). Listeners run only on a change.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // What the keyboard types while it has the focus.
  void TypeText(const std::string& typed);
  void Backspace();

  void OnPointerClick(PointerEventData& data) override;
  void OnSelect() override;
  void OnDeselect() override;
  // Hiding the field ends the edit.
  void OnDeactivate() override;
  void OnCreate() override;
  static void Describe(TypeBuilder<InputField>& t);

 private:
  std::string Validated(const std::string& text) const;
  void Set(const std::string& text, bool notify);
  void Show();

  std::string text_;
  bool focused_ = false;
};

}  // namespace engine
