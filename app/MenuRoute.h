#pragma once
// What a bot does in a menu scene, step by step, as a player's finger would: tap a control, type
// into a field, choose an option of a dropdown, or tap the screen anywhere. Each step waits until
// its control is shown. A step may be only for a single-player run or only for an online one,
// and among online ones only for a client that takes a random room, creates the run's room by
// name (the host) or joins it by name (a guest); "$name" in a step's text stands for the run's
// nickname and "$room" for the run's room, an option of -1 for the run's region and -2 for the
// first option whose number seats every client of the run.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace cumbre::app {

enum class MenuAction { Tap, Type, Choose, TapScreen };
enum class MenuWhen { Always, Alone, Online, Random, Host, Guest };

}  // namespace cumbre::app

template <>
struct engine::EnumNames<cumbre::app::MenuAction> {
  static constexpr std::array<std::pair<std::string_view, cumbre::app::MenuAction>, 4> values{
      {{"tap", cumbre::app::MenuAction::Tap},
       {"type", cumbre::app::MenuAction::Type},
       {"choose", cumbre::app::MenuAction::Choose},
       {"tapScreen", cumbre::app::MenuAction::TapScreen}}};
};

template <>
struct engine::EnumNames<cumbre::app::MenuWhen> {
  static constexpr std::array<std::pair<std::string_view, cumbre::app::MenuWhen>, 6> values{
      {{"always", cumbre::app::MenuWhen::Always},
       {"alone", cumbre::app::MenuWhen::Alone},
       {"online", cumbre::app::MenuWhen::Online},
       {"random", cumbre::app::MenuWhen::Random},
       {"host", cumbre::app::MenuWhen::Host},
       {"guest", cumbre::app::MenuWhen::Guest}}};
};

namespace cumbre::app {

inline constexpr std::string_view kNameToken = "$name";
inline constexpr std::string_view kRoomToken = "$room";
inline constexpr int kRegionOption = -1;
inline constexpr int kSeatsOption = -2;

struct MenuStep {
  MenuAction action = MenuAction::Tap;
  MenuWhen when = MenuWhen::Always;
  // The control; none for TapScreen, whose wait is on `target` when one is given.
  engine::Ref<engine::Object> target;
  std::string text;
  int option = 0;

  static void Describe(engine::StructBuilder<MenuStep>& s);
};

class MenuRoute : public engine::Component {
 public:
  std::vector<MenuStep> steps;

  static void Describe(engine::TypeBuilder<MenuRoute>& t);
};

}  // namespace cumbre::app
