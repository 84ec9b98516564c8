#pragma once
// The route a bot plays in a scene: waypoints in order, each with the way the bot moves towards
// it and what it does on arrival. A scene that holds a route with `drive` set runs its bot
// without being asked on the command line.
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre::app {

// How the bot goes to a waypoint.
enum class BotMove { Walk, Run, Crouch };
// What it does on arrival. PickUp: the waypoint is an object to claim, reached once the
// interaction check shows the pick-up button (or at the radius); the bot stops, waits for the
// button if it has not shown yet, and presses it. Climb and Drop: the waypoint is at a wall with
// a ledge; the bot jumps at it, hangs, then pushes the stick forward to climb onto the top or
// pulls it back to let go, and goes on once the character stands again. Ride: the waypoint
// stands on a moving platform; the bot stops there until the platform has carried it (up, down
// or round the train's loop) and come to rest. Hold: takes the waypoint's item in the hands (-1:
// empties them). SavePoint, LoadPoint: taps the checkpoint buttons. Tap: the waypoint is a screen
// button (a panel's), tapped where it stands once it shows, without a walk. Endure: the waypoint
// is an endurance point; the bot stands still in its zone until the point has been claimed.
// Turret: the waypoint is a turret; the bot takes it with the pick-up button, aims it at the
// waypoint's target with drags on the camera's half, holds the fire button until its shots hit,
// and leaves it with the turret's leave button.
enum class BotAction {
  None,
  Jump,
  Vault,
  PickUp,
  Climb,
  Drop,
  Ride,
  Hold,
  SavePoint,
  LoadPoint,
  Tap,
  Endure,
  Turret
};

}  // namespace cumbre::app

template <>
struct engine::EnumNames<cumbre::app::BotMove> {
  static constexpr std::array<std::pair<std::string_view, cumbre::app::BotMove>, 3> values{
      {{"walk", cumbre::app::BotMove::Walk},
       {"run", cumbre::app::BotMove::Run},
       {"crouch", cumbre::app::BotMove::Crouch}}};
};

template <>
struct engine::EnumNames<cumbre::app::BotAction> {
  static constexpr std::array<std::pair<std::string_view, cumbre::app::BotAction>, 13> values{
      {{"none", cumbre::app::BotAction::None},
       {"jump", cumbre::app::BotAction::Jump},
       {"vault", cumbre::app::BotAction::Vault},
       {"pickup", cumbre::app::BotAction::PickUp},
       {"climb", cumbre::app::BotAction::Climb},
       {"drop", cumbre::app::BotAction::Drop},
       {"ride", cumbre::app::BotAction::Ride},
       {"hold", cumbre::app::BotAction::Hold},
       {"savepoint", cumbre::app::BotAction::SavePoint},
       {"loadpoint", cumbre::app::BotAction::LoadPoint},
       {"tap", cumbre::app::BotAction::Tap},
       {"endure", cumbre::app::BotAction::Endure},
       {"turret", cumbre::app::BotAction::Turret}}};
};

namespace cumbre::app {

struct BotWaypoint {
  engine::Ref<engine::Transform> point;
  BotMove move = BotMove::Walk;
  BotAction action = BotAction::None;
  // Arrival distance on the ground plane.
  float radius = 0.6f;
  // On arrival, a drag of this many pixels to the right (negative: left) on the camera's half.
  float lookPixels = 0;
  // The inventory item id a Hold takes in the hands.
  int item = 0;
  // What a Turret aims at.
  engine::Ref<engine::Transform> target;

  static void Describe(engine::StructBuilder<BotWaypoint>& s);
};

class BotRoute : public engine::Component {
 public:
  std::vector<BotWaypoint> waypoints;
  bool drive = false;

  static void Describe(engine::TypeBuilder<BotRoute>& t);
};

// The route and the course's crouch button.
void RegisterBotTypes();

}  // namespace cumbre::app
