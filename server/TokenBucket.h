#pragma once
// A token bucket on a millisecond clock: it refills at `rate` units a second up to `depth`
// units. Kept in thousandths of a unit, so a low rate refills smoothly from one millisecond to
// the next.
#include <algorithm>
#include <cstdint>

namespace server {

class TokenBucket {
 public:
  TokenBucket() = default;
  // Starts full.
  TokenBucket(int64_t rate, int64_t depth, int64_t nowMs)
      : rate_(rate), depth_(depth * 1000), level_(depth_), at_(nowMs) {}

  // Takes `units`, running into debt if need be; false when the bucket is below empty after it.
  bool Take(int64_t units, int64_t nowMs) {
    Refill(nowMs);
    level_ -= units * 1000;
    return level_ >= 0;
  }
  // Takes `units` only when that many are left; false (and nothing taken) otherwise.
  bool TryTake(int64_t units, int64_t nowMs) {
    Refill(nowMs);
    if (level_ < units * 1000) return false;
    level_ -= units * 1000;
    return true;
  }

 private:
  // `rate` units a second is `rate` thousandths of a unit a millisecond.
  void Refill(int64_t nowMs) {
    level_ = std::min(level_ + std::max<int64_t>(0, nowMs - at_) * rate_, depth_);
    at_ = std::max(at_, nowMs);
  }

  int64_t rate_ = 0;
  int64_t depth_ = 0;
  int64_t level_ = 0;
  int64_t at_ = 0;
};

}  // namespace server
