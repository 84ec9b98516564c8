#pragma once
// An on-screen control the player may move, resize and fade in the layout editor. This base does
// nothing; SimpleButton is the editable control the game uses. The first of `rootBut` is the
// reference piece: the one whose position the editor drags and saves.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace cumbre {

class SettingButton : public engine::Component {
 public:
  // The control's top-level pieces, moved and resized together.
  std::vector<engine::Ref<engine::RectTransform>> rootBut;
  // Inner pieces whose transparency follows.
  std::vector<engine::Ref<engine::RectTransform>> childBut;
  // The control's id in the editor.
  std::string NameButton;
  // The control's name per language.
  std::vector<std::string> traductor;
  bool saveData = false;
  // Size offset: size = loaded size x (1 + escala).
  float escala = 0;
  float transparencia = 1;
  engine::Vec2 pos{0, 0};
  engine::Event<> Seleccionado;
  engine::Event<> Deseleccionado;

  virtual void Cargar() {}
  // The control's display name (empty here).
  virtual std::string Seleccionar() { return {}; }
  virtual void Deseleccionar() {}
  virtual void Mover(engine::Vec2 /*newPos*/) {}
  // The pieces that changed size (none here).
  virtual std::vector<engine::RectTransform*> Escalar(float /*amount*/) { return {}; }
  virtual void Transparencia(float /*amount*/) {}
  virtual void Guardar() {}
  virtual void Reset() {}

  // The reference piece, or null.
  engine::RectTransform* Reference() const;

  template <class T>
  static void DescribeSetting(engine::TypeBuilder<T>& t) {
    t.Field("rootBut", &T::rootBut)
        .Field("childBut", &T::childBut)
        .Field("NameButton", &T::NameButton)
        .Field("traductor", &T::traductor)
        .Field("saveData", &T::saveData)
        .Field("escala", &T::escala)
        .Field("transparencia", &T::transparencia)
        .Field("pos", &T::pos)
        .Field("Seleccionado", &T::Seleccionado)
        .Field("Deseleccionado", &T::Deseleccionado);
  }
  static void Describe(engine::TypeBuilder<SettingButton>& t) { DescribeSetting(t); }
};

}  // namespace cumbre
