#pragma once
// The touch-control layout editor, and the loader of the saved layout wherever the controls are
// shown. On creation it loads every control's layout. In the editor a control is chosen by its
// id; one pointer dragging on the editing surface moves it (kept on screen), and two sliders set
// its transparency and size; Guardar saves every control, Reset brings back their designed look
// on screen only.
//
// The editing surface's pointer events reach OnPointerDown/OnPointerDrag/OnPointerUp through
// scene bindings (the surface's PointerEvents, persistent calls marked dynamic).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/core/fwd.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "menus/SettingButton.h"

namespace cumbre {

class CustomizeButton : public engine::Component {
 public:
  // No pointer is dragging.
  static constexpr int kNoPointer = -1;

  engine::Ref<engine::Text> tittle;
  engine::Ref<engine::Canvas> canvas;
  std::vector<engine::Ref<SettingButton>> buttons;
  engine::Ref<engine::Slider> transparencia;
  engine::Ref<engine::Slider> escala;
  engine::Ref<SettingButton> actualSelected;
  int idPointer = kNoPointer;
  engine::Vec2 startPos{0, 0};
  engine::Vec2 actualPos{0, 0};
  engine::Vec2 endPos{0, 0};

  void Cargar();
  void SeleccionarBoton(const std::string& idName);
  void Guardar();
  void Reset();
  // The transparency slider's value.
  void Transparencia(float value);
  // The size slider's value.
  void Escala(float amount);

  void OnPointerDown(const engine::PointerEventData& data);
  void OnPointerDrag(const engine::PointerEventData& data);
  void OnPointerUp(const engine::PointerEventData& data);
  // The scene-wired forms: a value that is not a pointer event is ignored.
  void OnPointerDown(const engine::Value& data);
  void OnPointerDrag(const engine::Value& data);
  void OnPointerUp(const engine::Value& data);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<CustomizeButton>& t);

 private:
  std::optional<engine::PointerEventData> PointerEvent(const engine::Value& value,
                                                       const char* method) const;
  // Shows the selected control's values on the sliders.
  void ShowSelected();
};

}  // namespace cumbre
