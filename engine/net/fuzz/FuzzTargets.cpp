/*
 * Feeds arbitrary bytes to the decoders and traps when a result breaks a rule. The datagram and
 * value targets decode, encode and decode again, then compare the two results. The region settings
 * target checks what the parser accepted. The room client target drives a real client and its
 * voice chat through a scripted transport that replays the input as server datagrams.
 */
#include "engine/net/fuzz/FuzzTargets.h"

#include <msgpack.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/net/Limits.h"
#include "engine/net/Protocol.h"
#include "engine/net/RegionSettings.h"
#include "engine/net/RoomClient.h"
#include "engine/net/ValueCodec.h"
#include "engine/net/Voice.h"
#include "engine/platform/VoiceInput.h"

namespace engine::net::fuzz {

namespace {

Bytes Reencode(const DecodeResult& decoded) {
  Bytes out;
  for (const Message& m : decoded.messages) {
    Bytes one = EncodeMessage(m);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

void Check(bool condition) {
  // Stops the process in every build, unlike assert, so the fuzzer records the input as a crash.
  if (!condition) __builtin_trap();
}

// A server that says what the fuzzer wrote, on a clock that does not move.
class ScriptedTransport : public ClientTransport {
 public:
  // Connecting succeeds at once, but the client learns of it only at its next Poll.
  std::optional<DisconnectCause> Connect(const std::string&) override {
    TransportEvent connected;
    connected.kind = TransportEvent::Kind::Connected;
    Push(std::move(connected));
    return std::nullopt;
  }
  void Send(Channel, Bytes) override {}
  void Flush() override {}
  void Close() override {}
  void Poll(std::vector<TransportEvent>& out) override {
    for (TransportEvent& e : pending_) out.push_back(std::move(e));
    pending_.clear();
  }
  int64_t NowMs() const override { return 0; }
  void Deliver(Bytes datagram) {
    TransportEvent received;
    received.data = std::move(datagram);
    Push(std::move(received));
  }
  void Deliver(const Message& message) { Deliver(EncodeMessage(message)); }

 private:
  void Push(TransportEvent e) { pending_.push_back(std::move(e)); }
  std::vector<TransportEvent> pending_;
};

}  // namespace

int Fuzz_datagram(const uint8_t* data, size_t size) {
  DecodeResult decoded = DecodeDatagram({data, size});
  if (!decoded.ok()) return 0;
  Bytes once = Reencode(decoded);
  DecodeResult again = DecodeDatagram(once);
  // Compares the first encoding with the second, not with the input, which may be a different
  // encoding of the same messages.
  Check(again.ok() && Reencode(again) == once);
  return 0;
}

int Fuzz_value(const uint8_t* data, size_t size) {
  if (size > kMaxDatagramBytes) return 0;
  try {
    // The limits are for array, map, string, binary, ext and nesting, in that order. An ext of 32
    // leaves room for a 16-byte Quat and for wrong sizes that ReadValue has to refuse. Going over
    // a limit throws, and is caught below.
    msgpack::object_handle handle = msgpack::unpack(
        reinterpret_cast<const char*>(data), size, nullptr, nullptr,
        msgpack::unpack_limit(kMaxListLength, kMaxProperties, kMaxTextLength, 0, 32, 16));
    Value value;
    std::string error;
    if (!ReadValue(handle.get(), value, error)) return 0;
    msgpack::sbuffer buffer;
    PackValue(buffer, value);
    msgpack::object_handle back = msgpack::unpack(buffer.data(), buffer.size());
    Value again;
    Check(ReadValue(back.get(), again, error));
    // The kind is compared as well as the text, so a float that came back as an int is caught even
    // if both print alike.
    Check(again.ToString() == value.ToString() && again.kind() == value.kind());
  } catch (const std::exception&) {
    // Undecodable msgpack is the unpacker's to reject.
  }
  return 0;
}

int Fuzz_region_settings(const uint8_t* data, size_t size) {
  std::string error;
  std::optional<RegionSettings> settings =
      RegionSettings::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
  // An error text must come with every failure and never with a success.
  Check(settings.has_value() == error.empty());
  if (!settings) return 0;
  for (const auto& [region, address] : settings->regions()) {
    Check(!address.host.empty() && address.port > 0);
  }
  return 0;
}

int Fuzz_room_client(const uint8_t* data, size_t size) {
  // The client's warnings about what it drops would be most of the run.
  log::Level console = log::GetLevel();
  log::SetLevel(log::Level::Off);
  auto owned = std::make_unique<ScriptedTransport>();
  // Taken before the move, because the client owns the transport from then on.
  ScriptedTransport& server = *owned;
  RoomClient client(std::move(owned));
  // Voice frames that arrive go through the voice decoder too.
  ScriptedVoiceInput microphone;
  // Declared after the client and the microphone, so it is destroyed first, while the room it
  // unhooks from still exists.
  VoiceChat voice(client, microphone);
  client.Connect({"us", "1", "fuzz"});
  server.Deliver(msg::Welcome{});
  server.Deliver(msg::LobbyJoined{});
  client.Service();
  client.JoinRoom("r");
  for (size_t at = 0; at + 2 <= size;) {
    size_t length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
    at += 2;
    // A length beyond the input is cut to what is left: 00 05 followed by two bytes delivers those
    // two. Length 0 delivers an empty datagram and still advances past its prefix, so the loop
    // ends.
    length = std::min(length, size - at);
    server.Deliver(Bytes(data + at, data + at + length));
    at += length;
    client.Service();
  }
  Check(client.Players().size() <= static_cast<size_t>(kMaxPlayersPerRoom));
  Check(client.RoomList().size() <= kMaxListedRooms);
  // Restored so that the next run in this process starts from the same level.
  log::SetLevel(console);
  return 0;
}

Bytes FrameDatagrams(const std::vector<Bytes>& datagrams) {
  Bytes framed;
  for (const Bytes& d : datagrams) {
    // High byte first, so 258 bytes are announced as 01 02. Two bytes hold at most 65535, which is
    // the longest datagram this form can carry.
    framed.push_back(static_cast<uint8_t>(d.size() >> 8));
    framed.push_back(static_cast<uint8_t>(d.size()));
    framed.insert(framed.end(), d.begin(), d.end());
  }
  return framed;
}

}  // namespace engine::net::fuzz
