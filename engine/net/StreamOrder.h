#pragma once
// The order of state-stream updates, kept by the server and by every receiver. Each controller
// numbers its own updates of a view, so the order is per (view, sender): a new controller's
// first update after a master switch or an ownership transfer is never taken for a stale one.
#include <cstdint>
#include <map>
#include <utility>

namespace engine::net {

class StreamOrder {
 public:
  // True, and remembered, when the update is newer than the last one `sender` streamed for
  // `viewId`; false for a late or repeated one. Sequence numbers may wrap.
  bool Accept(int32_t viewId, int32_t sender, uint32_t sequence) {
    auto [it, first] = last_.try_emplace({viewId, sender}, sequence);
    if (first) return true;
    if (static_cast<int32_t>(sequence - it->second) <= 0) return false;
    it->second = sequence;
    return true;
  }
  // Forgets the views for which `drop(viewId)` holds.
  template <class P>
  void ForgetViews(P drop) {
    std::erase_if(last_, [&](const auto& kv) { return drop(kv.first.first); });
  }
  void ForgetView(int32_t viewId) {
    ForgetViews([&](int32_t id) { return id == viewId; });
  }
  void ForgetSender(int32_t sender) {
    std::erase_if(last_, [&](const auto& kv) { return kv.first.second == sender; });
  }
  void Clear() { last_.clear(); }

 private:
  std::map<std::pair<int32_t, int32_t>, uint32_t> last_;
};

}  // namespace engine::net
