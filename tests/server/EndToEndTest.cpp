// cumbre-server on loopback with real ENet clients: started on a free port, stopped at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/net/ChatClient.h"
#include "engine/net/EnetClientTransport.h"
#include "engine/net/EnetLibrary.h"
#include "engine/net/Voice.h"
#include "engine/platform/VoiceInput.h"
#include "server/EnetServer.h"
#include "tests/server/Harness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/VoiceExpect.h"

namespace cumbre::test {
namespace {

using testsupport::ServerProcess;

struct ChatInbox : ChatListener {
  void OnMessages(const std::string&, const std::vector<std::string>& senders,
                  const std::vector<std::string>& messages) override {
    for (size_t i = 0; i < messages.size(); ++i) lines.push_back(senders[i] + ": " + messages[i]);
  }
  std::vector<std::string> lines;
};

// The region "us" at the server on loopback `port`.
RegionSettings Loopback(uint16_t port) {
  RegionSettings regions;
  regions.Set("us", {"127.0.0.1", port});
  return regions;
}

// Calls `serve` until `done` holds or `seconds` of wall time pass; bounded so a broken server
// fails instead of hanging.
template <class Serve, class Done>
bool ServeUntil(Serve serve, Done done, int seconds = 3) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) serve();
  return done();
}

// A connection from the raw ENet `host` to the server on loopback `port`.
ENetPeer* ConnectRaw(ENetHost* host, uint16_t port) {
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  return enet_host_connect(host, &address, kChannelCount, 0);
}

TEST(EndToEnd, TwoRealClientsJoinCallWriteAndChat) {
  ServerProcess server;
  ASSERT_NE(server.port(), 0) << "cumbre-server did not start";
  const RegionSettings regions = Loopback(server.port());

  TestClient a(std::make_unique<EnetClientTransport>(regions, 2000));
  TestClient b(std::make_unique<EnetClientTransport>(regions, 2000));
  ChatInbox inbox;
  ChatClient chat(std::make_unique<EnetClientTransport>(regions, 2000), inbox);
  auto until = [&](auto done) {
    return ServeUntil(
        [&] {
          a.room.Service();
          b.room.Service();
          chat.Service();
        },
        done);
  };

  a.room.Connect({"us", "1", "ana301"});
  b.room.Connect({"us", "1", "bo402"});
  chat.Connect({"us", "app", "1", "ana"});
  ASSERT_TRUE(
      until([&] { return a.room.IsConnected() && b.room.IsConnected() && chat.IsConnected(); }));

  RoomOptions options;
  options.maxPlayers = 4;
  options.properties = {{"G", 0}};
  a.room.CreateRoom("e2e", options);
  ASSERT_TRUE(until([&] { return a.room.InRoom(); }));
  b.room.JoinRoom("e2e");
  ASSERT_TRUE(until([&] { return b.room.InRoom() && a.room.Players().size() == 2; }));
  EXPECT_EQ(b.room.MasterClient()->nickname, "ana301");

  int32_t view = a.room.Instantiate("Player", {}, kIdentity);
  ASSERT_TRUE(until([&] { return b.views.contains(view); }));
  b.room.Rpc(view, "ChatRpc", RpcTarget::AllViaServer, {Value("hola")});
  a.room.SetRoomProperties({{"G", 1}});
  ASSERT_TRUE(until([&] {
    return a.View(view).calls.size() == 1 && b.View(view).calls.size() == 1 &&
           b.room.Room().properties.at("G") == Value(1);
  }));
  EXPECT_EQ(a.View(view).calls[0], R"(ChatRpc(["hola"]) from 2 bo402)");

  chat.Subscribe("Ombrelquisto", 10);
  chat.Publish("Ombrelquisto", "hi");
  ASSERT_TRUE(until([&] { return !inbox.lines.empty(); }));
  EXPECT_EQ(inbox.lines[0], "ana: hi");

  b.room.Disconnect();
  ASSERT_TRUE(until([&] { return a.room.Players().size() == 1; }));
  a.room.Disconnect();
  chat.Disconnect();
  EXPECT_EQ(server.Stop(), 0);
}

// A voice fed to one real client's microphone, in real time, comes out of the other's mix.
TEST(EndToEnd, AVoiceTravelsBetweenTwoRealClients) {
  ServerProcess server;
  ASSERT_NE(server.port(), 0) << "cumbre-server did not start";
  const RegionSettings regions = Loopback(server.port());
  TestClient a(std::make_unique<EnetClientTransport>(regions, 2000));
  TestClient b(std::make_unique<EnetClientTransport>(regions, 2000));
  ScriptedVoiceInput microphone, silence;
  VoiceChat speaking(a.room, microphone), listening(b.room, silence);
  auto serve = [&] {
    for (TestClient* c : {&a, &b}) c->room.Service();
    speaking.NetworkSend();
    listening.NetworkSend();
  };
  auto until = [&](auto done) { return ServeUntil(serve, done); };
  a.room.Connect({"us", "1", "ana"});
  b.room.Connect({"us", "1", "bo"});
  ASSERT_TRUE(until([&] { return a.room.IsConnected() && b.room.IsConnected(); }));
  a.room.CreateRoom("voice", {});
  ASSERT_TRUE(until([&] { return a.room.InRoom(); }));
  b.room.JoinRoom("voice");
  ASSERT_TRUE(until([&] { return b.room.InRoom() && a.room.Players().size() == 2; }));

  // Every 20 ms of wall time the speaker's microphone takes a frame of the voice and the
  // listener's audio reads a frame of its mix, as a device would.
  const std::vector<float> sent = VoiceLikeSignal(2);
  std::vector<float> heard;
  std::vector<float> frame(kVoiceFrameSamples);
  const auto start = std::chrono::steady_clock::now();
  for (size_t frames = 0; frames * kVoiceFrameSamples < sent.size() + kVoiceRate / 2;) {
    serve();
    if (std::chrono::steady_clock::now() < start + std::chrono::milliseconds(20 * frames)) continue;
    const size_t at = frames * kVoiceFrameSamples;
    if (at + kVoiceFrameSamples <= sent.size()) microphone.Feed({sent.data() + at, frame.size()});
    listening.mix()->Read(frame);
    heard.insert(heard.end(), frame.begin(), frame.end());
    ++frames;
  }
  ExpectHeardAsSent(sent, heard);
  a.room.Disconnect();
  b.room.Disconnect();
  EXPECT_EQ(server.Stop(), 0);
}

// Alone in a room, a client that streams every tick hears from the server only through its
// keep-alive; both ends time out after 600 ms of silence, and the client streams for 2 s.
TEST(EndToEnd, ALoneStreamingClientOutlivesTheTimeout) {
  constexpr int kTimeoutMs = 600;
  ServerProcess server("warn", {"--timeout-ms", std::to_string(kTimeoutMs)});
  ASSERT_NE(server.port(), 0) << "cumbre-server did not start";
  const RegionSettings regions = Loopback(server.port());
  TestClient a(std::make_unique<EnetClientTransport>(regions, kTimeoutMs));
  a.room.SetTimeoutMs(kTimeoutMs);
  auto serve = [&](auto done, int seconds) {
    return ServeUntil([&] { a.room.Service(); }, done, seconds);
  };

  a.room.Connect({"us", "1", "solo"});
  ASSERT_TRUE(serve([&] { return a.room.IsConnected(); }, 3));
  a.room.CreateRoom("alone", {});
  ASSERT_TRUE(serve([&] { return a.room.InRoom(); }, 3));
  int32_t view = a.room.Instantiate("Player", {}, kIdentity);
  a.View(view).outgoing = Value(1);
  serve([&] { return !a.room.InRoom(); }, 2);
  EXPECT_TRUE(a.room.InRoom());
  EXPECT_EQ(a.recorder.events,
            (std::vector<std::string>{"connected", "created room", "joined room"}));
  a.room.Disconnect();
  EXPECT_EQ(server.Stop(), 0);
}

// With a reconnection window, a client that goes silent past the timeout (its process stalled,
// its network gone) is kept in its room as inactive; once it runs again it opens a new connection
// by itself, takes its seat back and gets what the room did meanwhile.
TEST(EndToEnd, AStalledClientTakesItsSeatBackOnANewConnection) {
  constexpr int kTimeoutMs = 600;
  ServerProcess server("warn",
                       {"--timeout-ms", std::to_string(kTimeoutMs), "--player-ttl-ms", "10000"});
  ASSERT_NE(server.port(), 0) << "cumbre-server did not start";
  RegionSettings regions;
  regions.Set("us", {"127.0.0.1", server.port()});
  TestClient a(std::make_unique<EnetClientTransport>(regions, kTimeoutMs));
  TestClient b(std::make_unique<EnetClientTransport>(regions, kTimeoutMs));
  a.room.SetTimeoutMs(kTimeoutMs);
  b.room.SetTimeoutMs(kTimeoutMs);
  // Serves `clients` until `done` holds or 5 s of wall time pass.
  auto serve = [](std::vector<TestClient*> clients, auto done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      for (TestClient* c : clients) c->room.Service();
    }
    return done();
  };

  a.room.Connect({"us", "1", "ana"});
  b.room.Connect({"us", "1", "bo"});
  ASSERT_TRUE(serve({&a, &b}, [&] { return a.room.IsConnected() && b.room.IsConnected(); }));
  a.room.CreateRoom("window", {});
  ASSERT_TRUE(serve({&a, &b}, [&] { return a.room.InRoom(); }));
  b.room.JoinRoom("window");
  ASSERT_TRUE(serve({&a, &b}, [&] { return b.room.InRoom() && a.room.Players().size() == 2; }));
  int32_t character = b.room.Instantiate("Player", {}, kIdentity);
  ASSERT_TRUE(serve({&a, &b}, [&] { return a.views.contains(character); }));

  // b stalls: only a runs, until the server has let a know.
  ASSERT_TRUE(serve({&a}, [&] { return a.recorder.Has("inactive 2"); }));
  a.room.SetRoomProperties({{"G", 1}});
  int32_t crate = a.room.Instantiate("Crate", {}, kIdentity);
  ASSERT_TRUE(serve({&a}, [&] { return a.room.Room().properties.contains("G"); }));

  ASSERT_TRUE(
      serve({&a, &b}, [&] { return b.recorder.Has("rejoined room") && b.views.contains(crate); }));
  ASSERT_TRUE(serve({&a, &b}, [&] { return a.recorder.Has("active 2"); }));
  EXPECT_EQ(b.room.Room().properties.at("G"), Value(1));
  EXPECT_EQ(b.room.LocalActor(), 2);
  EXPECT_TRUE(a.views.contains(character));
  EXPECT_FALSE(a.recorder.Has("left 2"));
  EXPECT_FALSE(b.recorder.Has("disconnected ServerTimeout"));
  b.room.Rpc(crate, "Ring", RpcTarget::Others, {Value(1)});
  ASSERT_TRUE(serve({&a, &b}, [&] { return !a.View(crate).calls.empty(); }));
  EXPECT_EQ(a.View(crate).calls[0], "Ring([1]) from 2 bo");
  b.room.Disconnect();
  ASSERT_TRUE(serve({&a}, [&] { return a.recorder.Has("left 2"); }));
  a.room.Disconnect();
  EXPECT_EQ(server.Stop(), 0);
}

// The server core on ENet in this process, with a raw ENet peer that connects and then vanishes
// without a goodbye: ENet times the connection out, and the server says so once.
TEST(EndToEnd, AVanishedPeerIsLoggedOnceWhenItsConnectionTimesOut) {
  server::ServerConfig config;
  config.timeoutMs = 60000;  // the core's own timeout stays out of the way
  server::Server core(config);
  server::EnetServer enet(core);
  core.SetOutput(&enet);
  std::string error;
  ASSERT_TRUE(enet.Start({"127.0.0.1", 0, 8, 300}, error)) << error;
  ENetHost* client = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
  ASSERT_NE(client, nullptr);
  ENetPeer* peer = ConnectRaw(client, enet.port());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  ENetEvent event;
  bool connected = false;
  while (!connected && std::chrono::steady_clock::now() < deadline) {
    enet.Pass(1);
    while (enet_host_service(client, &event, 1) > 0) {
    }
    connected = core.peerCount() == 1;
  }
  ASSERT_TRUE(connected);
  log::Capture capture;
  enet_peer_reset(peer);  // gone, and the server is not told
  enet_host_destroy(client);
  const char* line = "peer 1 disconnected (ServerTimeout): its connection timed out";
  while (!capture.Contains(line) && std::chrono::steady_clock::now() < deadline) enet.Pass(5);
  for (int i = 0; i < 20; ++i) enet.Pass(5);
  EXPECT_EQ(capture.Count(line), 1u);
  EXPECT_EQ(core.peerCount(), 0u);
}

// The server sends voice on the voice channel, so a client's state streams and voices are
// sequenced apart.
TEST(EndToEnd, VoiceReachesAListenerOnTheVoiceChannel) {
  server::Server core({});
  server::EnetServer enet(core);
  core.SetOutput(&enet);
  std::string error;
  ASSERT_TRUE(enet.Start({"127.0.0.1", 0, 8, 2000}, error)) << error;
  const RegionSettings regions = Loopback(enet.port());
  TestClient speaker(std::make_unique<EnetClientTransport>(regions, 2000));
  ENetHost* listener = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
  ASSERT_NE(listener, nullptr);
  ENetPeer* peer = ConnectRaw(listener, enet.port());
  std::vector<int> voiceChannels;  // the channel of every VoiceEvent the listener receives
  bool listenerUp = false;
  auto serve = [&] {
    enet.Pass(1);
    speaker.room.Service();
    ENetEvent event;
    while (enet_host_service(listener, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) listenerUp = true;
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      DecodeResult decoded = DecodeDatagram({event.packet->data, event.packet->dataLength});
      for (const Message& m : decoded.messages) {
        if (std::holds_alternative<msg::VoiceEvent>(m)) voiceChannels.push_back(event.channelID);
      }
      enet_packet_destroy(event.packet);
    }
  };
  auto until = [&](auto done) { return ServeUntil(serve, done); };
  speaker.room.Connect({"us", "1", "ana"});
  ASSERT_TRUE(until([&] { return speaker.room.IsConnected() && listenerUp; }));
  speaker.room.CreateRoom("v", {});
  ASSERT_TRUE(until([&] { return speaker.room.InRoom(); }));
  DatagramBuilder join;
  join.Add(msg::Hello{kProtocolVersion, "1", "raw", "us"});
  join.Add(msg::JoinRoom{"v"});
  Bytes datagram = join.Take().front();
  enet_peer_send(peer, 0,
                 enet_packet_create(datagram.data(), datagram.size(), ENET_PACKET_FLAG_RELIABLE));
  ASSERT_TRUE(until([&] { return speaker.room.Players().size() == 2; }));
  speaker.room.SendVoice(1, Bytes(30, 7));
  ASSERT_TRUE(until([&] { return !voiceChannels.empty(); }));
  EXPECT_EQ(voiceChannels, std::vector<int>{static_cast<int>(Channel::Voice)});
  speaker.room.Disconnect();
  enet_peer_reset(peer);
  enet_host_destroy(listener);
}

}  // namespace
}  // namespace cumbre::test
