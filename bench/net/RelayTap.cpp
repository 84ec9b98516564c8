/*
 * Records datagrams on their way into and out of the core, and pairs them up afterwards. BeginPass
 * decides whether a pass is recorded, OnPeerDatagram and Send store bytes through Keep, and
 * EndPass appends the Pass that those datagrams already refer to by index. Match then reads the
 * store twice, first to table the arrival times, then to subtract them from the times of outgoing
 * datagrams.
 */
#include "bench/net/RelayTap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "bench/net/Clocks.h"
#include "engine/net/Protocol.h"

namespace bench {

using namespace engine::net;
using engine::ValueList;

namespace {

// Names one message among those of its kind: its sender's seat and its stamp.
uint64_t KeyOf(const ValueList& values) {
  if (values.size() < 2) return 0;
  auto stamp = static_cast<uint32_t>(values[0].AsInt());
  auto seat = static_cast<uint32_t>(values[1].AsInt());
  // The seat fills the high half and the stamp the low half, so seat 3 with stamp 7 gives 3 * 2^32
  // + 7 = 12884901895.
  return (static_cast<uint64_t>(seat) << 32) | stamp;
}

// Two tables, because a call and a stream update may carry the same stamp and seat.
struct Arrivals {
  std::unordered_map<uint64_t, int64_t> calls, streams;
};

void NoteArrivals(const std::vector<Message>& messages, int64_t ns, Arrivals& arrivals) {
  for (const Message& message : messages) {
    if (const auto* call = std::get_if<msg::Rpc>(&message)) {
      // emplace leaves an existing entry alone, so a repeated key keeps its earliest arrival.
      arrivals.calls.emplace(KeyOf(call->args), ns);
    } else if (const auto* stream = std::get_if<msg::Stream>(&message)) {
      arrivals.streams.emplace(KeyOf(stream->values), ns);
    }
  }
}

// Where a forwarded call or stream update arrived; other messages are not relayed ones.
struct Lookup {
  bool relayed = false;
  const int64_t* arrival = nullptr;  // null when its arrival was not recorded
};

Lookup Find(const Message& message, const Arrivals& arrivals) {
  const std::unordered_map<uint64_t, int64_t>* table = nullptr;
  uint64_t key = 0;
  if (const auto* call = std::get_if<msg::RpcEvent>(&message)) {
    table = &arrivals.calls;
    key = KeyOf(call->args);
  } else if (const auto* stream = std::get_if<msg::StreamEvent>(&message)) {
    table = &arrivals.streams;
    key = KeyOf(stream->values);
  } else {
    return {};
  }
  auto it = table->find(key);
  // The pointer leads into the table, so it holds only while `arrivals` lives.
  return {true, it == table->end() ? nullptr : &it->second};
}

}  // namespace

RelayTap::RelayTap(ServerHandler& core, size_t byteCapacity, size_t datagramCapacity)
    : core_(core), bytes_(byteCapacity), datagrams_(datagramCapacity) {
  // Touched now, so recording never waits for a fresh page or a reallocation.
  passes_.reserve(datagramCapacity);
}

void RelayTap::BeginPass(bool recording) {
  // An overflow is final: no later pass is recorded, so none can take the index of the pass that
  // was cut short.
  recording_ = recording && !overflowed_;
  if (recording_) preemptedBefore_ = UsageOfThisThread().preempted;
}

void RelayTap::EndPass() {
  if (!recording_) return;
  if (passes_.size() == passes_.capacity()) {
    overflowed_ = true;
    return;
  }
  // Read before the usage query, so the cost of that query stays out of the measured time.
  int64_t end = NowNs();
  passes_.push_back({end, UsageOfThisThread().preempted != preemptedBefore_});
}

void RelayTap::OnPeerConnected(PeerId peer, int64_t nowMs) {
  core_.OnPeerConnected(peer, nowMs);
}

void RelayTap::OnPeerDatagram(PeerId peer, Channel channel, std::span<const uint8_t> data,
                              int64_t nowMs) {
  if (recording_) {
    int64_t arrived = NowNs();
    if (Datagram* kept = Keep(data, false)) kept->ns = arrived;
  }
  core_.OnPeerDatagram(peer, channel, data, nowMs);
}

void RelayTap::OnPeerDisconnected(PeerId peer, int64_t nowMs) {
  core_.OnPeerDisconnected(peer, nowMs);
}

void RelayTap::Flush(int64_t nowMs) {
  core_.Flush(nowMs);
}

void RelayTap::Send(PeerId peer, Channel channel, Bytes datagram) {
  // The copy comes first because the datagram is moved away below. `kept` stays valid across the
  // call, as datagrams_ never changes size.
  Datagram* kept = recording_ ? Keep(datagram, true) : nullptr;
  output_->Send(peer, channel, std::move(datagram));
  if (kept) kept->ns = NowNs();
}

void RelayTap::Disconnect(PeerId peer, DisconnectCause cause) {
  output_->Disconnect(peer, cause);
}

RelayTap::Datagram* RelayTap::Keep(std::span<const uint8_t> data, bool outgoing) {
  // Subtracting keeps the test free of wraparound: with 90 of 100 bytes used, 10 are left, and a
  // datagram of 20 stops recording.
  if (usedDatagrams_ == datagrams_.size() || bytes_.size() - usedBytes_ < data.size()) {
    overflowed_ = true;
    recording_ = false;
    return nullptr;
  }
  std::memcpy(bytes_.data() + usedBytes_, data.data(), data.size());
  Datagram& kept = datagrams_[usedDatagrams_++];
  // passes_.size() is the index the current pass will get when EndPass appends it.
  kept = {0, static_cast<uint32_t>(usedBytes_), static_cast<uint32_t>(data.size()),
          static_cast<uint32_t>(passes_.size()), outgoing};
  usedBytes_ += data.size();
  return &kept;
}

RelayedTimes RelayTap::Match() const {
  auto decode = [this](const Datagram& d) {
    return DecodeDatagram({bytes_.data() + d.offset, d.size}).messages;
  };
  Arrivals arrivals;
  // All arrivals go in before any lookup, since a message may leave in a later pass than it came
  // in.
  for (size_t i = 0; i < usedDatagrams_; ++i) {
    const Datagram& d = datagrams_[i];
    if (!d.outgoing) NoteArrivals(decode(d), d.ns, arrivals);
  }
  RelayedTimes times;
  times.arrived = arrivals.calls.size() + arrivals.streams.size();
  times.overflowed = overflowed_;
  times.passes = passes_.size();
  times.preemptedPasses =
      std::count_if(passes_.begin(), passes_.end(), [](const Pass& p) { return p.preempted; });
  for (size_t i = 0; i < usedDatagrams_; ++i) {
    const Datagram& d = datagrams_[i];
    // A pass cut short by running out of storage has no end to measure to.
    if (!d.outgoing || d.pass >= passes_.size()) continue;
    const Pass& pass = passes_[d.pass];
    for (const Message& message : decode(d)) {
      Lookup found = Find(message, arrivals);
      if (!found.relayed) continue;
      if (!found.arrival) {
        ++times.unmatched;
        continue;
      }
      // Arrival at 1000, hand-over at 1400 and pass end at 1900 give 400 here and 900 for the
      // flush.
      times.handedNs.push_back(d.ns - *found.arrival);
      times.flushedNs.push_back(pass.endNs - *found.arrival);
      if (!pass.preempted) times.calmHandedNs.push_back(d.ns - *found.arrival);
    }
  }
  return times;
}

}  // namespace bench
