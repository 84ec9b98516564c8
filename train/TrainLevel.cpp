/*
 * Scrap count and bar fill are two forms of one state: PlusAmount derives the fill from the count,
 * SetFill the count from the fill. Both clamp the fill and pass it to the bar image if there is
 * one. UpdateData judges completeness by the count, not by the fill.
 */
#include "train/TrainLevel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "frame/DataBaseInventory.h"

namespace cumbre {

void TrainLevel::PlusAmount(int i, float& statusBar) {
  actualAmount += i;
  // With 5 scrap of 20 the share is 0.25. The count itself is not capped: 25 of 20 stays 25 while
  // the fill stops at 1.
  const float share =
      scrapNeeded > 0 ? static_cast<float>(actualAmount) / static_cast<float>(scrapNeeded) : 1.0f;
  fill_ = std::clamp(share, 0.0f, 1.0f);
  if (bar) bar->SetFillAmount(fill_);
  statusBar = fill_;
}

void TrainLevel::SetFill(float fill) {
  fill_ = std::clamp(fill, 0.0f, 1.0f);
  if (bar) bar->SetFillAmount(fill_);
  // A fill of 0.5 with scrapNeeded 5 gives a count of 2.
  actualAmount = static_cast<int>(std::trunc(fill_ * static_cast<float>(scrapNeeded)));
}

void TrainLevel::UpdateData(const Item* item) const {
  if (!item) return;
  engine::log::Debug("update colors");
  if (!button) return;
  engine::ColorBlock colors = button->colors;
  if (LevelComplete()) {
    colors.pressedColor = complete;
  } else {
    colors.pressedColor = item->amount >= 1 ? pressSucces : pressFail;
  }
  button->colors = colors;
}

void TrainLevel::Describe(engine::StructBuilder<TrainLevel>& s) {
  s.Field("name", &TrainLevel::name)
      .Field("id", &TrainLevel::id)
      .Field("scrapNeeded", &TrainLevel::scrapNeeded)
      .Field("pressSucces", &TrainLevel::pressSucces)
      .Field("pressFail", &TrainLevel::pressFail)
      .Field("complete", &TrainLevel::complete)
      .Field("button", &TrainLevel::button)
      .Field("bar", &TrainLevel::bar)
      .Field("actualAmount", &TrainLevel::actualAmount);
}

}  // namespace cumbre
