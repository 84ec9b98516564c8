/*
 * Keeps one chosen index within a list of options and mirrors the chosen option into a caption
 * text and image. SetValue, SetOptions and OnCreate go through Set, which clamps, stores, redraws
 * the caption and only then notifies. Opening is a flag that a left click toggles and that
 * choosing an entry or deactivation clears.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

void DropdownOption::Describe(StructBuilder<DropdownOption>& s) {
  s.Field("text", &DropdownOption::text).Field("image", &DropdownOption::image);
}

int Dropdown::Constrained(int value) const {
  // The empty case must return first, because the upper bound would be -1 and std::clamp needs low
  // <= high. With three options, 7 becomes 2 and -4 becomes 0.
  if (options_.empty()) return 0;
  return std::clamp(value, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::Set(int value, bool notify) {
  const int next = Constrained(value);
  const bool changed = next != value_;
  value_ = next;
  // Runs even for an unchanged index, since SetOptions may have put another option under it.
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int value) {
  Set(value, true);
}
void Dropdown::SetValueWithoutNotify(int value) {
  Set(value, false);
}

void Dropdown::SetOptions(std::vector<DropdownOption> options) {
  options_ = std::move(options);
  Set(value_, false);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& text : texts) options_.push_back({text, {}});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // Constrains again because this public method can run before OnCreate has clamped a value from
  // the scene.
  const DropdownOption* shown = options_.empty() ? nullptr : &options_[Constrained(value_)];
  if (captionText) captionText->text = shown ? shown->text : "";
  if (captionImage) {
    captionImage->sprite = shown ? shown->image : AssetRef<Sprite>{};
    captionImage->SetEnabled(captionImage->sprite ? true : false);
  }
}

void Dropdown::Show() {
  if (IsInteractable() && !options_.empty()) expanded_ = true;
}

void Dropdown::Hide() {
  expanded_ = false;
}

void Dropdown::Select(int index) {
  if (index < 0 || index >= static_cast<int>(options_.size())) {
    log::Error("dropdown '{}': no option {} (it has {})", object().name(), index, options_.size());
    return;
  }
  // Listeners run before the list closes, so they still see isExpanded() as true.
  SetValue(index);
  Hide();
}

void Dropdown::OnPointerClick(PointerEventData& data) {
  if (!IsLeft(data) || !IsInteractable()) return;
  if (expanded_) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::OnDeactivate() {
  Selectable::OnDeactivate();
  Hide();
}

void Dropdown::OnCreate() {
  // Scene fields fill value_ directly, so it is clamped here, without notifying.
  Set(value_, false);
}

void Dropdown::Describe(TypeBuilder<Dropdown>& t) {
  DescribeSelectable(t);
  t.Field("options", &Dropdown::options_)
      .Field("value", &Dropdown::value_)
      .Field("captionText", &Dropdown::captionText)
      .Field("captionImage", &Dropdown::captionImage)
      .Field("onValueChanged", &Dropdown::onValueChanged);
  t.Method("SetValue", &Dropdown::SetValue)
      .Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify)
      .Method("RefreshShownValue", &Dropdown::RefreshShownValue)
      .Method("Show", &Dropdown::Show)
      .Method("Hide", &Dropdown::Hide);
}

}  // namespace engine
