#pragma once
// Remote calls a receiver turns away, remembered so each is logged once: the first call of a
// sender with a given method and reason is reported, its repeats are not, and at most `bound`
// of them are kept, so a peer that repeats itself or varies its calls can neither flood the log
// nor grow the set without end.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace engine::net {

class CallDrops {
 public:
  static constexpr size_t kDefaultBound = 256;

  explicit CallDrops(size_t bound = kDefaultBound) : bound_(bound) {}

  // True when this (sender, method, reason) is new and there is room to remember it: log it.
  bool First(int32_t sender, std::string_view method, std::string_view reason = {});

 private:
  size_t bound_;
  std::set<std::tuple<int32_t, std::string, std::string>> seen_;
};

}  // namespace engine::net
