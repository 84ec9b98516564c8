#include "train/LocomotoraUpgrade.h"

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "frame/DataBaseInventory.h"
#include "frame/ManageGame.h"
#include "world/Inventario.h"

namespace cumbre {

void LocomotoraUpgrade::SetUpdate(int id) {
  ManageGame* game = Game();
  if (!game || !game->dataBaseIv || !game->iv) return;
  const Item* scrap = game->dataBaseIv->GetObjFromList(kScrapId);
  if (!scrap || scrap->amount < 1) return;
  game->iv->UsedItem(kScrapId);
  context().journal().Record("train",
                             {{"what", "scrap spent"}, {"level", id}, {"scrap", scrap->amount}});
}

}  // namespace cumbre
