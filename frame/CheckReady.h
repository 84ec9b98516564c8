#pragma once
// A readiness check before a co-op action: online it needs at least two players in the game.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "frame/Eventos.h"

namespace cumbre {

class CheckReady : public engine::Component {
 public:
  engine::Ref<Eventos> Ready;
  engine::Ref<Eventos> NotReady;

  // Online with fewer than two players in the game manager's list: NotReady; else Ready.
  void CheckReadyForPlay();
  // A player's use of this object runs the same check.
  void Interactuar() { CheckReadyForPlay(); }

  static void Describe(engine::TypeBuilder<CheckReady>& t) {
    t.Field("Ready", &CheckReady::Ready).Field("NotReady", &CheckReady::NotReady);
    t.Method("CheckReadyForPlay", &CheckReady::CheckReadyForPlay)
        .Method("Interactuar", &CheckReady::Interactuar);
  }
};

}  // namespace cumbre
