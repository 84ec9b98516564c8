/*
 * Lets a set insertion tell new drops from repeats, and reports nothing once full.
 */
#include "engine/net/CallDrops.h"

namespace engine::net {

bool CallDrops::First(int32_t sender, std::string_view method, std::string_view reason) {
  if (seen_.size() >= bound_) return false;
  return seen_.emplace(sender, std::string(method), std::string(reason)).second;
}

}  // namespace engine::net
