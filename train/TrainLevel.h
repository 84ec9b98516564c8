#pragma once
// One upgrade level of the train: a bar that fills as scrap is put in, and the level's button,
// whose pressed colour tells whether scrap can go in.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace cumbre {

struct Item;

struct TrainLevel {
  std::string name;
  // 1 the train's health, 2 its speed, 4 its armour; other ids fill their bar and do nothing.
  int id = 0;
  // Scrap that fills the bar; 0 or less: full from the start.
  int scrapNeeded = 0;
  engine::Color pressSucces;
  engine::Color pressFail;
  engine::Color complete;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Image> bar;
  // Scrap in the level.
  int actualAmount = 0;

  // Adds `i` scrap and refills the bar from the count; the bar's fill (within 0..1) comes back
  // in `statusBar`.
  void PlusAmount(int i, float& statusBar);
  // The button's pressed colour: complete when full, else whether `item` has any left.
  void UpdateData(const Item* item) const;
  bool LevelComplete() const { return actualAmount >= scrapNeeded; }
  // The bar's fill, within 0..1.
  float fill() const { return fill_; }
  // Sets the fill (held within 0..1) and the count it stands for, truncated.
  void SetFill(float fill);

  static void Describe(engine::StructBuilder<TrainLevel>& s);

 private:
  // The bar's value, kept here too, so that a level without a bar image still has one.
  float fill_ = 0;
};

}  // namespace cumbre
