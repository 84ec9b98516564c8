#pragma once
// A client's end of one service connection, shared by the room and chat clients: it sends the
// hello once the transport is up, decodes what arrives, keeps the link alive, notices a silent
// server, and reports the cause when the link ends.
#include <functional>
#include <memory>
#include <optional>

#include "engine/net/Transport.h"

namespace engine::net {

class ClientLink {
 public:
  using MessageHandler = std::function<void(const Message&)>;
  using LostHandler = std::function<void(DisconnectCause)>;

  explicit ClientLink(std::unique_ptr<ClientTransport> transport);
  ~ClientLink();
  ClientLink(const ClientLink&) = delete;
  ClientLink& operator=(const ClientLink&) = delete;

  // Starts connecting; `hello` goes out as soon as the transport is up. A cause means it failed.
  std::optional<DisconnectCause> Open(const std::string& region, Message hello);
  // Closes the link and opens it again to another server with the same hello.
  std::optional<DisconnectCause> Reopen(const HostPort& address);
  // Ends the link without reporting it.
  void Close();
  bool IsOpen() const { return open_; }

  void Queue(const Message& message, Channel channel = Channel::Reliable);
  // Hands over what arrived, in order; when the link ends, closes it and calls `lost` once.
  void Poll(const MessageHandler& onMessage, const LostHandler& lost);
  // Sends what was queued, one datagram per channel (more only past the size limits), with a
  // ping whenever the keep-alive interval has passed, whatever else goes out: only the server's
  // answer shows a client that does nothing but send that the server is still there.
  void Send();

  int64_t NowMs() const { return transport_->NowMs(); }
  void SetTimeoutMs(int64_t ms) { timeoutMs_ = ms; }
  int64_t RoundTripMs() const { return roundTripMs_; }

 private:
  std::optional<DisconnectCause> Start(
      const std::function<std::optional<DisconnectCause>()>& connect);
  void End(DisconnectCause cause, const LostHandler& lost);
  // A quarter of the timeout, at most a second: several pings fit in the silence it allows.
  int64_t KeepAliveMs() const;

  std::unique_ptr<ClientTransport> transport_;
  Message hello_;
  bool open_ = false;
  bool up_ = false;
  DisconnectCause kickCause_ = DisconnectCause::None;
  DatagramBuilder out_[kChannelCount];
  int64_t lastHeard_ = 0;
  int64_t lastPing_ = 0;
  int64_t timeoutMs_ = 10000;
  int64_t roundTripMs_ = 0;
};

}  // namespace engine::net
