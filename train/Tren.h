#pragma once
// The train as the creatures see it: its riders (the passenger attacher's) and a strike on it
// (the upgrade station keeps its health). Either part missing: nobody rides, or strikes land on
// nothing.
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "frame/TrainLink.h"
#include "train/LocomotoraUpgrade.h"
#include "train/TrainAttachPassenger.h"

namespace cumbre {

class Tren : public TrainLink {
 public:
  engine::Ref<TrainAttachPassenger> passenger;
  engine::Ref<LocomotoraUpgrade> upgrade;

  int Riders() const override { return passenger ? passenger->Riders() : 0; }
  void DamageTrain(float damage) override {
    if (upgrade) upgrade->DamageTrain(damage);
  }

  static void Describe(engine::TypeBuilder<Tren>& t) {
    t.Field("passenger", &Tren::passenger).Field("upgrade", &Tren::upgrade);
  }
};

}  // namespace cumbre
