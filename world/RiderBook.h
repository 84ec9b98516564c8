#pragma once
// The riders of something that carries players: an elevator's platform, the train. When the
// local player boards (+1) or leaves (-1), the room hears of it (online) and every client keeps
// the riders' nicknames; on the other clients the rider's character copy becomes a child of the
// carrier and follows the positions the rider streams relative to it, and is let go when the
// rider leaves (a copy that is gone, its player left, is skipped). Once nobody rides, the
// carrier's empty event fires after a while. Each rider change goes to the run's journal.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "world/PickupObj.h"
#include "world/WorldNotices.h"

namespace engine {
class Transform;
}  // namespace engine

namespace cumbre {

class RiderBook {
 public:
  static constexpr float kRestoreSeconds = 0.4f;

  // What the book works on, all the carrier's own.
  struct Carrier {
    // The carrier's usable object: its pool and view name it to the room, and it runs the routines.
    PickupObj& object;
    // What the other players' copies ride as children of; none: they stay where they are.
    engine::Transform* root;
    // The reports go through the room.
    bool online;
    // The riders' nicknames, in boarding order, each once.
    std::vector<std::string>& players;
    // Raised once nobody has ridden for `emptySeconds`.
    engine::Event<>& empty;
    float emptySeconds;
    // The journal's kind of the rider changes.
    const char* journalKind;
  };

  // The local player boarded (+1) or left (-1): told to the room, or taken at once offline.
  void Report(const Carrier& carrier, int amount);
  // A rider boarded (+1) or left (-1): `namePlayer` is who, the sender of the report online.
  void Change(const Carrier& carrier, int amount, const std::string& namePlayer);

 private:
  static void Attach(const Carrier& carrier, const std::string& name, int amount);
  static void Update(const Carrier& carrier, int amount, const std::string& name);

  DroppedCalls dropped_;
};

}  // namespace cumbre
