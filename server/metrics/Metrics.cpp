/*
 * Counts and times the server's work and serves the figures as a Prometheus text page. Meter
 * passes events to the core and output to the transport, adding up bytes and time on the way; its
 * Flush closes a pass and files the time in a histogram. Snapshot joins these figures with the
 * core's own into a plain value, which MetricsServer::Publish stores for the HTTP side. The stored
 * snapshot, guarded by a mutex, is all that the server's thread and the HTTP threads share, so the
 * core and the meter need no locks.
 */
#include "server/metrics/Metrics.h"

#include <fmt/format.h>
#include <httplib.h>

#include <chrono>

#include "engine/net/DisconnectCause.h"
#include "server/Server.h"

namespace server {

namespace {

// Each capital after the first character starts a new word: "RoomFull" becomes "room_full", and a
// run such as "ABc" becomes "a_bc".
std::string Snake(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      if (!out.empty()) out += '_';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

// These words become label values on the page, so changing one ends its time series and starts
// another. A value outside the enum falls through the switch to "unknown".
std::string_view ErrorName(engine::net::ErrorCode code) {
  using engine::net::ErrorCode;
  switch (code) {
    case ErrorCode::Ok:
      return "ok";
    case ErrorCode::RoomNotFound:
      return "room_not_found";
    case ErrorCode::RoomFull:
      return "room_full";
    case ErrorCode::RoomClosed:
      return "room_closed";
    case ErrorCode::RoomNameTaken:
      return "room_name_taken";
    case ErrorCode::NoMatchFound:
      return "no_match_found";
    case ErrorCode::InvalidRequest:
      return "invalid_request";
    case ErrorCode::NotAllowed:
      return "not_allowed";
  }
  return "unknown";
}

// The format wants these two lines once per metric, ahead of its samples, so the callers write
// them before any loop over values.
void Family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  out += fmt::format("# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

void One(std::string& out, std::string_view name, std::string_view type, std::string_view help,
         double value) {
  Family(out, name, type, help);
  out += fmt::format("{} {}\n", name, value);
}

// An empty map leaves the header lines with no samples. Keys are written as they are, so they must
// hold no quote, backslash or line break; doubled braces in the format string print as single
// ones.
void Labelled(std::string& out, std::string_view name, std::string_view label,
              std::string_view help, const std::map<std::string, uint64_t>& values) {
  Family(out, name, "counter", help);
  for (const auto& [key, value] : values) {
    out += fmt::format("{}{{{}=\"{}\"}} {}\n", name, label, key, value);
  }
}

}  // namespace

void TickHistogram::Observe(double seconds) {
  // Counts go to a single bucket each and are summed up only in RenderMetrics. A time equal to a
  // bound belongs to that bound's bucket, as the label "le" requires; one above every bound goes
  // to the extra slot at index kTickBuckets.size().
  size_t bucket = 0;
  while (bucket < kTickBuckets.size() && seconds > kTickBuckets[bucket]) ++bucket;
  ++counts[bucket];
  sumSeconds += seconds;
  ++count;
}

std::string RenderMetrics(const MetricsSnapshot& s) {
  std::string out;
  One(out, "cumbre_rooms", "gauge", "Rooms on this server.", static_cast<double>(s.rooms));
  One(out, "cumbre_players", "gauge", "Room-service users on this server.",
      static_cast<double>(s.players));
  One(out, "cumbre_peers", "gauge", "Connections open to this server.",
      static_cast<double>(s.peers));
  One(out, "cumbre_messages_in_total", "counter", "Messages received.",
      static_cast<double>(s.messagesIn));
  One(out, "cumbre_messages_out_total", "counter", "Messages sent.",
      static_cast<double>(s.messagesOut));
  One(out, "cumbre_bytes_in_total", "counter", "Datagram bytes received.",
      static_cast<double>(s.bytesIn));
  One(out, "cumbre_bytes_out_total", "counter", "Datagram bytes sent.",
      static_cast<double>(s.bytesOut));
  One(out, "cumbre_datagrams_in_total", "counter", "Datagrams received.",
      static_cast<double>(s.datagramsIn));
  One(out, "cumbre_datagrams_out_total", "counter", "Datagrams sent.",
      static_cast<double>(s.datagramsOut));
  One(out, "cumbre_malformed_total", "counter", "Malformed datagrams dropped.",
      static_cast<double>(s.malformed));
  Labelled(out, "cumbre_refusals_total", "reason", "Room operations refused, by reason.",
           s.refusals);
  Labelled(out, "cumbre_disconnects_total", "cause",
           "Connections ended, by cause (peer_left: the peer closed it).", s.disconnects);
  Family(out, "cumbre_tick_seconds", "histogram",
         "Server work per pass: handling what arrived and sending.");
  // Prometheus buckets are cumulative. With two bounds and counts of 3, 2 and 1, the lines read 3,
  // 5 and, for +Inf, 6; that last one comes from the total, so the extra slot is not read here.
  uint64_t cumulative = 0;
  for (size_t i = 0; i < kTickBuckets.size(); ++i) {
    cumulative += s.tick.counts[i];
    out += fmt::format("cumbre_tick_seconds_bucket{{le=\"{}\"}} {}\n", kTickBuckets[i], cumulative);
  }
  out += fmt::format("cumbre_tick_seconds_bucket{{le=\"+Inf\"}} {}\n", s.tick.count);
  out += fmt::format("cumbre_tick_seconds_sum {}\ncumbre_tick_seconds_count {}\n",
                     s.tick.sumSeconds, s.tick.count);
  if (s.directoryReachable) {
    One(out, "cumbre_directory_reachable", "gauge", "1 while the lobby directory answers.",
        *s.directoryReachable ? 1 : 0);
  }
  return out;
}

// Adds to the time of the current pass, so several events handled in one pass make a single
// observation. Time the transport spends waiting between calls is not included.
template <class F>
void Meter::Timed(F&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  passSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Meter::OnPeerConnected(engine::net::PeerId peer, int64_t nowMs) {
  Timed([&] { inner_.OnPeerConnected(peer, nowMs); });
}

void Meter::OnPeerDatagram(engine::net::PeerId peer, engine::net::Channel channel,
                           std::span<const uint8_t> data, int64_t nowMs) {
  // Counted before the core looks at the data, so malformed datagrams add to the bytes too.
  bytesIn_ += data.size();
  Timed([&] { inner_.OnPeerDatagram(peer, channel, data, nowMs); });
}

void Meter::OnPeerDisconnected(engine::net::PeerId peer, int64_t nowMs) {
  Timed([&] { inner_.OnPeerDisconnected(peer, nowMs); });
}

void Meter::Flush(int64_t nowMs) {
  Timed([&] { inner_.Flush(nowMs); });
  // Flush marks the end of a pass: the sum collected since the previous Flush becomes one
  // histogram entry and starts again from zero. This relies on the transport calling Flush once
  // per pass.
  tick_.Observe(passSeconds_);
  passSeconds_ = 0;
}

void Meter::Send(engine::net::PeerId peer, engine::net::Channel channel,
                 engine::net::Bytes datagram) {
  // The size has to be read before the datagram is moved away. Send is not timed itself: when the
  // core calls it while handling an event, Timed is already running.
  bytesOut_ += datagram.size();
  if (output_) output_->Send(peer, channel, std::move(datagram));
}

void Meter::Disconnect(engine::net::PeerId peer, engine::net::DisconnectCause cause) {
  if (output_) output_->Disconnect(peer, cause);
}

// Reads the core and the meter without a lock, so it must be called on the thread that drives
// them, as main does between passes.
MetricsSnapshot Meter::Snapshot(const Server& core) const {
  MetricsSnapshot s;
  s.rooms = core.rooms().roomCount();
  s.players = core.rooms().playerCount();
  s.peers = core.peerCount();
  const ServerStats& stats = core.stats();
  s.messagesIn = stats.messagesIn;
  s.messagesOut = stats.messagesOut;
  s.datagramsIn = stats.datagramsIn;
  s.datagramsOut = stats.datagramsOut;
  s.malformed = stats.malformed;
  s.bytesIn = bytesIn_;
  s.bytesOut = bytesOut_;
  // This reason appears only once something has been refused; a zero count adds no line.
  if (uint64_t refused = core.rooms().refusedOperations()) s.refusals["room_operation"] = refused;
  for (const auto& [code, count] : core.rooms().refusals())
    s.refusals[std::string(ErrorName(code))] = count;
  for (const auto& [cause, count] : stats.disconnects) {
    // No cause means that the peer closed the connection itself, which gets a name of its own; the
    // other causes use the protocol's names in snake case.
    std::string name = cause == engine::net::DisconnectCause::None
                           ? "peer_left"
                           : Snake(engine::net::CauseName(cause));
    s.disconnects[name] = count;
  }
  s.tick = tick_;
  return s;
}

MetricsServer::MetricsServer() : http_(std::make_unique<httplib::Server>()) {}

MetricsServer::~MetricsServer() {
  // stop() makes the listening call return; without it the join would wait forever. If Start
  // failed or was never called, there is no thread to join.
  http_->stop();
  if (thread_.joinable()) thread_.join();
}

bool MetricsServer::Start(const engine::net::HostPort& address, std::string& error) {
  http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
    MetricsSnapshot snapshot;
    {
      // The lock covers only the copy. Rendering happens outside it, so a slow request does not
      // hold up the server's thread in Publish. Until the first Publish, the page shows a default
      // snapshot.
      std::lock_guard lock(mutex_);
      snapshot = latest_;
    }
    response.set_content(RenderMetrics(snapshot), "text/plain; version=0.0.4");
  });
  // Both ways of binding end in one number: the port in use, or a value of 0 or less on failure.
  int port = address.port == 0
                 ? http_->bind_to_any_port(address.host)
                 : (http_->bind_to_port(address.host, address.port) ? address.port : -1);
  if (port <= 0) {
    error = fmt::format("cannot listen for metrics on {}", address.ToString());
    return false;
  }
  port_ = static_cast<uint16_t>(port);
  // The port is bound already, so a failure was reported to the caller above, and the thread only
  // has to accept requests. It uses `this`, which must stay in place until the destructor has
  // joined it.
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  return true;
}

// Replaces the previous snapshot whole, so a request sees figures from one moment and never a
// mixture of two.
void MetricsServer::Publish(MetricsSnapshot snapshot) {
  std::lock_guard lock(mutex_);
  latest_ = std::move(snapshot);
}

}  // namespace server
