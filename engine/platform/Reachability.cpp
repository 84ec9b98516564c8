/*
 * Names the reachability states for the log and lets a script choose the current one.
 */
#include "engine/platform/Reachability.h"

#include "engine/core/Log.h"

namespace engine {

std::string_view ReachabilityName(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable:
      return "not reachable";
    case NetworkReachability::ViaCarrier:
      return "via carrier";
    case NetworkReachability::ViaLocalArea:
      return "via local area";
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer.
  return "unknown";
}

void ScriptedReachability::Set(NetworkReachability reachability) {
  state = reachability;
  log::Info("network reachability: {}", ReachabilityName(reachability));
}

}  // namespace engine
