#pragma once
// The floating thumb-stick on the left of the touch screen. A finger that goes down in the touch
// area makes the stick appear under it; dragging moves the knob within a circle and gives a value
// in the unit disc; lifting the finger fades the stick out while the knob glides back.
//
// The touch area's pointer events reach OnPointerDown/OnPointerDrag/OnPointerUp through scene
// bindings (the area's PointerEvents, persistent calls marked dynamic).
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Value.h"
#include "engine/core/fwd.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "frame/TouchStick.h"

namespace cumbre {

class controlador;

class myJoystick : public TouchStick {
 public:
  // Pointer id that means "free" on phones, where finger ids start at 0.
  static constexpr int kPhoneFreePointer = -1;
  // Elsewhere mouse pointer ids are negative, so 0 is free.
  static constexpr int kDesktopFreePointer = 0;
  // The fade-in stops at this alpha.
  static constexpr float kVisibleAlpha = 0.35f;
  // The knob's travel radius is the base's width over this.
  static constexpr float kRadiusDivisor = 1.9f;

  // Direction stops: while any is set, `position` stays zero (`position1` is unaffected).
  bool stopAdelante = false;
  bool stopDerechaDelante = false;
  bool stopDerecha = false;
  bool stopDerechaAtras = false;
  bool stopAtras = false;
  bool stopIzquierdaAtras = false;
  bool stopIzquierda = false;
  bool stopIzquierdaDelante = false;
  // True while the component is active.
  bool habilitado = false;
  // [0] the base ring image, [1] the knob image, [2] the touch area.
  std::vector<engine::Ref<engine::Object>> joyStick;
  // Alpha change per second of the fades.
  float velocidadAparecer = 1;
  // Rate per second of the knob's return parameter.
  float tiempoVolver = 0.1f;
  // Knob travel radius in the touch area's local units.
  float radio = 0;
  // The knob's anchored position where the finger went down.
  engine::Vec2 centro{0, 0};
  std::array<engine::Ref<engine::RectTransform>, 3> rect;
  std::array<engine::Ref<engine::Image>, 2> _image;
  // The pointer that owns the stick, or `amount` when it is free.
  int toqueId = -1;
  // The free-pointer value of this platform (set when the stick is built).
  int amount = 0;
  // Movement output: x right, y forward, length at most 1.
  engine::Vec2 position{0, 0};
  // Raw output, never zeroed by the direction stops.
  engine::Vec2 position1{0, 0};
  // Touches are ignored while locked.
  bool bloqueado = false;
  engine::Ref<controlador> control;

  void OnPointerDown(const engine::PointerEventData& data);
  void OnPointerDrag(const engine::PointerEventData& data);
  void OnPointerUp(const engine::PointerEventData& data);
  // The scene-wired forms: a value that is not a pointer event is ignored.
  void OnPointerDown(const engine::Value& data);
  void OnPointerDrag(const engine::Value& data);
  void OnPointerUp(const engine::Value& data);

  // Releases the stick: zero outputs, free pointer, fade out and knob return.
  void ResetJoy() override;
  void Lock();
  void Unlock();
  // Frees a stick left owned by a finger that is gone (phones).
  void Corregir();
  // Builds the stick from the scene; runs one frame after the first tick.
  void LoadData();

  bool AnyStop() const;

  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<myJoystick>& t);

 private:
  bool loaded_ = false;

  // The pieces are all there once loaded; else the stick is switched off.
  bool PiecesPresent();
  // On a phone with no finger on the screen, frees the stick.
  void FreeIfNoTouchOnPhone();
  bool IsPhone() const;
  bool IsPaused() const;
  bool LocalPoint(const engine::PointerEventData& data, engine::Vec2& point) const;
  void SetImagesColor(engine::Color color);
  float BaseAlpha() const;
  void FlattenPieces();

  engine::Routine DelayedLoad();
  engine::Routine ControlAlpha();
  engine::Routine Sumar();
  engine::Routine Restar();
  engine::Routine Volver();
};

}  // namespace cumbre
