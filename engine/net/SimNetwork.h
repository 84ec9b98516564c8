#pragma once
// The in-process network: several client transports and one server handler in one process,
// delivered only when the test advances the network's clock. Each link can add latency, jitter,
// loss, duplication and reordering, all drawn from one seeded generator, so a run replays
// exactly. A client transport may connect again after its connection ended, as a new
// connection of the same peer id. The reliable channel behaves as a reliable ordered channel does
// (a lost datagram is resent after a delay and holds back those behind it; duplicates are dropped);
// the unreliable channel loses, duplicates and reorders for real, and by default drops a datagram
// older than one already delivered, as a sequenced channel does.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/net/Transport.h"

namespace engine::net {

struct LinkConditions {
  int latencyMs = 0;
  int jitterMs = 0;
  double loss = 0;
  double duplicate = 0;
  // Chance that an unreliable datagram is held back long enough to arrive after later ones.
  double reorder = 0;
  int resendMs = 50;
  bool sequenceUnreliable = true;
};

// What the transports were handed, counted as they send (before loss or duplication): the
// bytes a player's link would carry, without the transport's own headers.
struct SimStats {
  uint64_t datagramsToServer = 0;
  uint64_t datagramsToClients = 0;
  uint64_t bytesToServer = 0;
  uint64_t bytesToClients = 0;
};

class SimNetwork : public ServerOutput {
 public:
  explicit SimNetwork(uint64_t seed, LinkConditions defaults = {});
  ~SimNetwork() override;
  SimNetwork(const SimNetwork&) = delete;
  SimNetwork& operator=(const SimNetwork&) = delete;

  // The server every client connects to. The network must outlive its client transports.
  void AttachServer(ServerHandler& server) { server_ = &server; }
  std::unique_ptr<ClientTransport> CreateClient();
  std::unique_ptr<ClientTransport> CreateClient(const LinkConditions& conditions);

  // Advances the clock by `ms`, one millisecond at a time: what is due is delivered, then the
  // server flushes.
  void Advance(int64_t ms);
  int64_t now() const { return now_; }

  // Cuts (or restores) the link of a client's peer id both ways: nothing gets through.
  void SetCut(PeerId peer, bool cut);
  // The whole network's counts, and each client link's, in the order the clients were created.
  const SimStats& stats() const { return stats_; }
  std::vector<SimStats> ClientStats() const;

  void Send(PeerId peer, Channel channel, Bytes datagram) override;
  void Disconnect(PeerId peer, DisconnectCause cause) override;

 private:
  class Client;
  struct Direction;
  struct Link;
  enum class ItemKind { Data, Connect, Disconnect };
  struct Item {
    PeerId peer = 0;
    bool toServer = false;
    Channel channel = Channel::Reliable;
    uint64_t sequence = 0;
    ItemKind kind = ItemKind::Data;
    Bytes data;
    DisconnectCause cause = DisconnectCause::None;
    uint32_t epoch = 0;  // of the connection that sent it
  };

  void Transmit(Link& link, bool toServer, Item item);
  void Schedule(int64_t at, const Item& item);
  void Arrive(Item item);
  void Deliver(Link& link, Item item);
  void DeliverToServer(Link& link, const Item& item);
  // The server reaches the client's current connection only, and only while it is open.
  static bool ServerMaySend(const Link* link);
  Link* Find(PeerId peer);
  static void Count(SimStats& stats, bool toServer, size_t bytes);
  int64_t Delay(const LinkConditions& c);
  bool Chance(double p);

  LinkConditions defaults_;
  std::mt19937_64 random_;
  ServerHandler* server_ = nullptr;
  std::map<PeerId, std::unique_ptr<Link>> links_;
  std::multimap<std::pair<int64_t, uint64_t>, Item> queue_;
  uint64_t queueOrder_ = 0;
  int64_t now_ = 0;
  PeerId nextPeer_ = 1;
  SimStats stats_;
};

}  // namespace engine::net
