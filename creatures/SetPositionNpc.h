#pragma once
// Slides a non-player character into an exact position and heading for an animation: each
// frame the object is moved by the change of a position interpolated from the start to the end
// (so other motion meanwhile adds to it) and turned by the change of an interpolated heading,
// the short way round. The alignment is over once the position's progress reaches 1, or after
// Posicionar::kGlideGiveUp seconds whatever it reached (`listo`).
#include <optional>

#include "creatures/ParametrosPosNpc.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"

namespace cumbre {

class SetPositionNpc : public engine::Component {
 public:
  bool seguir = false;
  bool listo = false;

  // Restarts the component with these parameters: its activation starts the alignment.
  void SetParameterAndStart(const ParametrosPosNpc& parametros);
  // Without parameters it stops and disables itself instead.
  void StartExecute();
  void EndExecute() { ForceStop(); }
  void ForceStop();
  bool IsReachPoint() const { return listo; }

  void OnActivate() override { StartExecute(); }
  void OnDeactivate() override;

  static void Describe(engine::TypeBuilder<SetPositionNpc>& t);

 private:
  engine::Routine Align();

  std::optional<ParametrosPosNpc> parametros;
};

}  // namespace cumbre
