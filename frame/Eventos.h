#pragma once
// Event sequences: a list of steps that start together, each waiting its own delay from the
// start and then firing its bound event. Designers hang scene actions on the steps; components
// run a sequence with Accion() at the moments that matter.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/fwd.h"

namespace cumbre {

// One step of a sequence.
struct Evento {
  // Seconds of game time before the step fires; 0 fires at once.
  float tiempo = 0;
  engine::Event<> evento;
  // The step is skipped when its delay ends. One mark per step, shared by every run of it.
  bool ignorar = false;

  // Clears the skip mark and starts the step's routine on the host.
  void Ejecutar(engine::Component& host);
  void Detener(engine::Component& host);

  static void Describe(engine::StructBuilder<Evento>& s);
};

class Eventos : public engine::Component {
 public:
  bool ExecuteInStart = false;
  std::vector<Evento> eventos;

  // Starts every step, when there is one and this object is active in the hierarchy.
  void Accion();
  // Marks every step to be skipped; pending delays then end without firing.
  void Detener();

  void OnStart() override;

  static void Describe(engine::TypeBuilder<Eventos>& t);
};

}  // namespace cumbre
