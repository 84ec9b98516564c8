#pragma once
// A start or revival place: its point id, the transform that gives its position and yaw, and
// the event fired when a player revives there.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

class RisingPoint : public engine::Component {
 public:
  int idPoint = 0;
  engine::Ref<engine::Transform> point;
  engine::Event<> Resucitar;

  void Evento() { Resucitar.Invoke(); }

  static void Describe(engine::TypeBuilder<RisingPoint>& t) {
    t.Field("idPoint", &RisingPoint::idPoint)
        .Field("point", &RisingPoint::point)
        .Field("Resucitar", &RisingPoint::Resucitar);
    t.Method("Evento", &RisingPoint::Evento);
  }
};

}  // namespace cumbre
