#include "frame/Eventos.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace cumbre {

namespace {

// The routine of one step. It belongs to its host, so it ends with the host's object; the step
// may belong to another component and be moved or gone when the delay ends, so the routine keeps
// only its delay and a weak handle to the step.
engine::Routine RunStep(std::weak_ptr<Evento*> handle, float delay) {
  if (delay != 0) co_await engine::WaitSeconds{delay};
  const std::shared_ptr<Evento*> step = handle.lock();
  if (step && !(*step)->ignorar) (*step)->evento.Invoke();
}

}  // namespace

Evento::Evento(const Evento& other)
    : tiempo(other.tiempo), evento(other.evento), ignorar(other.ignorar) {}

Evento& Evento::operator=(const Evento& other) {
  tiempo = other.tiempo;
  evento = other.evento;
  ignorar = other.ignorar;
  return *this;
}

Evento::Evento(Evento&& other) noexcept
    : tiempo(other.tiempo),
      evento(std::move(other.evento)),
      ignorar(other.ignorar),
      self_(std::move(other.self_)) {
  Follow();
}

Evento& Evento::operator=(Evento&& other) noexcept {
  tiempo = other.tiempo;
  evento = std::move(other.evento);
  ignorar = other.ignorar;
  self_ = std::move(other.self_);
  Follow();
  return *this;
}

void Evento::Follow() {
  if (self_) *self_ = this;
}

void Evento::Ejecutar(engine::Component& host) {
  ignorar = false;
  if (!self_) self_ = std::make_shared<Evento*>(this);
  host.StartRoutine("Evento", RunStep(self_, tiempo));
}

void Evento::Detener(engine::Component&) {
  ignorar = true;
}

void Evento::Describe(engine::StructBuilder<Evento>& s) {
  s.Field("tiempo", &Evento::tiempo).Field("evento", &Evento::evento);
}

void Eventos::Accion() {
  if (eventos.empty() || !object().activeInHierarchy()) return;
  for (Evento& step : eventos) step.Ejecutar(*this);
}

void Eventos::Detener() {
  for (Evento& step : eventos) step.Detener(*this);
}

void Eventos::OnStart() {
  if (ExecuteInStart) Accion();
}

void Eventos::Describe(engine::TypeBuilder<Eventos>& t) {
  t.Field("ExecuteInStart", &Eventos::ExecuteInStart).Field("eventos", &Eventos::eventos);
  t.Method("Accion", &Eventos::Accion).Method("Detener", &Eventos::Detener);
}

}  // namespace cumbre
