#pragma once
// The turret's machine gun. While its trigger is held it fires at a fixed rate and heats up;
// at 100 it overheats (smoke, a jam sound) and fires no more until it has cooled to AmountHot.
// Each shot is a ray from the muzzle: a mark and an impact sound on what it hits, chosen by the
// hit collider's tag, and damage to a collider that carries DamageEnemy.
//
// Every client runs its own copy. The user's client holds the trigger from the fire button and
// tells the others ("ShootRpc", accepted only from the turret's user); their copies (clones)
// show the flash, the sound and the marks, but only the user's own copy reports hits to the
// monster, so a hit counts once however many clients see it.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/SoundManager.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/net/CallDrops.h"

namespace engine {
class Image;
class Object;
class ParticleSystem;
class Transform;
struct RaycastHit;
namespace net {
class NetworkView;
struct RpcCall;
}  // namespace net
}  // namespace engine

namespace cumbre {

class ManageTurret;
class camTurret;

enum class TypeShoot { Manual = 0, Automatic = 1 };

// A bullet mark for the hit tags it lists.
struct BulletHole {
  std::string nameHole;
  engine::Ref<engine::Object> hole;
  std::vector<std::string> tag;
  SoundManager::Clips impactSound;
  float volumen = 1;

  static void Describe(engine::StructBuilder<BulletHole>& s);
};

class shootTurret : public engine::Component {
 public:
  static constexpr const char* kShootRpc = "ShootRpc";
  static constexpr float kOverheat = 100;
  static constexpr float kMaxHeat = 101;
  static constexpr float kFlashSeconds = 0.3f;
  static constexpr float kHoleSeconds = 1.6f;
  static constexpr float kSwayDegrees = 4;
  static constexpr float kSwaySpeed = 9;

  float WeaponDamage = 1;
  engine::Ref<engine::Image> increaseDamage;
  engine::Ref<ManageTurret> manageTurret;
  engine::Ref<engine::net::NetworkView> pv;
  TypeShoot typeShoot = TypeShoot::Automatic;
  float fireRate = 0.1f;
  float fireRange = 100;
  // Not in use: starts locked until someone sits at the turret.
  bool bloqueado = true;
  bool isClone = false;
  engine::Ref<cumbre::camTurret> camTurret;
  float hot = 0;
  float speedHot = 2;
  float speedCold = 1;
  float AmountHot = 50;
  engine::Ref<engine::Transform> boquilla;
  engine::Ref<engine::ParticleSystem> smoke;
  engine::Ref<engine::Object> muzzleFlash;
  engine::LayerMask HitBulletLayer = engine::LayerMask::All();
  std::vector<BulletHole> bulletHole;
  SoundManager::Clips fireSound;
  float volumenFire = 1;
  engine::Ref<engine::Transform> objToSway;
  engine::Quat originalRotation{1, 0, 0, 0};
  engine::Vec2 inputAxis{0, 0};
  engine::Ref<engine::Transform> soundFailTurret;
  bool ishot = false;
  bool disparando = false;
  bool startShoot = false;
  float lastTimeShoot = 0;
  // Shots fired by this copy (each one is a flash, a sound and a ray).
  int disparos = 0;

  // The fire button (the hub's ShootTurret) while in use.
  void CatchShoot(bool disparando);
  // Fires once if the gun may fire now.
  void CheckFire();

  void OnStart() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<shootTurret>& t);

 private:
  bool CanFire() const;
  bool HasOwner() const;
  void Disparar();
  void Heat(float dt);
  void Jam();
  void Mark(const engine::RaycastHit& hit);
  const BulletHole* HoleFor(const std::string& tag) const;
  float Damage() const;
  void SwayTurret(float dt);
  void OnShootRpc(const engine::net::RpcCall& call);
  void Drop(const engine::net::RpcCall& call, std::string_view why);
  SoundManager* Sounds() const;

  engine::net::CallDrops drops_;
};

}  // namespace cumbre

namespace engine {
template <class E>
struct EnumNames;
}  // namespace engine

template <>
struct engine::EnumNames<cumbre::TypeShoot> {
  static constexpr std::array<std::pair<std::string_view, cumbre::TypeShoot>, 2> values{
      {{"Manual", cumbre::TypeShoot::Manual}, {"Automatic", cumbre::TypeShoot::Automatic}}};
};
