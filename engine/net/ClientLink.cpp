/*
 * Runs one client connection over a transport, from connecting to its reported end. Open and
 * Reopen both go through Start; after that Poll handles incoming events and Send empties the
 * outgoing builders. open_ holds from a successful start, up_ only from the transport's Connected
 * event, so messages queued in between wait in the builders. NowMs feeds both the silence check
 * and the pings.
 */
#include "engine/net/ClientLink.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"

namespace engine::net {

namespace {
constexpr int64_t kMaxKeepAliveMs = 1000;
}

ClientLink::ClientLink(std::unique_ptr<ClientTransport> transport)
    : transport_(std::move(transport)) {}

ClientLink::~ClientLink() {
  Close();
}

std::optional<DisconnectCause> ClientLink::Open(const std::string& region, Message hello) {
  Close();
  hello_ = std::move(hello);
  return Start([&] { return transport_->Connect(region); });
}

std::optional<DisconnectCause> ClientLink::Reopen(const HostPort& address) {
  Close();
  return Start([&] { return transport_->ConnectTo(address); });
}

std::optional<DisconnectCause> ClientLink::Start(
    const std::function<std::optional<DisconnectCause>()>& connect) {
  // A kick cause left from an earlier connection would otherwise be reported for the next loss.
  kickCause_ = DisconnectCause::None;
  // The silence clock restarts before connecting, so the timeout also limits the connection
  // attempt.
  lastHeard_ = lastPing_ = NowMs();
  if (std::optional<DisconnectCause> failed = connect()) return failed;
  open_ = true;
  return std::nullopt;
}

void ClientLink::Close() {
  if (!open_) return;
  transport_->Close();
  open_ = false;
  up_ = false;
  out_[0].Take();
  out_[1].Take();
}

void ClientLink::Queue(const Message& message, Channel channel) {
  if (open_) out_[static_cast<int>(channel)].Add(message);
}

void ClientLink::Poll(const MessageHandler& onMessage, const LostHandler& lost) {
  if (!open_) return;
  std::vector<TransportEvent> events;
  transport_->Poll(events);
  for (TransportEvent& event : events) {
    // A handler called for an earlier event may have closed the link; the remaining events are
    // then dropped.
    if (!open_) return;
    lastHeard_ = NowMs();
    if (event.kind == TransportEvent::Kind::Connected) {
      up_ = true;
      // The hello skips the builders, so it goes out ahead of everything queued while connecting.
      transport_->Send(Channel::Reliable, EncodeMessage(hello_));
      transport_->Flush();
      lastPing_ = lastHeard_;
      continue;
    }
    if (event.kind == TransportEvent::Kind::Disconnected) {
      // A kick message names its cause before the connection drops, and that cause wins over the
      // transport's.
      return End(kickCause_ != DisconnectCause::None ? kickCause_ : event.cause, lost);
    }
    DecodeResult decoded = DecodeDatagram(event.data);
    if (!decoded.ok()) {
      log::Warn("client: dropped a malformed datagram from the server: {}", decoded.error);
      continue;
    }
    for (const Message& message : decoded.messages) {
      if (!open_) return;
      if (const auto* pong = std::get_if<msg::Pong>(&message)) {
        // The ping carries only the low 32 bits of the clock, so the clock is cut to the same
        // width here.
        roundTripMs_ = static_cast<uint32_t>(NowMs()) - pong->time;
      } else if (const auto* kick = std::get_if<msg::Kick>(&message)) {
        kickCause_ = kick->cause;
        log::Warn("client: the server closes the connection ({}): {}", CauseName(kick->cause),
                  LogText(kick->message));
      } else {
        onMessage(message);
      }
    }
  }
  if (open_ && NowMs() - lastHeard_ > timeoutMs_) {
    End(up_ ? DisconnectCause::ClientTimeout : DisconnectCause::ExceptionOnConnect, lost);
  }
}

void ClientLink::Send() {
  if (!up_) return;
  int64_t now = NowMs();
  if (now - lastPing_ >= KeepAliveMs()) {
    Queue(msg::Ping{static_cast<uint32_t>(now)});
    lastPing_ = now;
  }
  bool sent = false;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    for (Bytes& datagram : out_[channel].Take()) {
      transport_->Send(static_cast<Channel>(channel), std::move(datagram));
      sent = true;
    }
  }
  if (sent) transport_->Flush();
}

int64_t ClientLink::KeepAliveMs() const {
  // A timeout of 10000 gives 2500, capped to 1000; 2000 gives 500; 3 gives 0, raised to 1.
  return std::clamp<int64_t>(timeoutMs_ / 4, 1, kMaxKeepAliveMs);
}

void ClientLink::End(DisconnectCause cause, const LostHandler& lost) {
  // Closing comes first, so the handler finds the link closed and may open it again.
  Close();
  lost(cause);
}

}  // namespace engine::net
