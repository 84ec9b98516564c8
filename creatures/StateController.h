#pragma once
// One behaviour of a non-player character. The character's AIController keeps exactly one state
// current: it enables that state's component, whose activation runs ExecuteState, and asks the
// state it leaves to StopState. States start disabled and are looked up by their id or by the
// name of their scene object ("idle", "patrol", ...).
#include <string>

#include "creatures/AIController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/fwd.h"

namespace engine {
class Animator;
}

namespace cumbre {

class StateController : public engine::Component {
 public:
  int idState = 0;
  std::string nameState;
  engine::Ref<cumbre::AIController> AIController;

  virtual void ExecuteState() {}
  virtual void StopState() {}
  virtual void Posicionar() {}

  void OnCreate() override;
  void OnActivate() override { ExecuteState(); }

  template <class T>
  static void DescribeBase(engine::TypeBuilder<T>& t) {
    t.Field("idState", &StateController::idState)
        .Field("nameState", &StateController::nameState)
        .Field("AIController", &StateController::AIController);
  }

 protected:
  cumbre::AIController* ai() const { return AIController.get(); }
  engine::Animator* anim() const;
  // Switches the character to its state named "idle", when it has one.
  void GoIdle() const;
  // The animator's action or pose ("accion").
  void SetAccion(int id) const;
  // The walk amount ("locomotion"), damped towards `value`.
  void Locomotion(float value, float damp) const;
  // Clears the controller's owner and, with `andSwitch`, its master-client flag.
  void ClearOwner(bool andSwitch) const;
  // Whether the sight test sees an opponent now; false without a Vision.
  bool OpponentInSight() const;
  // Entry of a state that faces someone: false, going idle with `none` logged, without one.
  bool BeginFacing(const engine::Transform* who, const char* none, int animation);
  // A frame of it: false, going idle with `gone` logged, once the one faced is gone.
  bool KeepFacing(const engine::Transform* who, const char* gone) const;
};

}  // namespace cumbre
