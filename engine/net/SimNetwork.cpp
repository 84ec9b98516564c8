/*
 * Simulates, inside one process and on a virtual clock, the datagram links between clients and one
 * server. Whatever either end sends goes through Transmit, which numbers it and decides its delay,
 * loss and duplication, then waits in a queue ordered by arrival time. Advance moves the clock and
 * hands due items to Arrive, which filters and orders them; Deliver then passes them to the
 * server's callbacks or to the client's inbox, which Poll empties. The random draws share one
 * seeded generator, so an extra draw changes the outcomes after it.
 */
#include "engine/net/SimNetwork.h"

#include <algorithm>

namespace engine::net {

struct SimNetwork::Direction {
  uint64_t nextSequence[kChannelCount] = {};
  uint64_t expectedReliable = 0;
  std::map<uint64_t, Item> heldBack;
  // Per channel: each unreliable channel is sequenced on its own.
  bool anyUnreliable[kChannelCount] = {};
  uint64_t lastUnreliable[kChannelCount] = {};
};

// Each end has its own closed flag because it learns of the other's closing only when the
// Disconnect item arrives, which a cut link can prevent.
struct SimNetwork::Link {
  LinkConditions conditions;
  bool cut = false;
  bool clientClosed = false;
  bool serverClosed = false;
  // Each connection the client opens on the link is a new epoch; what an older one sent is
  // dropped on arrival. The server side knows the epoch of the last connect it took.
  uint32_t epoch = 0;
  uint32_t serverEpoch = 0;
  bool opened = false;           // the client connected on it before
  bool serverConnected = false;  // the server took a connect on it
  SimStats stats;
  Direction up;    // client to server
  Direction down;  // server to client
  std::vector<TransportEvent> inbox;

  // A new connection after an earlier one: fresh channels, nothing left over.
  void Reopen() {
    // The server's flags and serverEpoch stay as they were, so that DeliverToServer can tell, when
    // the new connect arrives, that the earlier connection never ended.
    ++epoch;
    clientClosed = false;
    up = {};
    down = {};
    inbox.clear();
  }
};

// Keeps a reference to the network, which must outlive it because the destructor's Close still
// uses it.
class SimNetwork::Client : public ClientTransport {
 public:
  Client(SimNetwork& net, PeerId peer) : net_(net), peer_(peer) {}
  ~Client() override { Close(); }

  std::optional<DisconnectCause> Connect(const std::string&) override {
    Link* link = net_.Find(peer_);
    if (!link) return DisconnectCause::ExceptionOnConnect;
    if (link->opened) link->Reopen();
    link->opened = true;
    net_.Transmit(*link, true, Item{peer_, true, Channel::Reliable, 0, ItemKind::Connect, {}, {}});
    return std::nullopt;
  }
  void Send(Channel channel, Bytes datagram) override {
    Link* link = net_.Find(peer_);
    if (!link || link->clientClosed) return;
    // Counted once, before Transmit decides the datagram's fate, so lost datagrams are included
    // while resends and duplicates are not.
    Count(net_.stats_, true, datagram.size());
    Count(link->stats, true, datagram.size());
    net_.Transmit(*link, true,
                  Item{peer_, true, channel, 0, ItemKind::Data, std::move(datagram), {}});
  }
  void Flush() override {}
  void Close() override {
    Link* link = net_.Find(peer_);
    if (!link || link->clientClosed) return;
    // Deliver drops what arrives for a closed client, so it gets no Disconnected event for its own
    // Close, and a second Close, such as the destructor's, sends nothing.
    link->clientClosed = true;
    link->inbox.clear();
    net_.Transmit(*link, true,
                  Item{peer_, true, Channel::Reliable, 0, ItemKind::Disconnect, {}, {}});
  }
  void Poll(std::vector<TransportEvent>& out) override {
    Link* link = net_.Find(peer_);
    if (!link) return;
    std::move(link->inbox.begin(), link->inbox.end(), std::back_inserter(out));
    link->inbox.clear();
  }
  int64_t NowMs() const override { return net_.now(); }

 private:
  SimNetwork& net_;
  PeerId peer_;
};

SimNetwork::SimNetwork(uint64_t seed, LinkConditions defaults)
    : defaults_(defaults), random_(seed) {}

SimNetwork::~SimNetwork() = default;

std::unique_ptr<ClientTransport> SimNetwork::CreateClient() {
  return CreateClient(defaults_);
}

std::unique_ptr<ClientTransport> SimNetwork::CreateClient(const LinkConditions& conditions) {
  PeerId peer = nextPeer_++;
  links_[peer] = std::make_unique<Link>();
  links_[peer]->conditions = conditions;
  return std::make_unique<Client>(*this, peer);
}

void SimNetwork::Advance(int64_t ms) {
  for (int64_t step = 0; step < ms; ++step) {
    ++now_;
    // Schedule puts nothing in the current millisecond, so replies sent while items arrive cannot
    // extend this loop; even without latency they wait for the next step.
    while (!queue_.empty() && queue_.begin()->first.first <= now_) {
      Item item = std::move(queue_.begin()->second);
      queue_.erase(queue_.begin());
      Arrive(std::move(item));
    }
    if (server_) server_->Flush(now_);
  }
}

void SimNetwork::SetCut(PeerId peer, bool cut) {
  if (Link* link = Find(peer)) link->cut = cut;
}

bool SimNetwork::ServerMaySend(const Link* link) {
  // After a client reconnects, the epochs differ until the server takes the new connect; what it
  // sends for the old connection meanwhile is dropped and not counted.
  return link && !link->serverClosed && link->serverEpoch == link->epoch;
}

void SimNetwork::Send(PeerId peer, Channel channel, Bytes datagram) {
  Link* link = Find(peer);
  if (!ServerMaySend(link)) return;
  Count(stats_, false, datagram.size());
  Count(link->stats, false, datagram.size());
  Transmit(*link, false, Item{peer, false, channel, 0, ItemKind::Data, std::move(datagram), {}});
}

void SimNetwork::Disconnect(PeerId peer, DisconnectCause cause) {
  Link* link = Find(peer);
  if (!link || link->serverClosed) return;
  link->serverClosed = true;
  if (link->serverEpoch != link->epoch) return;  // the client has moved on
  Transmit(*link, false, Item{peer, false, Channel::Reliable, 0, ItemKind::Disconnect, {}, cause});
}

void SimNetwork::Transmit(Link& link, bool toServer, Item item) {
  Direction& dir = toServer ? link.up : link.down;
  // The number is taken before the cut is checked, so a reliable item lost to a cut leaves a gap,
  // and Arrive holds back later ones until a reconnect restarts the numbering.
  item.sequence = dir.nextSequence[static_cast<int>(item.channel)]++;
  item.epoch = link.epoch;
  if (link.cut) return;
  const LinkConditions& c = link.conditions;
  int64_t at = now_ + Delay(c);
  // A loss on the reliable channel costs time, not the item: with latency 50, no jitter and
  // resendMs 200, two losses in a row make it arrive after 450 ms.
  if (item.channel == Channel::Reliable) {
    while (Chance(c.loss)) at += c.resendMs;
    if (Chance(c.duplicate)) Schedule(at + Delay(c), item);
    Schedule(at, item);
    return;
  }
  if (Chance(c.loss)) return;
  // The extra delay exceeds the longest ordinary one, so later items can overtake: with latency 50
  // and jitter 10, a reordered item takes 111 to 140 ms, an ordinary one at most 60.
  if (Chance(c.reorder)) at += c.latencyMs + c.jitterMs + 1 + static_cast<int64_t>(random_() % 20);
  if (Chance(c.duplicate)) Schedule(at + Delay(c), item);
  Schedule(at, item);
}

void SimNetwork::Schedule(int64_t at, const Item& item) {
  queue_.emplace(std::make_pair(std::max(at, now_ + 1), queueOrder_++), item);
}

void SimNetwork::Arrive(Item item) {
  Link* link = Find(item.peer);
  if (!link || link->cut || item.epoch != link->epoch) return;
  Direction& dir = item.toServer ? link->up : link->down;
  if (item.channel != Channel::Reliable) {
    int c = static_cast<int>(item.channel);
    bool stale = dir.anyUnreliable[c] && item.sequence <= dir.lastUnreliable[c];
    // With sequenceUnreliable, item 3 arriving after 5 is dropped; without it, 3 is delivered and
    // only a repeat of 5, the highest so far, is dropped.
    if (stale && (link->conditions.sequenceUnreliable || item.sequence == dir.lastUnreliable[c])) {
      return;
    }
    dir.anyUnreliable[c] = true;
    dir.lastUnreliable[c] = std::max(dir.lastUnreliable[c], item.sequence);
    return Deliver(*link, std::move(item));
  }
  if (item.sequence < dir.expectedReliable) return;  // a duplicate
  // If 4 is expected, 6 and 5 wait here until 4 arrives and releases all three in order; a second
  // copy of a waiting number is not inserted.
  dir.heldBack.emplace(item.sequence, std::move(item));
  while (!dir.heldBack.empty() && dir.heldBack.begin()->first == dir.expectedReliable) {
    Item next = std::move(dir.heldBack.begin()->second);
    dir.heldBack.erase(dir.heldBack.begin());
    ++dir.expectedReliable;
    Deliver(*link, std::move(next));
  }
}

void SimNetwork::Deliver(Link& link, Item item) {
  if (item.toServer) return DeliverToServer(link, item);
  if (link.clientClosed) return;
  TransportEvent event;
  event.channel = item.channel;
  switch (item.kind) {
    case ItemKind::Connect:
      event.kind = TransportEvent::Kind::Connected;
      break;
    case ItemKind::Data:
      event.kind = TransportEvent::Kind::Received;
      event.data = std::move(item.data);
      break;
    case ItemKind::Disconnect:
      event.kind = TransportEvent::Kind::Disconnected;
      event.cause = item.cause;
      link.clientClosed = true;
      break;
  }
  link.inbox.push_back(std::move(event));
}

void SimNetwork::DeliverToServer(Link& link, const Item& item) {
  if (!server_) return;
  if (item.kind == ItemKind::Connect) {
    // An earlier connection whose goodbye was lost ends first, as a timeout would end it.
    if (link.serverConnected && !link.serverClosed) server_->OnPeerDisconnected(item.peer, now_);
    link.serverConnected = true;
    link.serverClosed = false;
    // Set before OnPeerConnected so that ServerMaySend already accepts what the server sends from
    // inside that call.
    link.serverEpoch = item.epoch;
    server_->OnPeerConnected(item.peer, now_);
    Transmit(link, false, Item{item.peer, false, Channel::Reliable, 0, ItemKind::Connect, {}, {}});
    return;
  }
  if (link.serverClosed) return;
  if (item.kind == ItemKind::Data) {
    server_->OnPeerDatagram(item.peer, item.channel, item.data, now_);
    return;
  }
  link.serverClosed = true;
  server_->OnPeerDisconnected(item.peer, now_);
}

SimNetwork::Link* SimNetwork::Find(PeerId peer) {
  auto it = links_.find(peer);
  return it == links_.end() ? nullptr : it->second.get();
}

std::vector<SimStats> SimNetwork::ClientStats() const {
  std::vector<SimStats> stats;
  for (const auto& [peer, link] : links_) stats.push_back(link->stats);  // peers go up in order
  return stats;
}

void SimNetwork::Count(SimStats& stats, bool toServer, size_t bytes) {
  if (toServer) {
    ++stats.datagramsToServer;
    stats.bytesToServer += bytes;
  } else {
    ++stats.datagramsToClients;
    stats.bytesToClients += bytes;
  }
}

int64_t SimNetwork::Delay(const LinkConditions& c) {
  int64_t jitter = c.jitterMs > 0 ? static_cast<int64_t>(random_() % (c.jitterMs + 1)) : 0;
  return c.latencyMs + jitter;
}

bool SimNetwork::Chance(double p) {
  // A chance of zero draws nothing from the generator; draws are below 1, so a chance of 1 always
  // hits.
  return p > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < p;
}

}  // namespace engine::net
