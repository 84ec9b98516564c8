#pragma once
// Whether the device can reach the network, and how.
#include <string_view>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

std::string_view ReachabilityName(NetworkReachability reachability);

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual NetworkReachability Current() = 0;
};

class ScriptedReachability : public Reachability {
 public:
  NetworkReachability Current() override { return state; }
  // Sets the answer and logs the change.
  void Set(NetworkReachability reachability);

  NetworkReachability state = NetworkReachability::ViaLocalArea;
};

}  // namespace engine
