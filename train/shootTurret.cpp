/*
 * Turns a held trigger into ray shots and heat, once a frame from Tick. CatchShoot sets the
 * trigger on the user's copy and sends it on; OnShootRpc sets it on the other copies after
 * checking the sender. Heat reads the trigger, asks CheckFire for a shot and keeps the overheat
 * state in hot, ishot and startShoot, the last being a request for the jam sound. Disparar casts
 * the ray and hands the hit to Mark and, on the user's copy, to DamageEnemy. The sway runs beside
 * this from the turret camera's input.
 */
#include "train/shootTurret.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Queries.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/SaveLoad.h"
#include "train/DamageEnemy.h"
#include "train/ManageTurret.h"
#include "train/camTurret.h"

namespace cumbre {

namespace {

constexpr const char* kSoundEffect = "local";
// Lifts a mark off the surface along its normal; lying in the same plane, the two would flicker
// against each other.
constexpr float kHoleLift = 0.001f;

}  // namespace

void BulletHole::Describe(engine::StructBuilder<BulletHole>& s) {
  s.Field("nameHole", &BulletHole::nameHole)
      .Field("hole", &BulletHole::hole)
      .Field("tag", &BulletHole::tag)
      .Field("impactSound", &BulletHole::impactSound)
      .Field("volumen", &BulletHole::volumen);
}

void shootTurret::OnStart() {
  // The rest pose, taken before any sway. SwayTurret builds its targets from it, so tilts do not
  // add up over time.
  if (objToSway) originalRotation = objToSway->localRotation();
  disparando = false;
  if (!pv) return;
  // Registered for any sender, so OnShootRpc has to check for itself who is calling.
  pv->OnRpc(
      kShootRpc, [this](const engine::net::RpcCall& call) { OnShootRpc(call); }, this,
      engine::RemoteSenders::Anyone);
}

// ---- the trigger ----

void shootTurret::CatchShoot(bool shoot) {
  disparando = shoot;
  // A press while the gun is overheated leaves this request for Heat, which answers with one jam
  // sound; a release withdraws it. The remote copies receive the trigger alone, not this request.
  startShoot = shoot;
  if (SaveLoad::multijugador.get() && pv && pv->attached()) {
    pv->Rpc(kShootRpc, engine::net::RpcTarget::Others, shoot);
  }
}

// Only the turret's user holds the trigger of the others' copies.
void shootTurret::OnShootRpc(const engine::net::RpcCall& call) {
  if (call.args.size() != 1 || !call.args[0].Is<bool>()) {
    return Drop(call, "the payload is not one flag");
  }
  if (!manageTurret || manageTurret->owner.empty() || call.sender.nickname != manageTurret->owner) {
    return Drop(call, "the sender does not sit at the turret");
  }
  disparando = call.args[0].AsBool();
}

void shootTurret::Drop(const engine::net::RpcCall& call, std::string_view why) {
  // Logs only when First accepts this combination of actor, call and reason.
  if (!drops_.First(call.sender.actor, call.method, why)) return;
  engine::log::Warn("'{}' shootTurret: \"{}\" from {} (actor {}) dropped: {}", object().name(),
                    engine::LogText(call.method), engine::LogText(call.sender.nickname),
                    call.sender.actor, why);
}

bool shootTurret::HasOwner() const {
  return manageTurret && !manageTurret->owner.empty();
}

// ---- every frame ----

bool shootTurret::CanFire() const {
  // With a fireRate of 0.1 and a shot at 5.0 s, the next may come from 5.1 s on. Tick asks once a
  // frame, so frames longer than fireRate lower the rate and the missed shots are not made up.
  return !bloqueado && typeShoot == TypeShoot::Automatic && !ishot &&
         lastTimeShoot + fireRate <= clock().time();
}

void shootTurret::CheckFire() {
  if (CanFire()) Disparar();
}

void shootTurret::Tick() {
  const float dt = clock().deltaTime();
  // Heat runs before the owner check below, so a trigger still held when the owner goes is dropped
  // after this frame's heat step.
  Heat(dt);
  if (!bloqueado) SwayTurret(dt);
  if (!HasOwner()) disparando = false;
}

void shootTurret::Heat(float dt) {
  if (disparando && !ishot && !bloqueado) {
    CheckFire();
    // Heat grows with the time the trigger is held, not with the shots: at 2 a second, 0 reaches
    // 100 after 50 seconds.
    hot += speedHot * dt;
  } else {
    if (startShoot) Jam();
    hot -= speedCold * dt;
  }
  // Two thresholds keep the gun from flickering between states: it locks at 100 and frees itself
  // at AmountHot. With the defaults, cooling from 100 to 50 at 1 a second takes 50 seconds. The
  // startShoot set here makes the next frame play the jam sound, even if nobody presses again.
  if (hot >= kOverheat) {
    if (smoke) smoke->Play();
    ishot = true;
    startShoot = true;
  }
  if (hot <= AmountHot) {
    if (smoke) smoke->Stop();
    ishot = false;
  }
  // Clamped after the tests; the ceiling lies above kOverheat, so the threshold can be reached.
  hot = std::clamp(hot, 0.0f, kMaxHeat);
}

// The jam: one jam sound, replacing the previous one.
void shootTurret::Jam() {
  // Cleared before the early return, so a scene without a sound manager does not come back here on
  // each frame.
  startShoot = false;
  if (soundFailTurret) context().world().Destroy(&soundFailTurret->object());
  SoundManager* sounds = Sounds();
  if (!sounds) return;
  soundFailTurret = engine::Ref<engine::Transform>(sounds->PlayClipAtPointOut(
      transform().position(), volumenFire, 4, 8, {}, kSoundEffect, {}, 1, true));
}

SoundManager* shootTurret::Sounds() const {
  ManageGame* game = Game();
  return game ? game->sm.get() : nullptr;
}

// ---- a shot ----

void shootTurret::Disparar() {
  ++disparos;
  engine::World& world = context().world();
  if (muzzleFlash && boquilla) {
    // The muzzle is the flash's parent, so the flash moves with the gun. At a fireRate of 0.1
    // about three flashes overlap.
    engine::Object* flash = world.Instantiate(*muzzleFlash, boquilla->position(),
                                              boquilla->rotation(), &boquilla->object());
    if (flash) world.Destroy(flash, kFlashSeconds);
  }
  if (SoundManager* sounds = Sounds()) {
    sounds->PlayClipAtPoint(transform().position(), volumenFire, 5, 10, fireSound, kSoundEffect, {},
                            1);
  }
  // Noted before the muzzle check: a gun without a muzzle casts no ray, yet its sound still keeps
  // to fireRate.
  lastTimeShoot = clock().time();
  if (!boquilla) return;
  const engine::Ray ray{boquilla->position(), boquilla->forward()};
  // Trigger volumes are ignored, so a shot passes through zones and stops at solid colliders.
  const auto hit = engine::PhysicsWorld::Of(context()).Raycast(ray, fireRange, HitBulletLayer,
                                                               engine::QueryTriggers::Ignore);
  if (!hit) return;
  Mark(*hit);
  // The others' copies show the shot; the user's alone tells the monster.
  if (isClone) return;
  if (auto* target = hit->collider->GetComponent<DamageEnemy>()) target->CatchDamage(Damage());
}

const BulletHole* shootTurret::HoleFor(const std::string& tag) const {
  // The first entry that lists the tag wins. The result points into bulletHole and holds only
  // while that list is unchanged.
  for (const BulletHole& b : bulletHole) {
    if (std::find(b.tag.begin(), b.tag.end(), tag) != b.tag.end()) return &b;
  }
  return nullptr;
}

void shootTurret::Mark(const engine::RaycastHit& hit) {
  const BulletHole* kind = HoleFor(hit.tag());
  // A tag without an entry, or an entry without a mark object, gives neither mark nor impact
  // sound.
  if (!kind || !kind->hole) return;
  engine::World& world = context().world();
  const engine::Vec3 at = hit.point + hit.normal * kHoleLift;
  engine::Object* mark = world.Instantiate(*kind->hole, at, engine::LookRotation(hit.normal));
  if (!mark) return;
  if (SoundManager* sounds = Sounds()) {
    sounds->PlayClipAtPoint(at, kind->volumen, 0, 13, kind->impactSound, kSoundEffect, {}, 1);
  }
  world.Destroy(mark, kHoleSeconds);
}

float shootTurret::Damage() const {
  const float fill = increaseDamage ? increaseDamage->fillAmount() : 0;
  // The image's fill is the bonus: WeaponDamage 10 at a fill of 0.5 deals 15, and a full image
  // doubles it.
  return WeaponDamage * (1 + fill);
}

// ---- sway ----

void shootTurret::SwayTurret(float dt) {
  if (!objToSway) return;
  inputAxis = camTurret ? engine::Vec2(camTurret->x, camTurret->y) : engine::Vec2(0, 0);
  // Longer input is cut to length 1, so (3, 4) becomes (0.6, 0.8) and neither tilt exceeds
  // kSwayDegrees; shorter input keeps its size.
  if (glm::length(inputAxis) > 1) inputAxis = glm::normalize(inputAxis);
  const engine::Quat angleAjustmentX = engine::AngleAxis(inputAxis.x * kSwayDegrees, engine::kUp);
  const engine::Quat angleAjustmentY =
      engine::AngleAxis(-inputAxis.y * kSwayDegrees, engine::kRight);
  const engine::Quat targetRotation = originalRotation * angleAjustmentX * angleAjustmentY;
  // Covers a share of the remaining turn: at 60 frames a second dt * 9 is 0.15. Without the clamp,
  // a frame longer than 1/9 s would ask for more than the whole turn.
  objToSway->SetLocalRotation(engine::Slerp(objToSway->localRotation(), targetRotation,
                                            std::clamp(dt * kSwaySpeed, 0.0f, 1.0f)));
}

void shootTurret::Describe(engine::TypeBuilder<shootTurret>& t) {
  // Settings and references are registered here; running state such as the heat, the trigger and
  // the lock is not.
  t.Field("WeaponDamage", &shootTurret::WeaponDamage)
      .Field("increaseDamage", &shootTurret::increaseDamage)
      .Field("manageTurret", &shootTurret::manageTurret)
      .Field("pv", &shootTurret::pv)
      .Field("typeShoot", &shootTurret::typeShoot)
      .Field("fireRate", &shootTurret::fireRate)
      .Field("fireRange", &shootTurret::fireRange)
      .Field("camTurret", &shootTurret::camTurret)
      .Field("speedHot", &shootTurret::speedHot)
      .Field("speedCold", &shootTurret::speedCold)
      .Field("AmountHot", &shootTurret::AmountHot)
      .Field("boquilla", &shootTurret::boquilla)
      .Field("smoke", &shootTurret::smoke)
      .Field("muzzleFlash", &shootTurret::muzzleFlash)
      .Field("HitBulletLayer", &shootTurret::HitBulletLayer)
      .Field("bulletHole", &shootTurret::bulletHole)
      .Field("fireSound", &shootTurret::fireSound)
      .Field("volumenFire", &shootTurret::volumenFire)
      .Field("objToSway", &shootTurret::objToSway);
  t.Method("CatchShoot", &shootTurret::CatchShoot).Method("CheckFire", &shootTurret::CheckFire);
}

}  // namespace cumbre
