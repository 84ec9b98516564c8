#pragma once
// The scene's global event hub: one typed bound event per game-wide happening. Components raise
// them through Emit and listen from their activation to their deactivation. The room service's
// callbacks reach the game through the game manager, which forwards them here.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"
#include "engine/net/RoomTypes.h"
#include "frame/ShakeParametros.h"

namespace cumbre {

// The hub's event types. Each is its own type so scenes and listeners name what they expect.
class OnlyEvent : public engine::Event<> {
 public:
  using BoundEvent = engine::Event<>;
};
class OnlyBool : public engine::Event<bool> {
 public:
  using BoundEvent = engine::Event<bool>;
};
class OnlyInt : public engine::Event<int> {
 public:
  using BoundEvent = engine::Event<int>;
};
class OnlyFloat : public engine::Event<float> {
 public:
  using BoundEvent = engine::Event<float>;
};
class OnlyString : public engine::Event<const std::string&> {
 public:
  using BoundEvent = engine::Event<const std::string&>;
};
class TwoString : public engine::Event<const std::string&, const std::string&> {
 public:
  using BoundEvent = engine::Event<const std::string&, const std::string&>;
};
class OnlyTransform : public engine::Event<engine::Ref<engine::Transform>> {
 public:
  using BoundEvent = engine::Event<engine::Ref<engine::Transform>>;
};
// The damage first, then a direction.
class Vector3Float : public engine::Event<float, engine::Vec3> {
 public:
  using BoundEvent = engine::Event<float, engine::Vec3>;
};
// A shake preset and the id of the shaker that plays it.
class Shake : public engine::Event<Parametros&, int> {
 public:
  using BoundEvent = engine::Event<Parametros&, int>;
};
// The end of a continuous shake: empty, or the fade-out's seconds; then the shaker's id.
class EndShake : public engine::Event<const engine::ValueList&, int> {
 public:
  using BoundEvent = engine::Event<const engine::ValueList&, int>;
};
class PlayerProperties
    : public engine::Event<const engine::net::Player&, const engine::PropertyTable&> {
 public:
  using BoundEvent = engine::Event<const engine::net::Player&, const engine::PropertyTable&>;
};
class PlayerStatus : public engine::Event<const engine::net::Player&> {
 public:
  using BoundEvent = engine::Event<const engine::net::Player&>;
};
class RoomProperties : public engine::Event<const engine::PropertyTable&> {
 public:
  using BoundEvent = engine::Event<const engine::PropertyTable&>;
};

class ManageEvent : public engine::Component {
 public:
  // Before the game manager and everything else, so listeners find the hub in their hooks.
  static constexpr int kExecutionOrder = -200;

  static inline engine::ClientStatic<engine::Ref<ManageEvent>> eventos;

  OnlyTransform CancelPointer;
  OnlyEvent StartGame;
  OnlyEvent FinishGame;
  OnlyEvent AttackTrain;
  OnlyEvent LeaveTurret;
  OnlyEvent DropObj;
  OnlyEvent PlayerIsDead;
  OnlyEvent UpdateSetting;
  OnlyEvent UpdateLanguage;
  OnlyString chatTexto;
  TwoString MisionComplete;
  TwoString MisionIncomplete;
  Shake shake;
  EndShake endShake;
  OnlyInt PlayerCounter;
  PlayerProperties UpdatePlayerProperties;
  PlayerStatus PlayerEnterRoom;
  PlayerStatus PlayerLeftRoom;
  PlayerStatus SwitchMasterClient;
  OnlyBool IsOnElevator;
  OnlyBool BlindEnemy;
  OnlyBool ShootTurret;
  OnlyBool IsOnTrain;
  OnlyFloat SetDamageEnemy;
  // While SetDamageEnemy is raised for a hit on an enemy's collider, the transform that took it,
  // so that only the enemy it belongs to counts the hit; null for a raise that names no collider.
  const engine::Transform* damageSource = nullptr;
  Vector3Float AttackPlayer;
  RoomProperties RoomPropertiesUpdate;

  // The live hub of the current client; null when there is none.
  static ManageEvent* Hub() { return eventos.get().get(); }

  // Raises one of the hub's events on the live hub, recording it in the run's journal:
  //   ManageEvent::Emit(&ManageEvent::PlayerCounter, "PlayerCounter", count);
  // Nothing happens when there is no live hub.
  template <class E, class... A>
  static void Emit(E ManageEvent::*field, std::string_view name, A&&... args) {
    ManageEvent* hub = Hub();
    if (!hub) return;
    hub->Record(name);
    (hub->*field).Invoke(std::forward<A>(args)...);
  }

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<ManageEvent>& t);

 private:
  void Record(std::string_view name);
};

}  // namespace cumbre

// Scene data wires persistent listeners to the hub's event types as to any bound event.
template <class T>
requires requires {
  typename T::BoundEvent;
} && std::is_base_of_v<typename T::BoundEvent, T>
struct engine::FieldCodec<T> : engine::FieldCodec<typename T::BoundEvent> {
};
