// The decoders against well-formed and malformed input, and the fuzz entry points over a seed
// corpus and deterministic mutations of it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/audio/VoiceCodec.h"
#include "engine/core/Log.h"
#include "engine/net/Limits.h"
#include "engine/net/Protocol.h"
#include "engine/net/fuzz/FuzzTargets.h"

namespace cumbre::test {
namespace {

using namespace engine;
using namespace engine::net;

// One real encoded frame of a tone.
Bytes VoiceFrameBytes() {
  // A quiet sine at 0.3 amplitude that fills exactly one frame of kVoiceFrameSamples samples.
  std::vector<float> tone(kVoiceFrameSamples);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(0.02f * float(i));
  // A new encoder per call, so a frame carries over no state from an earlier one made here.
  return VoiceEncoder().Encode(tone);
}

// Feeds the round-trip test, the batch datagram and the fuzz corpus, so a message added here is
// covered by all three. Together the messages must still fit in one datagram, because Datagram()
// hands back just the first one.
std::vector<Message> Samples() {
  RoomOptions options;
  options.maxPlayers = 4;
  options.properties = {{"G", 0}, {"R", 1}, {"MAP", 3}};
  options.lobbyKeys = {"MAP"};
  // Mixes the kinds of value in one argument list and ends with a list inside the list, whose
  // second element is a default-made Value, so nesting and the empty value go through the codec
  // too.
  ValueList nested{Value(true),
                   Value(-5),
                   Value(2.5f),
                   Value("x"),
                   Value(Vec2(1, 2)),
                   Value(Vec3(1, 2, 3)),
                   Value(Quat(1, 0, 0, 0)),
                   Value(ValueList{Value(1), Value()})};
  return {msg::Hello{kProtocolVersion, "1", "ana301", "eu"},
          msg::JoinRandom{{{"MAP", 3}}, true, "", options},
          msg::CreateRoom{"room", options},
          msg::Rpc{1001, "PickupRpc", RpcTarget::AllViaServer, nested},
          msg::Stream{1001, 42, {Value(0.5f), Value(Vec3(1, 2, 3)), Value(90.0f)}},
          msg::Instantiate{1001, "Player", {1, 2, 3}, Quat(0.7f, 0, 0.7f, 0), 0, {Value(7)}},
          msg::RoomJoined{
              true, "room", 4, true, true, {{"G", 0}}, {{1, "ana301", {{"Weapon", -1}}}}, 1, 1, 3},
          msg::ChatMessages{"Ombrelquisto", {"ana"}, {"hola"}},
          msg::Kick{DisconnectCause::MaxCcuReached, "full"},
          msg::OperationFailed{Operation::JoinRoom, ErrorCode::RoomFull, "full"},
          msg::RoomList{{{"room", 1, 4, true, true, {{"MAP", 3}}}}, true},
          msg::RoomPlayers{{{2, "bo", {{"Weapon", 2}}}}},
          msg::VoiceFrame{7, VoiceFrameBytes()},
          msg::VoiceEvent{2, 7, VoiceFrameBytes()},
          msg::RejoinRoom{"room", 2, std::string(32, 'a'), 17},
          msg::RoomAck{17},
          msg::RejoinTicket{std::string(32, 'a'), 30000},
          msg::RoomRejoined{},
          msg::PlayerActivity{2, false}};
}

// A join snapshot in three parts and a room list in two, as a joining client receives them.
Bytes SplitSnapshot() {
  // The order is the point: players 1, 2 and 3 arrive in separate messages, RoomJoined first, and
  // the two room lists differ in their flag, true then false.
  std::vector<Bytes> datagrams{
      EncodeMessage(
          msg::RoomJoined{false, "r", 4, true, true, {{"G", 0}}, {{1, "ana", {}}}, 1, 3, -1, 3}),
      EncodeMessage(msg::RoomPlayers{{{2, "bo", {{"Weapon", 2}}}}}),
      EncodeMessage(msg::RoomPlayers{{{3, "fuzz", {}}}}),
      EncodeMessage(msg::Instantiated{1001, 1, 1, "Player", {}, kIdentity, 0, {}}),
      EncodeMessage(msg::RoomList{{{"a", 1, 4, true, true, {}}}, true}),
      EncodeMessage(msg::RoomList{{{"b", 2, 4, true, true, {}}}, false}),
      EncodeMessage(msg::VoiceEvent{1, 1, VoiceFrameBytes()}),
      EncodeMessage(msg::VoiceEvent{1, 3, VoiceFrameBytes()})};
  // Packs the eight datagrams into one buffer, since a fuzz entry point takes a single pointer and
  // size.
  return fuzz::FrameDatagrams(datagrams);
}

// Returns the builder's first datagram and drops further ones, so the messages must fit in one and
// the list must not be empty. The batch check in the round-trip test compares message counts and
// would show a spill.
Bytes Datagram(const std::vector<Message>& messages) {
  DatagramBuilder builder;
  for (const Message& m : messages) builder.Add(m);
  return builder.Take().front();
}

// Compares encodings instead of messages: encode, decode, encode again. A field that decodes to
// something else makes the second encoding differ from the first.
TEST(Decoder, EveryMessageSurvivesTheRoundTrip) {
  for (const Message& m : Samples()) {
    Bytes once = EncodeMessage(m);
    DecodeResult decoded = DecodeDatagram(once);
    ASSERT_TRUE(decoded.ok()) << MessageName(m) << ": " << decoded.error;
    ASSERT_EQ(decoded.messages.size(), 1u);
    EXPECT_EQ(decoded.messages[0].index(), m.index());
    EXPECT_EQ(EncodeMessage(decoded.messages[0]), once) << MessageName(m);
  }
  // The same messages back to back in one datagram, which checks that the decoder finds where each
  // ends and the next begins.
  DecodeResult batch = DecodeDatagram(Datagram(Samples()));
  EXPECT_TRUE(batch.ok());
  EXPECT_EQ(batch.messages.size(), Samples().size());
}

// Hand-made msgpack for the cases an encoder of ours never writes.
struct Malformed {
  // Becomes the last part of the test's name, so it must be unique and made of characters gtest
  // accepts there.
  const char* name;
  Bytes bytes;
  // A fragment of the expected error, so that a case refused for some other reason fails.
  const char* fault;
};

// A voice frame one byte over the limit.
Bytes OversizedVoiceFrame() {
  // 0xc4 opens a msgpack binary whose length is one byte, so the limit plus one must not pass 255.
  // With the limit at 160, as the EmptyVoiceFrame case has it, the length byte is 161 and the
  // whole message 5 + 161 = 166 bytes.
  Bytes bytes{0x93, 0x33, 0x01, 0xc4, static_cast<uint8_t>(kMaxVoiceFrameBytes + 1)};
  bytes.resize(bytes.size() + kMaxVoiceFrameBytes + 1, 0x55);
  return bytes;
}

class DecoderRejects : public ::testing::TestWithParam<Malformed> {};

TEST_P(DecoderRejects, WithAReason) {
  DecodeResult result = DecodeDatagram(GetParam().bytes);
  EXPECT_FALSE(result.ok());
  // A refused datagram gives no messages at all, not even those decoded before the fault.
  EXPECT_TRUE(result.messages.empty());
  EXPECT_NE(result.error.find(GetParam().fault), std::string::npos) << result.error;
}

// In msgpack 0x9N opens an array of N elements; here the first is the message type and the rest
// its fields, numbered from 0. So MissingField is type 4 with "r" as field 0 and nothing for field
// 1. Truncated announces five characters (0xa5) and brings one. The two Huge cases announce about
// 4.3 billion elements and 2.1 billion bytes with nothing behind them, so an announced size must
// not be believed. 0xff as a type reads as -1. An empty voice frame fails on its range, an
// oversized one already as undecodable.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderRejects,
    ::testing::Values(
        Malformed{"Empty", {}, "empty datagram"},
        Malformed{"NotAnArray", {0x05}, "not a non-empty array"},
        Malformed{"UnknownType", {0x91, 0x7f}, "unknown message type"},
        Malformed{"NegativeType", {0x91, 0xff}, "unknown message type"},
        Malformed{"MissingField", {0x92, 0x04, 0xa1, 'r'}, "field 1 is missing"},
        Malformed{"ExtraField", {0x93, 0x05, 0xa1, 'r', 0x01}, "fields where"},
        Malformed{"WrongFieldKind", {0x92, 0x05, 0x07}, "expected a string"},
        Malformed{"Truncated", {0x92, 0x05, 0xa5, 'r'}, "undecodable"},
        Malformed{"HugeArrayHeader", {0xdd, 0xff, 0xff, 0xff, 0xff}, "undecodable"},
        Malformed{"HugeString", {0x92, 0x05, 0xdb, 0x7f, 0xff, 0xff, 0xff}, "undecodable"},
        Malformed{"EnumOutOfRange", {0x95, 0x0f, 0x01, 0xa1, 'm', 0x09, 0x90}, "out of range"},
        Malformed{"IntTooWide", {0x92, 0x0c, 0xd3, 0x7f, 0, 0, 0, 0, 0, 0, 0}, "integer in range"},
        Malformed{
            "BadExtSize", {0x95, 0x0f, 0x01, 0xa1, 'm', 0x00, 0x91, 0xd4, 0x02, 0x00}, "bad ext"},
        Malformed{"TrailingGarbage", {0x91, 0x01, 0xc1}, "undecodable"},
        Malformed{"EmptyVoiceFrame", {0x93, 0x33, 0x01, 0xc4, 0x00}, "outside 1..160"},
        Malformed{"VoiceFrameOverTheLimit", OversizedVoiceFrame(), "undecodable"},
        Malformed{"VoiceFrameAsText", {0x93, 0x33, 0x01, 0xa1, 'x'}, "expected a binary frame"},
        Malformed{"BinaryAsAValue",
                  {0x95, 0x0f, 0x01, 0xa1, 'm', 0x00, 0x91, 0xc4, 0x01, 0x00},
                  "not allowed"}),
    [](const auto& info) { return info.param.name; });

// A number that is not finite, in each place a float sits in a value.
struct NonFinite {
  const char* name;
  Value value;
  // Lets gtest print a case by its name; without it gtest would fall back to dumping the object's
  // bytes.
  friend void PrintTo(const NonFinite& c, std::ostream* os) { *os << c.name; }
};

class DecoderRefusesNonFinite : public ::testing::TestWithParam<NonFinite> {};

// Every message that carries the value, as a call argument, a stream value, a property value
// and, for vectors and rotations, an instantiation pose.
std::vector<Message> Carrying(const Value& v) {
  // These four take any kind of value. The stream wraps it in a list, so there the check has to
  // look one level down.
  std::vector<Message> messages{
      msg::Rpc{1001, "x", RpcTarget::All, {v}}, msg::Stream{1001, 1, {Value(ValueList{v})}},
      msg::SetRoomProperties{{{"k", v}}}, msg::RpcEvent{1001, "x", {v}, 1}};
  // A pose field is typed, so just a vector fits the position. The rotation stays the identity,
  // which leaves the value under test as the sole fault.
  if (v.Is<Vec3>()) {
    messages.push_back(msg::Instantiate{1001, "Box", v.AsVec3(), kIdentity, 0, {}});
  }
  if (v.Is<Quat>()) {
    messages.push_back(msg::Instantiate{1001, "Box", {}, v.AsQuat(), 0, {}});
  }
  return messages;
}

TEST_P(DecoderRefusesNonFinite, InEveryMessageThatCarriesIt) {
  for (const Message& m : Carrying(GetParam().value)) {
    SCOPED_TRACE(MessageName(m));
    DecodeResult result = DecodeDatagram(EncodeMessage(m));
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("not finite"), std::string::npos) << result.error;
    // Asks about the message itself, not its bytes: RequestFault must find the fault without the
    // decoder's help.
    EXPECT_NE(RequestFault(m), "");
  }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One case per component, so a check that skips one fails under that component's name. InAList
// puts the NaN behind a finite element, so looking at the first element is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderRefusesNonFinite,
    ::testing::Values(
        NonFinite{"FloatNaN", Value(kNaN)}, NonFinite{"FloatInf", Value(kInf)},
        NonFinite{"FloatMinusInf", Value(-kInf)},
        NonFinite{"InAList", Value(ValueList{Value(1), Value(kNaN)})},
        NonFinite{"Vec2X", Value(Vec2(kNaN, 0))}, NonFinite{"Vec2Y", Value(Vec2(0, kInf))},
        NonFinite{"Vec3X", Value(Vec3(kNaN, 0, 0))}, NonFinite{"Vec3Y", Value(Vec3(0, -kInf, 0))},
        NonFinite{"Vec3Z", Value(Vec3(0, 0, kInf))}, NonFinite{"QuatW", Value(Quat(kNaN, 0, 0, 0))},
        NonFinite{"QuatX", Value(Quat(1, kInf, 0, 0))},
        NonFinite{"QuatY", Value(Quat(1, 0, -kInf, 0))},
        NonFinite{"QuatZ", Value(Quat(1, 0, 0, kNaN))}),
    [](const auto& info) { return info.param.name; });

TEST(Decoder, AFloat64BeyondTheFloatRangeIsNotFinite) {
  Bytes encoded = EncodeMessage(msg::Rpc{1001, "x", RpcTarget::All, {Value(1.5f)}});
  // Guards the byte surgery below: 0xca marks a float32 and four data bytes follow, so the marker
  // must sit five bytes from the end.
  ASSERT_EQ(encoded[encoded.size() - 5], 0xca);  // the argument is the last float32
  encoded.resize(encoded.size() - 5);
  // Finite as a double but far above the largest float, about 3.4e38. A check made on the double
  // alone would let it pass.
  const uint8_t big[] = {0xcb, 0x7e, 0x37, 0xe4, 0x3c, 0x88, 0x00, 0x75, 0x9c};  // 1e300
  encoded.insert(encoded.end(), std::begin(big), std::end(big));
  DecodeResult result = DecodeDatagram(encoded);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("not finite"), std::string::npos) << result.error;
  // Finite float64 values within range are still taken.
  encoded.resize(encoded.size() - 9);
  const uint8_t half[] = {0xcb, 0x3f, 0xe0, 0, 0, 0, 0, 0, 0};  // 0.5
  encoded.insert(encoded.end(), std::begin(half), std::end(half));
  EXPECT_TRUE(DecodeDatagram(encoded).ok()) << DecodeDatagram(encoded).error;
}

TEST(Decoder, LimitsOnDepthCountAndSize) {
  ValueList deep{Value(1)};
  // Each round wraps the list once more, so the nesting ends up past the limit: a limit of 4 would
  // give 6 wraps and 7 nested lists.
  for (size_t i = 0; i < kMaxValueDepth + 2; ++i) deep = ValueList{Value(deep)};
  EXPECT_FALSE(DecodeDatagram(EncodeMessage(msg::Rpc{1001, "x", RpcTarget::All, deep})).ok());
  ValueList wide(kMaxListLength + 1, Value(1));
  EXPECT_FALSE(DecodeDatagram(EncodeMessage(msg::Rpc{1001, "x", RpcTarget::All, wide})).ok());
  Bytes big(kMaxDatagramBytes + 1, 0x90);
  EXPECT_FALSE(DecodeDatagram(big).ok());
  Bytes many;
  // The <= makes one ping more than a datagram may hold.
  for (size_t i = 0; i <= kMaxMessagesPerDatagram; ++i) {
    Bytes one = EncodeMessage(msg::Ping{0});
    many.insert(many.end(), one.begin(), one.end());
  }
  EXPECT_FALSE(DecodeDatagram(many).ok());
}

TEST(Decoder, BuilderSplitsAtTheLimitsAndKeepsOrder) {
  DatagramBuilder builder;
  for (int i = 0; i < 600; ++i) builder.Add(msg::Ping{static_cast<uint32_t>(i)});
  std::vector<Bytes> datagrams = builder.Take();
  // Three follows from the current limits; changing them can change this count.
  ASSERT_EQ(datagrams.size(), 3u);
  // Runs on across the datagrams, so a gap or swap inside one or between two breaks the sequence.
  uint32_t expected = 0;
  for (const Bytes& d : datagrams) {
    DecodeResult r = DecodeDatagram(d);
    ASSERT_TRUE(r.ok());
    for (const Message& m : r.messages) EXPECT_EQ(std::get<msg::Ping>(m).time, expected++);
  }
}

TEST(Decoder, BuilderRefusesAMessageOverTheLimitAndKeepsTheRest) {
  // Must exist before the refused Add, whose log line it has to catch.
  log::Capture log;
  DatagramBuilder builder;
  EXPECT_TRUE(builder.Add(msg::Ping{1}));
  // 40 strings of 1000 characters make over 40,000 bytes in a single message, which cannot be
  // split.
  ValueList big(40, Value(std::string(1000, 'x')));
  EXPECT_FALSE(builder.Add(msg::RpcEvent{1001, "Big", big, 1}));
  EXPECT_TRUE(builder.Add(msg::Ping{2}));
  std::vector<Bytes> datagrams = builder.Take();
  // Both pings share one datagram, so the refusal neither lost the pending one nor closed its
  // datagram.
  ASSERT_EQ(datagrams.size(), 1u);
  EXPECT_EQ(DecodeDatagram(datagrams[0]).messages.size(), 2u);
  EXPECT_TRUE(log.Contains("a RpcEvent message of")) << "the refusal is logged";
}

// What runs "briefly in CI": every fuzz entry point over the starting corpus and mutations of it.
TEST(Fuzz, EveryEntryPointSurvivesTheCorpusAndMutations) {
  std::vector<Bytes> corpus;
  for (const Message& m : Samples()) corpus.push_back(EncodeMessage(m));
  corpus.push_back(Datagram(Samples()));
  // A seed for the region settings target, which reads JSON and not msgpack.
  std::string settings = R"({"regions":{"us":{"host":"127.0.0.1","port":5055}}})";
  corpus.emplace_back(settings.begin(), settings.end());
  corpus.push_back(SplitSnapshot());
  using Target = int (*)(const uint8_t*, size_t);
  // Each target gets the whole corpus, including seeds shaped for the others.
  const Target targets[] = {fuzz::Fuzz_datagram, fuzz::Fuzz_value, fuzz::Fuzz_region_settings,
                            fuzz::Fuzz_room_client};
  // A fixed seed makes a failure repeatable. The generator runs on from target to target, so a
  // change to the corpus or the target order changes the later inputs.
  std::mt19937 random(1234);
  for (Target target : targets) {
    for (const Bytes& seed : corpus) target(seed.data(), seed.size());
    for (int i = 0; i < 3000; ++i) {
      Bytes input = corpus[random() % corpus.size()];
      int edits = 1 + static_cast<int>(random() % 4);
      // Erasing or cutting can empty the input; stopping then avoids a remainder by zero in the
      // next line.
      for (int e = 0; e < edits && !input.empty(); ++e) {
        size_t at = random() % input.size();
        switch (random() % 4) {
          case 0:
            input[at] = static_cast<uint8_t>(random());
            break;
          case 1:
            input.erase(input.begin() + static_cast<long>(at));
            break;
          case 2:
            // Inserts before an existing byte, so this edit never appends at the end.
            input.insert(input.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
            break;
          case 3:
            // Cuts at a position below the size, so at least one byte goes, and all of them when
            // it is 0.
            input.resize(at);
            break;
        }
      }
      // The input may be empty by now, so a target must cope with size 0 and a pointer that may be
      // null.
      target(input.data(), input.size());
    }
  }
  // Results are ignored: the test passes if no call crashes or hangs.
  SUCCEED();
}

}  // namespace
}  // namespace cumbre::test
