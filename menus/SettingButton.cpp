/*
 * Answers the first root piece, null when there is none.
 */
#include "menus/SettingButton.h"

namespace cumbre {

engine::RectTransform* SettingButton::Reference() const {
  return rootBut.empty() ? nullptr : rootBut.front().get();
}

}  // namespace cumbre
