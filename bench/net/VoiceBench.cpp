// Voice: what a 20 ms frame costs to encode and decode, and the bytes a speaker puts on the
// network each second, over the in-process service, with and without the transport's headers.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/VoiceCodec.h"
#include "engine/net/RoomClient.h"
#include "engine/net/Voice.h"
#include "engine/platform/VoiceInput.h"
#include "server/InProcessService.h"
#include "tests/support/VoiceSignal.h"

namespace {

using namespace engine;
using namespace engine::net;

const std::vector<float>& Voice() {
  static const std::vector<float> signal = cumbre::test::VoiceLikeSignal(2);
  return signal;
}

std::span<const float> Frame(size_t n) {
  const size_t frames = Voice().size() / kVoiceFrameSamples;
  return std::span(Voice()).subspan((n % frames) * kVoiceFrameSamples, kVoiceFrameSamples);
}

void BM_VoiceEncodeFrame(benchmark::State& state) {
  VoiceEncoder encoder;
  size_t n = 0, bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> encoded = encoder.Encode(Frame(n++));
    bytes += encoded.size();
    benchmark::DoNotOptimize(encoded);
  }
  state.counters["bytes_per_frame"] = double(bytes) / double(n);
  state.counters["codec_kbit_per_second"] = double(bytes) / double(n) * 50 * 8 / 1000;
}
BENCHMARK(BM_VoiceEncodeFrame);

void BM_VoiceDecodeFrame(benchmark::State& state) {
  VoiceEncoder encoder;
  std::vector<std::vector<uint8_t>> encoded;
  for (size_t n = 0; n < Voice().size() / kVoiceFrameSamples; ++n) {
    encoded.push_back(encoder.Encode(Frame(n)));
  }
  VoiceDecoder decoder;
  std::vector<float> out;
  size_t n = 0;
  for (auto _ : state) {
    decoder.Decode(encoded[n++ % encoded.size()], out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_VoiceDecodeFrame);

// What one speaker sends and the server relays to one listener, per second of speech: the
// datagrams as the transport is handed them (voice frames, their framing, keep-alive pings),
// and the same with UDP/IPv4 (28 bytes) and ENet (about 12 bytes) headers on each datagram.
void BM_VoiceBytesPerSpeaker(benchmark::State& state) {
  constexpr int kSeconds = 10;
  constexpr double kHeaderBytes = 28 + 12;
  double up = 0, down = 0, upWithHeaders = 0;
  for (auto _ : state) {
    server::InProcessService service(1);
    RoomClient speaker(service.CreateClient()), listener(service.CreateClient());
    ScriptedVoiceInput microphone, quiet;
    VoiceChat speaking(speaker, microphone), listening(listener, quiet);
    auto step = [&] {
      for (RoomClient* c : {&speaker, &listener}) c->Service();
      speaking.NetworkSend();
      listening.NetworkSend();
      service.Advance(10);
    };
    speaker.Connect({"us", "1", "s"});
    listener.Connect({"us", "1", "l"});
    for (int i = 0; i < 20; ++i) step();
    speaker.CreateRoom("r", {});
    for (int i = 0; i < 20; ++i) step();
    listener.JoinRoom("r");
    for (int i = 0; i < 20; ++i) step();
    const SimStats before = service.network().ClientStats()[0];
    const SimStats heardBefore = service.network().ClientStats()[1];
    constexpr size_t kChunk = kVoiceSampleRate / 100;
    for (size_t at = 0; at < size_t{kSeconds} * kVoiceSampleRate; at += kChunk) {
      microphone.Feed(std::span(Voice()).subspan(at % (Voice().size() - kChunk), kChunk));
      step();
    }
    const SimStats after = service.network().ClientStats()[0];
    const SimStats heardAfter = service.network().ClientStats()[1];
    up = double(after.bytesToServer - before.bytesToServer) / kSeconds;
    down = double(heardAfter.bytesToClients - heardBefore.bytesToClients) / kSeconds;
    upWithHeaders =
        up + double(after.datagramsToServer - before.datagramsToServer) / kSeconds * kHeaderBytes;
  }
  state.counters["speaker_kbit_per_second"] = up * 8 / 1000;
  state.counters["speaker_kbit_per_second_with_headers"] = upWithHeaders * 8 / 1000;
  state.counters["listener_kbit_per_second"] = down * 8 / 1000;
}
BENCHMARK(BM_VoiceBytesPerSpeaker)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
