#pragma once
// Event sequences: a list of steps that start together, each waiting its own delay from the
// start and then firing its bound event. Designers hang scene actions on the steps; components
// run a sequence with Accion() at the moments that matter.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/fwd.h"

namespace cumbre {

// One step of a sequence. A run waiting on its delay finds the step again when the delay ends,
// wherever the step list has moved it; a run whose step is gone by then ends without firing.
struct Evento {
  // Seconds of game time before the step fires; 0 fires at once.
  float tiempo = 0;
  engine::Event<> evento;
  // The step is skipped when its delay ends. One mark per step, shared by every run of it.
  bool ignorar = false;

  Evento() = default;
  // A copy is a step of its own: the runs of the original stay with the original.
  Evento(const Evento& other);
  Evento& operator=(const Evento& other);
  // A moved step takes its pending runs along; the runs of a step moved over end.
  Evento(Evento&& other) noexcept;
  Evento& operator=(Evento&& other) noexcept;
  ~Evento() = default;

  // Clears the skip mark and starts the step's routine on the host.
  void Ejecutar(engine::Component& host);
  void Detener(engine::Component& host);

  static void Describe(engine::StructBuilder<Evento>& s);

 private:
  void Follow();
  // Where pending runs find this step; they hold it weakly, so it expires with the step.
  std::shared_ptr<Evento*> self_;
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
