#pragma once
// The turret's stand (tests/fixtures/train/turret.json): the monster's arena with a turret on a
// kinematic mount at (0, 0, -5) that the tests move as the train would. The turret's seat is
// 1 m behind it, its pivot 1.5 m up with the camera mount and the gun (muzzle 1 m ahead along
// +Z); the monster carries a DamageEnemy box 1.5 m up. The gun fires every 0.1 s for 2 a hit,
// heats by 2 and cools by 1 a second and recovers at 40.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "frame/ManageEvent.h"
#include "tests/creatures/MonsterScene.h"
#include "train/ManageTurret.h"
#include "train/camTurret.h"
#include "train/shootTurret.h"

namespace cumbre::test {

inline constexpr const char* kTurretScene = "tests/fixtures/train/turret.json";

struct TurretParts {
  ManageTurret* turret = nullptr;
  shootTurret* gun = nullptr;
  camTurret* aim = nullptr;
  engine::Transform* mount = nullptr;
  engine::Transform* hide = nullptr;  // the monster's DamageEnemy box
};

inline TurretParts TurretOf(engine::Context& ctx) {
  TurretParts p;
  engine::World& world = ctx.world();
  p.turret = world.FindComponent<ManageTurret>();
  p.gun = world.FindComponent<shootTurret>();
  p.aim = world.FindComponent<camTurret>();
  if (engine::Object* mount = world.Find("Mount")) p.mount = &mount->transform();
  if (engine::Object* hide = world.Find("MonsterHide")) p.hide = &hide->transform();
  return p;
}

// Turns the muzzle onto the monster's box, as the user's aim would.
inline void PointAtMonster(const TurretParts& p) {
  engine::Transform* muzzle = p.gun ? p.gun->boquilla.get() : nullptr;
  if (!muzzle || !p.hide) return;
  muzzle->SetRotation(engine::LookRotation(p.hide->position() - muzzle->position()));
}

// Counts the SetDamageEnemy raises of this client and their total.
struct DamageWatch {
  int hits = 0;
  float total = 0;
  void Listen() {
    ManageEvent::Hub()->SetDamageEnemy.AddListener([this](float d) {
      ++hits;
      total += d;
    });
  }
};

}  // namespace cumbre::test
