#include "world/elevator.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/Protocol.h"
#include "engine/physics/Rigidbody.h"
#include "frame/Eventos.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/PlayerReplication.h"
#include "frame/SaveLoad.h"

namespace cumbre {

namespace {

constexpr const char* kCheckPlayer = "CheckPlayer";

void Run(const engine::Ref<Eventos>& sequence) {
  if (sequence) sequence->Accion();
}

PlayerReplication* ReplicationOf(const std::string& name) {
  const ManageGame* game = Game();
  engine::Transform* character = game ? game->GetPlayerByName(name) : nullptr;
  return character ? character->object().GetComponent<PlayerReplication>() : nullptr;
}

}  // namespace

void elevator::OnStart() {
  rb_ = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
  if (trigger) scaleTrigger_ = trigger->localScale();
}

// ---- travel ----

void elevator::PhysicsTick() {
  if (!origin || !target) return;
  const bool done = goToTarget_ ? actualTime_ >= 1 : actualTime_ <= 0;
  if (done) {
    actualTime_ = goToTarget_ ? 1.0f : 0.0f;
    return;
  }
  const float k = std::clamp(curva.Evaluate(actualTime_), 0.0f, 1.0f);
  const float step = clock().fixedDeltaTime();
  actualTime_ += goToTarget_ ? TimeMoveTarget * step : -TimeReset * step;
  const engine::Vec3 at = origin->position() + (target->position() - origin->position()) * k;
  if (rb_) {
    rb_->MovePosition(at);
  } else {
    transform().SetPosition(at);
  }
  actualTime_ = std::clamp(actualTime_, 0.0f, 1.0f);
}

void elevator::Tick() {
  const bool arrived = goToTarget_ ? actualTime_ >= 1 : actualTime_ <= 0;
  if (isMoving_ && arrived) {
    isMoving_ = false;
    Record(goToTarget_ ? "elevator at target" : "elevator at origin");
    Run(EndMove);
  }
  ManageGame* game = Game();
  if (!game || !game->jugador || !clonePlayer) return;
  if (std::find(Players.begin(), Players.end(), game->playerName) == Players.end()) return;
  clonePlayer->SetPosition(game->jugador->transform().position());
  game->localPosForClone = clonePlayer->localPosition();
}

void elevator::StartTrip(bool toTarget) {
  Run(startMove);
  isMoving_ = true;
  goToTarget_ = toTarget;
  Record(toTarget ? "elevator to target" : "elevator to origin");
}

// ---- the trigger ----

void elevator::ModifierScaleX(float a) {
  if (!trigger) return;
  engine::Vec3 s = trigger->localScale();
  trigger->SetLocalScale({a, s.y, s.z});
}

void elevator::ModifierScaleZ(float a) {
  if (!trigger) return;
  engine::Vec3 s = trigger->localScale();
  trigger->SetLocalScale({s.x, s.y, a});
}

void elevator::ResetScaleTrigger() {
  if (trigger) trigger->SetLocalScale(scaleTrigger_);
}

void elevator::EnterTrigger(engine::Transform& other) {
  SetPassenger(other.object());
}

void elevator::ExitTrigger(engine::Transform& other) {
  RemovePassenger(other.object());
}

bool elevator::Counts(const engine::Object& passenger) const {
  return std::find(PassengerTags.begin(), PassengerTags.end(), passenger.tag()) !=
         PassengerTags.end();
}

// The platform's events follow every passenger; the reports to the room follow the local
// character's own colliders alone.
void elevator::SetPassenger(engine::Object& passenger) {
  if (!Counts(passenger)) return;
  engine::log::Debug("add {}", passenger.tag());
  if (++amountParent == 1) EnterOwner.Invoke();
  if (!passenger.CompareTag(kLocalTag) || ++localColliders_ != 1) return;
  ManageEvent::Emit(&ManageEvent::IsOnElevator, "IsOnElevator", true);
  UpdateCountPlayer(1);
}

void elevator::RemovePassenger(engine::Object& passenger) {
  if (!Counts(passenger)) return;
  engine::log::Debug("remove {}", passenger.tag());
  // An exit never counted in (the count is at 0 already) fires nothing.
  const bool wasOccupied = amountParent > 0;
  amountParent = std::clamp(amountParent - 1, 0, kMaxPassengers);
  if (wasOccupied && amountParent == 0) ExitOwner.Invoke();
  if (!passenger.CompareTag(kLocalTag) || localColliders_ == 0 || --localColliders_ != 0) return;
  ManageEvent::Emit(&ManageEvent::IsOnElevator, "IsOnElevator", false);
  UpdateCountPlayer(-1);
}

// ---- riders ----

bool elevator::Online() const {
  return !forceLocal && SaveLoad::multijugador.get();
}

void elevator::UpdateCountPlayer(int amount) {
  ManageGame* game = Game();
  if (!game) return;
  if (!Online() || !game->dataMultiplayerMine) return IntValue(amount, game->playerName);
  game->dataMultiplayerMine->SetIntValue(idPool, idView, amount,
                                         engine::net::RpcTarget::AllViaServer);
}

void elevator::IntValue(int amount, const std::string& namePlayer) {
  if (amount < -1 || amount > 1) {
    dropped_.Drop(object().name(), "IntValueRpc", namePlayer,
                  fmt::format("with {} riders instead of -1, 0 or 1", amount));
    return;
  }
  const ManageGame* game = Game();
  const bool own = game && namePlayer == game->playerName;
  if (amount != 0 && Online() && !own) AttachRider(namePlayer, amount);
  if (amount != 0) UpdatePlayers(amount, namePlayer);
  if (amount != 0 && Online() && own && game->dataMultiplayerMine) {
    game->dataMultiplayerMine->SetStreamLocalPos(amount > 0);
  }
  if (Players.empty()) RestartRoutine(kCheckPlayer, CheckPlayer(kEmptySeconds));
}

// Another player's copy rides along as a child of the platform; a missing one is skipped.
void elevator::AttachRider(const std::string& name, int amount) {
  PlayerReplication* rider = ReplicationOf(name);
  if (!rider) return;
  rider->transform().SetParent(amount > 0 ? &transform() : nullptr);
  rider->SetTransmitirLocalPos(false);
  rider->SetStreamLocalPos(amount > 0);
  StartRoutine("RestaurarTransmision", RestaurarTransmision(name, kRestoreSeconds));
}

void elevator::UpdatePlayers(int amount, const std::string& name) {
  auto it = std::find(Players.begin(), Players.end(), name);
  if (amount < 0 && it != Players.end()) Players.erase(it);
  if (amount > 0 && it == Players.end()) Players.push_back(name);
  Record(amount > 0 ? "rider on" : "rider off", name);
}

engine::Routine elevator::RestaurarTransmision(std::string name, float seconds) {
  co_await engine::WaitSeconds{seconds};
  if (PlayerReplication* rider = ReplicationOf(name)) rider->SetTransmitirLocalPos(true);
}

engine::Routine elevator::CheckPlayer(float seconds) {
  co_await engine::WaitSeconds{seconds};
  if (Players.empty()) NoPlayersInElevator.Invoke();
}

void elevator::PlayerLeft(const std::string& playerName) {
  if (!forceLocal) IntValue(-1, playerName);
}

void elevator::Record(const char* what, const std::string& player) const {
  nlohmann::json fields{{"what", what}, {"object", object().name()}};
  if (!player.empty()) fields["player"] = player;
  context().journal().Record("elevator", std::move(fields));
}

void elevator::Describe(engine::TypeBuilder<elevator>& t) {
  DescribeBase(t);
  t.Field("forceLocal", &elevator::forceLocal)
      .Field("curva", &elevator::curva)
      .Field("origin", &elevator::origin)
      .Field("target", &elevator::target)
      .Field("clonePlayer", &elevator::clonePlayer)
      .Field("TimeMoveTarget", &elevator::TimeMoveTarget)
      .Field("TimeReset", &elevator::TimeReset)
      .Field("PassengerTags", &elevator::PassengerTags)
      .Field("Players", &elevator::Players)
      .Field("amountParent", &elevator::amountParent)
      .Field("ExitOwner", &elevator::ExitOwner)
      .Field("EnterOwner", &elevator::EnterOwner)
      .Field("NoPlayersInElevator", &elevator::NoPlayersInElevator)
      .Field("startMove", &elevator::startMove)
      .Field("EndMove", &elevator::EndMove)
      .Field("trigger", &elevator::trigger);
  t.Method("StartElevator", &elevator::StartElevator)
      .Method("ResetElevator", &elevator::ResetElevator)
      .Method("ModifierScaleX", &elevator::ModifierScaleX)
      .Method("ModifierScaleZ", &elevator::ModifierScaleZ)
      .Method("ResetScaleTrigger", &elevator::ResetScaleTrigger);
}

}  // namespace cumbre
