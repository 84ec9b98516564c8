/*
 * Carries one player character's actions across the room. On the owner's client the public methods
 * send calls through the network view; on the other clients the matching handlers check the
 * arguments and replay the action on the copy. The held object travels apart from the calls, as a
 * player property. A routine can also glide the character to a given place, and while it runs, or
 * while the copy is dead, the transmitir flags of control are off so that the stream doesn't pull
 * against it; RestoreStream turns them on again.
 */
#include "multiplayer/DataMultiplayer.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RoomClient.h"
#include "engine/ui/Markup.h"
#include "frame/ControlRising.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/Metodos.h"
#include "frame/Notice.h"
#include "frame/PropertyKeys.h"
#include "frame/RisingPoint.h"
#include "frame/SaveLoad.h"
#include "multiplayer/ControlChat.h"
#include "multiplayer/SmoothSyncMovement.h"
#include "player/controlador.h"
#include "player/handleIk.h"
#include "player/myObject.h"
#include "world/ManageObjects.h"
#include "world/PickupObj.h"

namespace cumbre {

namespace {

using engine::net::RpcCall;
using engine::net::RpcTarget;

// The glide is started and stopped under this name, so a new glide replaces the running one.
constexpr const char* kRoutine = "SetPosRot";
constexpr const char* kAterrizar = "aterrizar";
constexpr const char* kOnGround = "onGround";
constexpr const char* kAgachado = "agachado";
constexpr const char* kRisingPack = "rising";
// The value of the kAccion animator parameter for a dead character; OnRisin sets it back to 0.
constexpr int kDeadAction = 2;
constexpr float kGlideSpeed = 0.6f;
constexpr float kGlideTurnSpeed = 0.3f;
// A glide closer to its target than this has arrived.
constexpr float kArrived = 0.1f;
const engine::Vec3 kYawOnly{0, 1, 0};

// The integers of a list of exactly `n` integers.
std::optional<std::vector<int>> Ints(const engine::Value& v, size_t n) {
  if (!v.Is<engine::ValueList>() || v.AsList().size() != n) return std::nullopt;
  std::vector<int> out;
  for (const engine::Value& e : v.AsList()) {
    if (!e.Is<int32_t>()) return std::nullopt;
    out.push_back(e.AsInt());
  }
  return out;
}

engine::Vec3 Horizontal(engine::Vec3 v) {
  return {v.x, 0, v.z};
}

}  // namespace

// Reads three flag characters, a number up to the comma and an animator parameter name after it.
// "1012,accion" gives turn true, useRotation false, useVectorY true, statusAnim 2 and nameAnim
// "accion". Missing flags read as false, and without a comma the name stays empty.
DataMultiplayer::Parametros DataMultiplayer::Decode(std::string_view parametros) {
  auto flag = [&](size_t i) { return i < parametros.size() && parametros[i] != '0'; };
  Parametros p;
  p.turn = flag(0);
  p.useRotation = flag(1);
  p.useVectorY = flag(2);
  const size_t comma = parametros.find(',');
  const std::string_view number =
      parametros.size() > 3
          ? parametros.substr(3,
                              comma == std::string_view::npos ? std::string_view::npos : comma - 3)
          : std::string_view();
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), p.statusAnim);
  // The whole number part must parse: "2x", an empty part or a value past the int range all give
  // 0.
  if (error != std::errc() || end != number.data() + number.size()) p.statusAnim = 0;
  if (comma != std::string_view::npos) p.nameAnim = std::string(parametros.substr(comma + 1));
  return p;
}

// ---- lifecycle ----

void DataMultiplayer::OnCreate() {
  pv = engine::Ref<engine::net::NetworkView>(GetComponent<engine::net::NetworkView>());
  control = engine::Ref<controlador>(GetComponent<controlador>());
  anim = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
  // Without a network view no handler is registered, which is why the handlers can use pv
  // unchecked.
  if (!pv) return;
  // A player character takes calls from its owner alone.
  pv->SetOwnerOnly(true);
  ListenTo(kGroundRpc, &DataMultiplayer::OnGround);
  ListenTo(kCrouchRpc, &DataMultiplayer::OnCrouch);
  ListenTo(kChatRpc, &DataMultiplayer::OnChat);
  ListenTo(kDeadRpc, &DataMultiplayer::OnDead);
  ListenTo(kRisinRpc, &DataMultiplayer::OnRisin);
  ListenTo(kStopAjustarPosRot, &DataMultiplayer::OnStopAjustarPosRot);
  ListenTo(kPickupRpc, &DataMultiplayer::OnPickup);
  ListenTo(kPickUpDataRpc, &DataMultiplayer::OnPickUpData);
  ListenTo(kPosicionarRpc, &DataMultiplayer::OnPosicionar);
  ListenTo(kLeaveObjectRpc, &DataMultiplayer::OnLeaveObject);
  ListenTo(kIntValueRpc, &DataMultiplayer::OnIntValue);
}

void DataMultiplayer::ListenTo(const char* method,
                               void (DataMultiplayer::*handler)(const RpcCall&)) {
  // Adapts a member function to the callback the view expects. The callback holds this component's
  // address, so OnDestroy has to remove it.
  pv->OnRpc(
      method, [this, handler](const RpcCall& call) { (this->*handler)(call); }, this);
}

void DataMultiplayer::OnDestroy() {
  if (!pv) return;
  // Must name the same calls as OnCreate: one left out would keep a callback into a destroyed
  // component.
  for (const char* method :
       {kGroundRpc, kCrouchRpc, kChatRpc, kDeadRpc, kRisinRpc, kStopAjustarPosRot, kPickupRpc,
        kPickUpDataRpc, kPosicionarRpc, kLeaveObjectRpc, kIntValueRpc}) {
    pv->RemoveRpc(method);
  }
}

void DataMultiplayer::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->UpdatePlayerProperties.AddListener(this, &DataMultiplayer::OnPlayerProperties);
  }
}

void DataMultiplayer::OnDeactivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub->UpdatePlayerProperties.RemoveListener(this, &DataMultiplayer::OnPlayerProperties);
  }
}

bool DataMultiplayer::Online() const {
  return SaveLoad::multijugador.get();
}

// True only on the owner's client in a multiplayer game. Offline, or without a view, both this and
// IsRemoteCopy are false, so the one is not simply the opposite of the other.
bool DataMultiplayer::Sends() const {
  return Online() && pv && pv->isMine();
}

bool DataMultiplayer::IsRemoteCopy() const {
  return Online() && pv && !pv->isMine();
}

// ---- sending ----

template <class... A>
void DataMultiplayer::Send(const char* method, RpcTarget to, A&&... args) {
  // Anywhere but on the owner's client this does nothing, so game code can call the sending
  // methods without asking who owns the character.
  if (Sends()) pv->Rpc(method, to, std::forward<A>(args)...);
}

void DataMultiplayer::SetOnGround(bool b) {
  Send(kGroundRpc, RpcTarget::Others, b);
}

void DataMultiplayer::SetCrouch(bool crouch) {
  Send(kCrouchRpc, RpcTarget::Others, crouch);
}

// With two or more players the line goes through the server to everyone, and the sender's own chat
// shows it when it returns to OnChat. Alone, or without a game manager, it is shown directly and
// no call is made.
void DataMultiplayer::Chat(const std::string& msm) {
  const ManageGame* game = Game();
  if (game && game->CantidadDeJugadores() >= 2) {
    Send(kChatRpc, RpcTarget::AllViaServer, msm);
    return;
  }
  const engine::net::Player* me = Sends() ? pv->ownerPlayer() : nullptr;
  // The name is the owner's nickname when this client sends in a room, otherwise the game
  // manager's player name, or an empty one without a manager.
  ShowChat(me ? me->nickname : (game ? game->playerName : std::string()), msm);
}

void DataMultiplayer::Dead() {
  Send(kDeadRpc, RpcTarget::Others);
}

void DataMultiplayer::Rising() {
  Send(kRisinRpc, RpcTarget::Others);
}

void DataMultiplayer::StopAjustarSeguir() {
  Send(kStopAjustarPosRot, RpcTarget::Others);
}

// Both ids travel in one list, so OnPickup expects a single argument; a change to the packing here
// has to be made there too.
void DataMultiplayer::PickUp(int idPool, int idView, RpcTarget to) {
  Send(kPickupRpc, to, engine::ValueList{idPool, idView});
}

void DataMultiplayer::PickUpWithData(int idPool, int idView, RpcTarget to,
                                     const engine::ValueList& datos) {
  Send(kPickUpDataRpc, to, engine::ValueList{idPool, idView}, datos);
}

void DataMultiplayer::Posicionar(int idPool, int idView, RpcTarget to, int valueAnim) {
  Send(kPosicionarRpc, to, engine::ValueList{idPool, idView, valueAnim});
}

void DataMultiplayer::LeaveObj(int idPool, int idView, bool wasUsed, RpcTarget to) {
  // The third element is a bool, so OnLeaveObject checks the list itself instead of using Ints,
  // which accepts integers only.
  Send(kLeaveObjectRpc, to, engine::ValueList{idPool, idView, wasUsed});
}

void DataMultiplayer::SetIntValue(int idPool, int idView, int amount, RpcTarget to) {
  Send(kIntValueRpc, to, engine::ValueList{idPool, idView, amount});
}

// Publishes the index as a room property of the local player instead of a call; OnPlayerProperties
// on the other clients shows it in the copy's hands.
void DataMultiplayer::ObjOnHand(int index) {
  if (!Sends()) return;
  auto* room = context().Find<engine::net::RoomClient>();
  if (!room) return;
  _myCustomProperties[std::string(keys::kWeapon)] = engine::Value(index);
  room->SetLocalPlayerProperties(_myCustomProperties);
}

void DataMultiplayer::SetStreamLocalPos(bool on) {
  if (auto* stream = GetComponent<SmoothSyncMovement>()) stream->localPos = on;
}

void DataMultiplayer::SetTransmitirLocalPos(bool on) {
  if (control) control->transmitirLocalPos = on;
}

// ---- receiving ----

void DataMultiplayer::Drop(const RpcCall& call, std::string_view why) {
  // The reason is part of what First is asked, so different faults in the same call are told
  // apart. Each reason is worded to continue the log sentence, as in "without a bool".
  if (!drops_.First(call.sender.actor, call.method, why)) return;
  engine::log::Warn("'{}': \"{}\" from actor {} ('{}') {}; dropped", object().name(), call.method,
                    call.sender.actor, engine::LogText(call.sender.nickname), why);
}

// The handlers run this before they read an argument, so a call of the wrong length is logged and
// left before any indexing.
bool DataMultiplayer::Arity(const RpcCall& call, size_t arity) {
  if (call.args.size() == arity) return true;
  Drop(call, fmt::format("with {} argument(s) instead of {}", call.args.size(), arity));
  return false;
}

// Null when there is no game manager or object manager; the handlers then leave without logging.
PickupObj* DataMultiplayer::Find(int idPool, int idView) const {
  const ManageGame* game = Game();
  return game && game->mobj ? game->mobj->GetObject(idPool, idView) : nullptr;
}

void DataMultiplayer::OnGround(const RpcCall& call) {
  if (!Arity(call, 1)) return;
  if (!call.Arg(0).Is<bool>()) return Drop(call, "without a bool");
  const bool onGround = call.Arg(0).AsBool();
  const float height = transform().position().y;
  if (anim) {
    // Cleared on every ground call, so the landing value chosen below replaces 0 and not the one
    // of the previous landing.
    anim->SetInt(kAterrizar, 0);
    anim->SetBool(kOnGround, onGround);
  }
  if (!onGround) {
    // The height where the copy left the ground, kept for the comparison when it lands.
    fallStart = height;
    return;
  }
  const float distance = control ? control->distanciaAterrizar : 0;
  // Chooses the landing by how far the copy fell. With a start height of 10 and a distance of 3,
  // landing at 8 is above 7 and gives 2; landing at 5 gives 1.
  if (anim) anim->SetInt(kAterrizar, height > fallStart - distance ? 2 : 1);
}

void DataMultiplayer::OnCrouch(const RpcCall& call) {
  if (!Arity(call, 1)) return;
  if (!call.Arg(0).Is<bool>()) return Drop(call, "without a bool");
  if (control && control->anim) control->anim->SetBool(kAgachado, call.Arg(0).AsBool());
}

void DataMultiplayer::OnChat(const RpcCall& call) {
  if (!Arity(call, 1)) return;
  if (!call.Arg(0).Is<std::string>()) return Drop(call, "without a text");
  // Counts characters, not bytes: 200 accented letters of two bytes each pass, 201 plain ones
  // don't.
  if (CharacterCount(call.Arg(0).AsString()) > kMaxChatCharacters) {
    return Drop(call, fmt::format("with a line over {} characters", kMaxChatCharacters));
  }
  ShowChat(call.sender.nickname, call.Arg(0).AsString());
}

// The sender's name and text are shown as typed, never as markup.
void DataMultiplayer::ShowChat(const std::string& nickname, const std::string& msm) const {
  // Only the message is escaped here; the name goes through NameTag, and the result is the
  // finished markup line that the chat displays.
  const std::string line = NameTag(nickname) + ": " + engine::EscapeMarkup(msm);
  ManageEvent::Emit(&ManageEvent::chatTexto, "chatTexto", line);
}

void DataMultiplayer::OnDead(const RpcCall& call) {
  if (!Arity(call, 0) || !control) return;
  if (control->anim) control->anim->SetInt(controlador::kAccion, kDeadAction);
  // Keeps the stream from moving the body. OnRisin turns both flags on again, as does the end of a
  // glide.
  control->transmitirRot = false;
  control->transmitirPos = false;
  ReleaseHands();
  context().journal().Record("player", {{"what", "dead seen"}, {"object", object().name()}});
}

void DataMultiplayer::OnRisin(const RpcCall& call) {
  if (!Arity(call, 0) || !control) return;
  const ManageGame* game = Game();
  const RisingPoint* point =
      game && game->cr ? game->cr->GetPointByOwner(kRisingPack, call.sender.nickname) : nullptr;
  ReleaseHands();
  if (control->anim) control->anim->SetInt(controlador::kAccion, 0);
  if (point) {
    // A point may name a separate transform to stand on; without one its own is used. Only the yaw
    // is copied, so the character stays upright.
    const engine::Transform& at = point->point ? *point->point : point->transform();
    transform().SetPosition(at.position());
    transform().SetEulerAngles({0, at.eulerAngles().y, 0});
  } else {
    engine::log::Warn("'{}': no \"{}\" point for '{}'; the copy revives where it is",
                      object().name(), kRisingPack, engine::LogText(call.sender.nickname));
  }
  // Comes after the move, so the copy already stands at the point when the stream takes over; it
  // also runs when no point was found.
  RestoreStream();
}

void DataMultiplayer::OnStopAjustarPosRot(const RpcCall& call) {
  if (!Arity(call, 0)) return;
  if (control && control->anim) control->anim->SetBool(controlador::kForceToStand, false);
  RestoreStream();
  // A stopped routine never reaches EndGlide, so this handler does the same three things itself:
  // it clears the forced stance, restores the stream and marks the glide as over.
  StopRoutine(kRoutine);
  gliding_ = false;
}

void DataMultiplayer::RestoreStream() const {
  if (!control) return;
  control->transmitirRot = true;
  control->transmitirPos = true;
}

void DataMultiplayer::OnPickup(const RpcCall& call) {
  if (!Arity(call, 1)) return;
  const auto ids = Ints(call.Arg(0), 2);
  if (!ids) return Drop(call, "without {idPool, idView}");
  PickupObj* obj = Find((*ids)[0], (*ids)[1]);
  if (!obj) return;
  // The same call reaches the owner's own client when the chosen target includes it; the object
  // then runs its local version, and the clone version on the other clients.
  if (pv->isMine()) {
    obj->InteractuarRpc(call.sender.nickname);
  } else {
    obj->InteractuarRpcClone(call.sender.nickname);
  }
}

void DataMultiplayer::OnPickUpData(const RpcCall& call) {
  if (!Arity(call, 2)) return;
  const auto ids = Ints(call.Arg(0), 2);
  if (!ids) return Drop(call, "without {idPool, idView}");
  if (!call.Arg(1).Is<engine::ValueList>()) return Drop(call, "without a data list");
  PickupObj* obj = Find((*ids)[0], (*ids)[1]);
  if (!obj) return;
  const engine::ValueList& datos = call.Arg(1).AsList();
  if (pv->isMine()) {
    obj->InteractuarRpcWithData(call.sender.nickname, datos);
  } else {
    obj->InteractuarRpcCloneWithData(call.sender.nickname, datos);
  }
}

void DataMultiplayer::OnPosicionar(const RpcCall& call) {
  if (!Arity(call, 1)) return;
  const auto ids = Ints(call.Arg(0), 3);
  if (!ids) return Drop(call, "without {idPool, idView, valueAnim}");
  PickupObj* obj = Find((*ids)[0], (*ids)[1]);
  if (!obj) return;
  // The third integer is the animation value, passed on unchanged to whichever version runs.
  if (pv->isMine()) {
    obj->PosicionarJugadorRpc(call.sender.nickname, (*ids)[2]);
  } else {
    obj->PosicionarJugadorRpcClone(call.sender.nickname, (*ids)[2]);
  }
}

void DataMultiplayer::OnLeaveObject(const RpcCall& call) {
  if (!Arity(call, 1)) return;
  const engine::Value& packed = call.Arg(0);
  // The order matters: the type and the size are tested before the elements are indexed.
  const bool shaped = packed.Is<engine::ValueList>() && packed.AsList().size() == 3 &&
                      packed.AsList()[0].Is<int32_t>() && packed.AsList()[1].Is<int32_t>() &&
                      packed.AsList()[2].Is<bool>();
  if (!shaped) return Drop(call, "without {idPool, idView, wasUsed}");
  const engine::ValueList& v = packed.AsList();
  PickupObj* obj = Find(v[0].AsInt(), v[1].AsInt());
  if (!obj) return;
  // Only the player who holds the object may let it go (or mark it used).
  if (obj->owner != call.sender.nickname)
    return Drop(call, "for an object the sender does not hold");
  obj->LeaveRpc(v[2].AsBool());
}

void DataMultiplayer::OnIntValue(const RpcCall& call) {
  if (!Arity(call, 1)) return;
  const auto ids = Ints(call.Arg(0), 3);
  if (!ids) return Drop(call, "without {idPool, idView, amount}");
  if (PickupObj* obj = Find((*ids)[0], (*ids)[1])) {
    obj->IntValue((*ids)[2], call.sender.nickname);
  }
}

// ---- the object in the hands ----

void DataMultiplayer::OnPlayerProperties(const engine::net::Player& player,
                                         const engine::PropertyTable& changed) {
  // The event names the player whose properties changed, so a copy reacts only to its own owner.
  // IsRemoteCopy also makes sure that pv exists before it is used.
  if (!IsRemoteCopy() || player.actor != pv->owner()) return;
  const auto it = changed.find(std::string(keys::kWeapon));
  if (it == changed.end() || !it->second.Is<int32_t>()) return;
  const int index = it->second.AsInt();
  // The same index again changes nothing, so the hands are not set up twice and the journal gets
  // no repeated entry.
  if (index == actualWeapon) return;
  ShowInHands(index);
  actualWeapon = index;
}

// What the copy holds (-1: nothing), shown in its hands and noted in the journal.
void DataMultiplayer::ShowInHands(int index) {
  if (myObject* hands = GetComponent<myObject>()) {
    if (index == myObject::kNothing) {
      hands->ResetAll();
    } else {
      hands->ObjInHand(true, index);
    }
  }
  context().journal().Record(
      "player", {{"what", "weapon seen"}, {"object", object().name()}, {"weapon", index}});
}

void DataMultiplayer::ReleaseHands() {
  if (handleIk* grip = GetComponent<handleIk>()) grip->LeaveIk();
}

// ---- the alignment glide ----

void DataMultiplayer::AjustarSeguir(engine::Vec3 position, engine::Vec2 angles, float fuerzaAnim,
                                    const std::string& parametros) {
  // Limits the glide to copies of other players; AjustarPosRot itself runs on any client, the
  // owner's included.
  if (!IsRemoteCopy()) return;
  AjustarPosRot(position, angles, fuerzaAnim, parametros);
}

void DataMultiplayer::AjustarPosRot(engine::Vec3 position, engine::Vec2 angles, float fuerzaAnim,
                                    const std::string& parametros) {
  // A NaN would spread into the character's position, and the arrival test could never become
  // true, leaving the glide to run until its timeout.
  if (!engine::IsFinite(position) || !std::isfinite(angles.x) || !std::isfinite(angles.y) ||
      !std::isfinite(fuerzaAnim)) {
    engine::log::Warn("'{}': a glide to a position or angle that is not finite; ignored",
                      object().name());
    return;
  }
  const Parametros p = Decode(parametros);
  // The routine reads these fields while it runs and gets only the turn flag as an argument.
  // Nothing suspends between here and StopRoutine, so the old glide never takes a step with the
  // new values.
  useRotation = p.useRotation;
  useVectorY = p.useVectorY;
  statusAnim = p.statusAnim;
  nameAnim = p.nameAnim;
  target = position;
  angle = {angles.x, angles.y, 0};
  fuerzaRoot = fuerzaAnim;
  StopRoutine(kRoutine);
  // The flags go first: a glide that arrives in its first step gives the stream back at once.
  if (control) {
    control->transmitirPos = false;
    // A glide that doesn't turn the character leaves its rotation to the stream.
    control->transmitirRot = !p.turn;
  }
  RestartRoutine(kRoutine, SetPosRot(p.turn));
}

engine::Routine DataMultiplayer::SetPosRot(bool conRot) {
  gliding_ = true;
  float t = 0;
  engine::Vec3 startPos = transform().position();
  // tempPos follows the glide's own path, and startPos holds that path's previous point, not the
  // character's position.
  engine::Vec3 tempPos = startPos;
  engine::Vec3 startAng = transform().eulerAngles();
  engine::Vec3 tempAng = startAng;
  tempAng.y = Metodos::FixAngle(startAng.y, angle.y);
  // Bounds the glide in time, so a target that can't be reached doesn't keep the stream switched
  // off.
  const float tiempoForzar = clock().time() + kGlideTimeout;
  // Prefers the animator of control; a character without control uses the one found on its own
  // object.
  engine::Animator* animator = control ? control->anim.get() : anim.get();
  if (control) {
    control->conRotacion = useRotation;
    control->fuerzaRootPosition = fuerzaRoot;
  }
  if (animator && !nameAnim.empty()) animator->SetInt(nameAnim, statusAnim);
  while (true) {
    if (useVectorY && animator) animator->SetBool(controlador::kForceToStand, true);
    // Without useVectorY the height is ignored: a target 5 units above but 0.05 away on the ground
    // counts as arrived.
    const float d =
        useVectorY ? glm::length(target - tempPos) : glm::length(Horizontal(target - tempPos));
    tempPos = Metodos::MoveXZ(tempPos, target, kGlideSpeed, t, useVectorY);
    // Adds only the step just made, so movement from elsewhere is kept: when the path goes from 1
    // to 1.5 and the character stands at 1.2, it ends at 1.7.
    transform().SetPosition(transform().position() + (tempPos - startPos));
    startPos = tempPos;
    if (conRot) {
      tempAng = Metodos::Rotar(kYawOnly, tempAng, angle, kGlideTurnSpeed, t);
      engine::Vec3 euler = transform().eulerAngles();
      // The turn is added as a difference too, and only to the yaw; the other angles stay as they
      // are.
      euler.y += tempAng.y - startAng.y;
      transform().SetEulerAngles(euler);
      startAng = tempAng;
    }
    // The distance was measured before this frame's step, so the glide takes one more step after
    // coming within reach. The test stands before the wait, so a glide that starts at its target
    // ends without waiting a frame.
    if (d < kArrived || clock().time() > tiempoForzar) break;
    co_await engine::WaitFrame{};
  }
  EndGlide();
}

// Reached when the glide arrives or runs out of time; both endings hand the character back to the
// stream in the same way.
void DataMultiplayer::EndGlide() {
  if (control && control->anim) control->anim->SetBool(controlador::kForceToStand, false);
  RestoreStream();
  gliding_ = false;
}

}  // namespace cumbre
