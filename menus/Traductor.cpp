/*
 * Rewrites a panel's labels and dropdowns in the current language. The hub is listened to only
 * between OnActivate and OnDeactivate, so each later opening rewrites everything to catch a change
 * made while the panel was closed.
 */
#include "menus/Traductor.h"

#include "engine/core/Registry.h"
#include "frame/ManageEvent.h"

namespace cumbre {

void Traductor::Actualizar() {
  for (Texto& texto : textos) texto.Escribir();
  for (DropDownText& dropdown : DropdownTextos) dropdown.UpdateLanguaje();
}

void Traductor::OnStart() {
  if (ExecuteStart) Actualizar();
}

void Traductor::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub()) {
    hub_ = hub;
    listener_ = hub->UpdateLanguage.AddListener([this] { Actualizar(); });
  }
  if (!isFisrtTime) Actualizar();
  isFisrtTime = false;
}

void Traductor::OnDeactivate() {
  // Uses the hub joined in OnActivate, if it still exists, since the listener id belongs to that
  // one.
  if (ManageEvent* hub = hub_.get()) hub->UpdateLanguage.RemoveListener(listener_);
  hub_.reset();
}

void Traductor::Describe(engine::TypeBuilder<Traductor>& t) {
  t.Field("textos", &Traductor::textos)
      .Field("DropdownTextos", &Traductor::DropdownTextos)
      .Field("ExecuteStart", &Traductor::ExecuteStart);
  t.Method("Actualizar", &Traductor::Actualizar);
}

}  // namespace cumbre
