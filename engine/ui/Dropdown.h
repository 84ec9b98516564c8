#pragma once
// A choice among options, shown in a caption. A click opens the list; headless, the list is not
// drawn, and choosing (Select) is what a tap on an entry does.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

struct DropdownOption {
  std::string text;
  AssetRef<Sprite> image;
  static void Describe(StructBuilder<DropdownOption>& s);
};

class Dropdown : public Selectable, public PointerClickHandler {
 public:
  // Scene fields.
  Ref<Text> captionText;
  Ref<Image> captionImage;
  Event<int> onValueChanged;

  const std::vector<DropdownOption>& options() const { return options_; }
  void SetOptions(std::vector<DropdownOption> options);
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<DropdownOption>& options);
  // No options, value 0, empty caption; not notified.
  void ClearOptions();

  int value() const { return value_; }
  // Kept inside the options (0 when there are none). Listeners run only on a change.
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  // Shows the chosen option's text and image in the caption.
  void RefreshShownValue();

  bool isExpanded() const { return expanded_; }
  void Show();
  void Hide();
  // A tap on entry `index` of the open list: chooses it and closes the list.
  void Select(int index);

  void OnPointerClick(PointerEventData& data) override;
  void OnDeactivate() override;
  void OnCreate() override;
  static void Describe(TypeBuilder<Dropdown>& t);

 private:
  int Constrained(int value) const;
  void Set(int value, bool notify);

  std::vector<DropdownOption> options_;
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace engine
