/*
 * Edits the touch controls through one current selection, actualSelected, which the sliders and
 * the drag handlers act on. SeleccionarBoton sets it and copies the control's values to the
 * sliders, whose listeners in turn change the control. A drag runs from OnPointerDown, which
 * records the starting positions, through OnPointerDrag to OnPointerUp, with idPointer naming the
 * pointer that owns it. Loading, saving and resetting go over the whole list instead.
 */
#include "menus/CustomizeButton.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "multiplayer/FixPos.h"

namespace cumbre {

void CustomizeButton::OnCreate() {
  Cargar();
}

void CustomizeButton::Cargar() {
  for (const auto& button : buttons) {
    if (button) button->Cargar();
  }
}

// Every control is deselected in the loop and the chosen one selected only after it. With
// duplicate ids the first match wins; an unknown id leaves nothing selected and the title
// unchanged.
void CustomizeButton::SeleccionarBoton(const std::string& idName) {
  actualSelected = {};
  for (const auto& button : buttons) {
    if (!button) continue;
    button->Deseleccionar();
    if (!actualSelected && button->NameButton == idName) actualSelected = button;
  }
  if (!actualSelected) return;
  const std::string name = actualSelected->Seleccionar();
  if (tittle) tittle->SetText(name);
  ShowSelected();
}

void CustomizeButton::ShowSelected() {
  if (!actualSelected) return;
  // Read both first: setting a slider runs its listeners, which change the control.
  const float shownTransparency = actualSelected->transparencia;
  const float shownSize = actualSelected->escala;
  if (transparencia) transparencia->SetValue(shownTransparency);
  if (escala) escala->SetValue(shownSize);
}

void CustomizeButton::Guardar() {
  for (const auto& button : buttons) {
    if (button) button->Guardar();
  }
}

void CustomizeButton::Reset() {
  for (const auto& button : buttons) {
    if (button) button->Reset();
  }
  // The sliders would otherwise go on showing the values from before the reset.
  ShowSelected();
}

void CustomizeButton::Transparencia(float value) {
  if (actualSelected) actualSelected->Transparencia(value);
}

void CustomizeButton::Escala(float amount) {
  if (!actualSelected) return;
  // Resizing can push a control near the edge over it, so each piece is placed again at its own
  // current position.
  for (engine::RectTransform* piece : actualSelected->Escalar(amount)) {
    PlaceOnScreen(*piece, ScreenPosition(*piece), canvas.get());
  }
}

// The first pointer down owns the drag until it lifts, and others are ignored. It is claimed even
// when nothing is selected.
void CustomizeButton::OnPointerDown(const engine::PointerEventData& data) {
  if (idPointer != kNoPointer) return;
  idPointer = data.pointerId;
  engine::RectTransform* reference = actualSelected ? actualSelected->Reference() : nullptr;
  if (!reference) return;
  actualPos = ScreenPosition(*reference);
  startPos = data.position;
}

void CustomizeButton::OnPointerDrag(const engine::PointerEventData& data) {
  if (data.pointerId != idPointer) return;
  const engine::Input& input = engine::Input::Of(context());
  // On a phone a second finger suspends the move; startPos is kept, so the drag resumes from the
  // same origin.
  if (input.isPhone() && input.touchCount() != 1) return;
  // The offset is measured from the start of the drag, not from the last event. A control at (200,
  // 100), pressed at (210, 110) and dragged to (260, 90), goes to (200 + 50, 100 - 20) = (250,
  // 80).
  endPos = data.position - startPos;
  engine::RectTransform* reference = actualSelected ? actualSelected->Reference() : nullptr;
  if (!reference) return;
  PlaceOnScreen(*reference, actualPos + endPos, canvas.get());
  // The position is read back because PlaceOnScreen may have put the control elsewhere than asked.
  actualSelected->Mover(ScreenPosition(*reference));
}

void CustomizeButton::OnPointerUp(const engine::PointerEventData& data) {
  if (data.pointerId == idPointer) idPointer = kNoPointer;
}

std::optional<engine::PointerEventData> CustomizeButton::PointerEvent(const engine::Value& value,
                                                                      const char* method) const {
  std::optional<engine::PointerEventData> data = engine::PointerEventData::FromValue(value);
  if (!data) {
    engine::log::Warn("CustomizeButton on '{}': {} takes a pointer event; the call is ignored",
                      object().name(), method);
  }
  return data;
}

void CustomizeButton::OnPointerDown(const engine::Value& data) {
  if (auto event = PointerEvent(data, "OnPointerDown")) OnPointerDown(*event);
}

void CustomizeButton::OnPointerDrag(const engine::Value& data) {
  if (auto event = PointerEvent(data, "OnPointerDrag")) OnPointerDrag(*event);
}

void CustomizeButton::OnPointerUp(const engine::Value& data) {
  if (auto event = PointerEvent(data, "OnPointerUp")) OnPointerUp(*event);
}

void CustomizeButton::Describe(engine::TypeBuilder<CustomizeButton>& t) {
  using ValueHandler = void (CustomizeButton::*)(const engine::Value&);
  t.Field("tittle", &CustomizeButton::tittle)
      .Field("canvas", &CustomizeButton::canvas)
      .Field("buttons", &CustomizeButton::buttons)
      .Field("transparencia", &CustomizeButton::transparencia)
      .Field("escala", &CustomizeButton::escala);
  // The pointer handlers are overloaded, so the casts are needed to pick the forms that take an
  // engine::Value.
  t.Method("Cargar", &CustomizeButton::Cargar)
      .Method("SeleccionarBoton", &CustomizeButton::SeleccionarBoton)
      .Method("Guardar", &CustomizeButton::Guardar)
      .Method("Reset", &CustomizeButton::Reset)
      .Method("Transparencia", &CustomizeButton::Transparencia)
      .Method("Escala", &CustomizeButton::Escala)
      .Method("OnPointerDown", static_cast<ValueHandler>(&CustomizeButton::OnPointerDown))
      .Method("OnPointerDrag", static_cast<ValueHandler>(&CustomizeButton::OnPointerDrag))
      .Method("OnPointerUp", static_cast<ValueHandler>(&CustomizeButton::OnPointerUp));
}

}  // namespace cumbre
