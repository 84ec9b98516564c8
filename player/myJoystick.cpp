/*
 * Turns one pointer into a stick value from -1 to 1 per axis. A press claims the stick by storing
 * its pointer id in toqueId and sets the centre; drags from that pointer move the knob and publish
 * position; a release, a lock or a lost touch goes through ResetJoy, which frees the stick.
 * toqueId equal to amount means free. Named routines fade the images in and out and pull the knob
 * home, and loaded_, set by LoadData a frame after start, gates the touches.
 */
#include "player/myJoystick.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "frame/ManageGame.h"
#include "frame/pausa.h"
#include "player/controlador.h"

namespace cumbre {

namespace {

constexpr int kBase = 0;
constexpr int kKnob = 1;
constexpr int kArea = 2;

void CollectPieces(engine::Object& object, const std::string& stickName,
                   std::vector<engine::RectTransform*>& out) {
  // An inactive object cuts off its whole subtree. An object named like the stick, the root
  // included, is not collected, but its children still are.
  if (!object.activeInHierarchy()) return;
  auto* rect = object.GetComponent<engine::RectTransform>();
  if (rect && object.name() != stickName) out.push_back(rect);
  for (engine::Object* child : object.children()) CollectPieces(*child, stickName, out);
}

float SmoothStep01(float t) {
  const float s = std::clamp(t, 0.0f, 1.0f);
  return 3 * s * s - 2 * s * s * s;
}

}  // namespace

bool myJoystick::AnyStop() const {
  return stopAdelante || stopDerechaDelante || stopDerecha || stopDerechaAtras || stopAtras ||
         stopIzquierdaAtras || stopIzquierda || stopIzquierdaDelante;
}

bool myJoystick::IsPhone() const {
  return engine::Input::Of(context()).isPhone();
}

bool myJoystick::IsPaused() const {
  const auto game = ManageGame::mg.get();
  if (!game) return false;
  const auto ps = game->ps;
  return ps && ps->GamePaused;
}

void myJoystick::FreeIfNoTouchOnPhone() {
  // With no touch on the screen no finger can be holding the stick, so a hold whose release never
  // arrived is ended. Off the phone the touch count is not consulted.
  if (!IsPhone() || engine::Input::Of(context()).touchCount() > 0) return;
  toqueId = kPhoneFreePointer;
  ResetJoy();
}

bool myJoystick::LocalPoint(const engine::PointerEventData& data, engine::Vec2& point) const {
  const auto area = rect[kArea];
  if (!area) return false;
  return engine::ScreenPointToLocalPointInRectangle(*area, data.position, data.pressEventCamera,
                                                    point);
}

bool myJoystick::PiecesPresent() {
  if (!loaded_) return false;
  if (rect[kBase] && rect[kKnob] && rect[kArea]) return true;
  // A piece destroyed after loading: the stick lets go and takes no more touches.
  engine::log::Error("myJoystick on '{}': a piece of the stick is gone; the stick is off",
                     object().name());
  // Cleared before ResetJoy so that it starts no routines on the missing pieces; it also keeps the
  // error from being logged again on the next touch.
  loaded_ = false;
  ResetJoy();
  return false;
}

void myJoystick::OnPointerDown(const engine::PointerEventData& data) {
  if (toqueId != amount || bloqueado || IsPaused() || !PiecesPresent()) return;
  engine::Vec2 p;
  if (!LocalPoint(data, p)) return;
  toqueId = data.pointerId;
  RestartRoutine("ControlAlpha", ControlAlpha());
  rect[kBase]->SetAnchoredPosition(p);
  rect[kKnob]->SetAnchoredPosition(p);
  // Later drags are measured from this point, so the stick is centred wherever the finger landed.
  centro = rect[kKnob]->anchoredPosition();
  FreeIfNoTouchOnPhone();
}

void myJoystick::OnPointerDrag(const engine::PointerEventData& data) {
  if (bloqueado || IsPaused() || data.pointerId != toqueId || !PiecesPresent()) return;
  engine::Vec2 p;
  if (!LocalPoint(data, p)) return;
  engine::Vec2 d = p - centro;
  const float length2 = glm::dot(d, d);
  // Pulls the knob back to the rim along the same direction: with radio 50, an offset of (60, 80)
  // becomes (30, 40) and position1 (0.6, 0.8).
  if (length2 > radio * radio) d = length2 > 0 ? d * (radio / std::sqrt(length2)) : d;
  rect[kKnob]->SetAnchoredPosition(centro + d);
  // A base of zero width gives no travel: the value stays zero rather than 0/0.
  position1 = radio > 0 ? d / radio : engine::Vec2{0, 0};
  // One stop flag zeroes the whole value, not just its own direction; position1 keeps the real one
  // and the knob still follows.
  position = AnyStop() ? engine::Vec2{0, 0} : position1;
  FreeIfNoTouchOnPhone();
}

void myJoystick::OnPointerUp(const engine::PointerEventData& data) {
  // Neither pause nor lock is checked, so a finger lifted meanwhile still frees the stick.
  if (data.pointerId == toqueId) ResetJoy();
}

namespace {

template <class Handler>
void WithPointerEvent(const engine::Value& value, const char* method, Handler&& handler) {
  const auto data = engine::PointerEventData::FromValue(value);
  if (!data) {
    engine::log::Warn("myJoystick.{}: the argument is not a pointer event", method);
    return;
  }
  handler(*data);
}

}  // namespace

void myJoystick::OnPointerDown(const engine::Value& data) {
  WithPointerEvent(data, "OnPointerDown", [this](const auto& d) { OnPointerDown(d); });
}

void myJoystick::OnPointerDrag(const engine::Value& data) {
  WithPointerEvent(data, "OnPointerDrag", [this](const auto& d) { OnPointerDrag(d); });
}

void myJoystick::OnPointerUp(const engine::Value& data) {
  WithPointerEvent(data, "OnPointerUp", [this](const auto& d) { OnPointerUp(d); });
}

void myJoystick::ResetJoy() {
  // The values are cleared before the early return below, so an inactive or unloaded stick also
  // reads zero; just the animation is skipped.
  position = {0, 0};
  position1 = {0, 0};
  toqueId = amount;
  // A fade-in still waiting for its frame would bring the released stick back.
  StopRoutine("ControlAlpha");
  StopRoutine("Sumar");
  StopRoutine("Restar");
  if (!habilitado || !loaded_) return;
  StartRoutine("Restar", Restar());
  StartRoutine("Volver", Volver());
}

void myJoystick::Lock() {
  // The finger that was down loses the stick; after Unlock it needs a new press to claim it.
  bloqueado = true;
  toqueId = amount;
  position = {0, 0};
  position1 = {0, 0};
  ResetJoy();
}

void myJoystick::Unlock() {
  bloqueado = false;
  FreeIfNoTouchOnPhone();
}

void myJoystick::Corregir() {
  FreeIfNoTouchOnPhone();
}

float myJoystick::BaseAlpha() const {
  const auto base = _image[kBase];
  return base ? base->color.a : 0;
}

void myJoystick::SetImagesColor(engine::Color color) {
  // The fades pass in the base's whole colour, so the knob takes over its tint along with its
  // alpha.
  for (const auto& image : _image) {
    if (image) image->color = color;
  }
}

engine::Routine myJoystick::ControlAlpha() {
  // A release within this frame cancels the routine through ResetJoy, and the stick never lights
  // up.
  co_await engine::WaitFrame{};
  // Volver would otherwise drag the knob away from the finger.
  StopRoutine("Volver");
  StopRoutine("Sumar");
  StopRoutine("Restar");
  StartRoutine("Sumar", Sumar());
}

engine::Routine myJoystick::Sumar() {
  if (!_image[kBase]) co_return;
  engine::Color c = _image[kBase]->color;
  while (c.a < kVisibleAlpha) {
    // velocidadAparecer is alpha per second: 4 with a 0.02 s frame adds 0.08.
    c.a = std::min(kVisibleAlpha, c.a + velocidadAparecer * clock().deltaTime());
    SetImagesColor(c);
    if (!IsPhone() || engine::Input::Of(context()).touchCount() > 0) {
      co_await engine::WaitFrame{};
      continue;
    }
    RestartRoutine("Restar", Restar());
    co_return;
  }
  if (IsPhone() && engine::Input::Of(context()).touchCount() == 0) {
    RestartRoutine("Restar", Restar());
  }
  c.a = kVisibleAlpha;
  SetImagesColor(c);
}

engine::Routine myJoystick::Restar() {
  if (!_image[kBase]) co_return;
  engine::Color c = _image[kBase]->color;
  while (c.a > 0) {
    c.a -= velocidadAparecer * clock().deltaTime();
    // Leaves before a negative alpha is written; the exact 0 set below is also what ends Volver.
    if (c.a <= 0) break;
    SetImagesColor(c);
    co_await engine::WaitFrame{};
  }
  c.a = 0;
  SetImagesColor(c);
}

engine::Routine myJoystick::Volver() {
  float t = 0;
  while (BaseAlpha() > 0 && t < 1) {
    if (const auto knob = rect[kKnob]) {
      const float w = SmoothStep01(t);
      // Blends from where the knob is now, so the pulls add up: an offset of 40 at t 0.5 becomes
      // 20, and then at t 0.6 about 7.
      knob->SetAnchoredPosition(knob->anchoredPosition() * (1 - w) + centro * w);
    }
    // tiempoVolver is a rate, not a duration: 4 finishes in a quarter of a second.
    t += tiempoVolver * clock().deltaTime();
    co_await engine::WaitFrame{};
  }
}

void myJoystick::FlattenPieces() {
  auto* self = GetComponent<engine::RectTransform>();
  std::vector<engine::RectTransform*> pieces;
  // The list is complete before reparenting starts, since moving children would change the lists
  // being walked.
  CollectPieces(object(), object().name(), pieces);
  for (engine::RectTransform* piece : pieces) {
    // Parent, pivot and anchors all influence size and place, so both are noted first and put back
    // last, the position after the size.
    const engine::Vec2 size = piece->size();
    const engine::Vec3 world = piece->transform().position();
    if (self) {
      piece->SetParent(self, true);
    } else {
      piece->transform().SetParent(&transform(), true);
    }
    piece->SetPivot({0.5f, 0.5f});
    piece->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    piece->SetSize(size);
    piece->transform().SetPosition({world.x, world.y, 0});
  }
}

void myJoystick::LoadData() {
  FlattenPieces();
  if (joyStick.size() < 3 || !joyStick[kBase] || !joyStick[kKnob] || !joyStick[kArea]) {
    engine::log::Error("myJoystick on '{}': joyStick needs the base, the knob and the touch area",
                       object().name());
    return;
  }
  _image = {joyStick[kBase]->GetComponent<engine::Image>(),
            joyStick[kKnob]->GetComponent<engine::Image>()};
  for (int i = 0; i < 3; ++i) rect[i] = joyStick[i]->GetComponent<engine::RectTransform>();
  if (!_image[kBase] || !_image[kKnob] || !rect[kBase] || !rect[kKnob] || !rect[kArea]) {
    engine::log::Error(
        "myJoystick on '{}': the base and the knob need an image and every piece a rectangle",
        object().name());
    return;
  }
  for (const auto& image : _image) image->color.a = 0;
  radio = rect[kBase]->size().x / kRadiusDivisor;
  // The id that stands for no pointer; toqueId takes it next so that the first press is accepted.
  amount = IsPhone() ? kPhoneFreePointer : kDesktopFreePointer;
  toqueId = amount;
  loaded_ = true;
  if (const auto game = ManageGame::mg.get(); game && game->jugador) {
    control = game->jugador->GetComponent<controlador>();
  }
}

engine::Routine myJoystick::DelayedLoad() {
  co_await engine::WaitFrame{};
  LoadData();
}

void myJoystick::OnStart() {
  StartRoutine("LoadData", DelayedLoad());
}

void myJoystick::OnActivate() {
  habilitado = true;
}

void myJoystick::OnDeactivate() {
  habilitado = false;
}

void myJoystick::Describe(engine::TypeBuilder<myJoystick>& t) {
  using ValueHandler = void (myJoystick::*)(const engine::Value&);
  // The pointer handlers are overloaded, so the casts pick the versions taking a Value.
  t.Field("stopAdelante", &myJoystick::stopAdelante)
      .Field("stopDerechaDelante", &myJoystick::stopDerechaDelante)
      .Field("stopDerecha", &myJoystick::stopDerecha)
      .Field("stopDerechaAtras", &myJoystick::stopDerechaAtras)
      .Field("stopAtras", &myJoystick::stopAtras)
      .Field("stopIzquierdaAtras", &myJoystick::stopIzquierdaAtras)
      .Field("stopIzquierda", &myJoystick::stopIzquierda)
      .Field("stopIzquierdaDelante", &myJoystick::stopIzquierdaDelante)
      .Field("joyStick", &myJoystick::joyStick)
      .Field("velocidadAparecer", &myJoystick::velocidadAparecer)
      .Field("tiempoVolver", &myJoystick::tiempoVolver)
      .Method("OnPointerDown", static_cast<ValueHandler>(&myJoystick::OnPointerDown))
      .Method("OnPointerDrag", static_cast<ValueHandler>(&myJoystick::OnPointerDrag))
      .Method("OnPointerUp", static_cast<ValueHandler>(&myJoystick::OnPointerUp))
      .Method("ResetJoy", &myJoystick::ResetJoy)
      .Method("Lock", &myJoystick::Lock)
      .Method("Unlock", &myJoystick::Unlock)
      .Method("Corregir", &myJoystick::Corregir)
      .Method("LoadData", &myJoystick::LoadData);
}

}  // namespace cumbre
