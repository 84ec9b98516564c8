#include "frame/Eventos.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace cumbre {

namespace {

// The routine of one step. It belongs to its host, so it ends with the host's object.
engine::Routine RunStep(Evento& step) {
  if (step.tiempo != 0) co_await engine::WaitSeconds{step.tiempo};
  if (!step.ignorar) step.evento.Invoke();
}

}  // namespace

void Evento::Ejecutar(engine::Component& host) {
  ignorar = false;
  host.StartRoutine("Evento", RunStep(*this));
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
