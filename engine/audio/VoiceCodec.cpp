/*
 * Wraps Opus to turn frames of mono samples into packets and back. The encoder and the decoder
 * each own an Opus state that carries over from frame to frame, so every speaker's stream needs
 * its own, fed in order, with Conceal called in the place of a lost frame. If a state fails to
 * start, its pointer stays null and the methods test for that before using it.
 */
#include "engine/audio/VoiceCodec.h"

#include <opus.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

struct VoiceEncoder::State {
  OpusEncoder* encoder = nullptr;
  ~State() {
    if (encoder) opus_encoder_destroy(encoder);
  }
};

struct VoiceDecoder::State {
  OpusDecoder* decoder = nullptr;
  ~State() {
    if (decoder) opus_decoder_destroy(decoder);
  }
};

VoiceEncoder::VoiceEncoder(int bitrate) : state_(std::make_unique<State>()) {
  int error = OPUS_OK;
  state_->encoder = opus_encoder_create(kVoiceSampleRate, 1, OPUS_APPLICATION_VOIP, &error);
  if (error != OPUS_OK) {
    log::Error("voice: the encoder does not start ({}); no voice is sent", opus_strerror(error));
    state_->encoder = nullptr;
    return;
  }
  opus_encoder_ctl(state_->encoder, OPUS_SET_BITRATE(bitrate));
  // Constrained variable rate keeps every frame near the average, so the rate a server allows
  // a speaker is never crossed by a burst of loud speech.
  opus_encoder_ctl(state_->encoder, OPUS_SET_VBR_CONSTRAINT(1));
  opus_encoder_ctl(state_->encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
  opus_encoder_ctl(state_->encoder, OPUS_SET_COMPLEXITY(5));  // phones
}

// Defaulted here and not in the header, because unique_ptr needs the complete State to delete it.
VoiceEncoder::~VoiceEncoder() = default;

std::vector<uint8_t> VoiceEncoder::Encode(std::span<const float> frame) {
  if (!state_->encoder || frame.size() != static_cast<size_t>(kVoiceFrameSamples)) return {};
  // The buffer's size is also the limit Opus must keep to. At 16000 bit/s a 20 ms frame averages
  // 40 bytes, so 400 leaves ample room.
  std::vector<uint8_t> out(kVoiceMaxEncodedBytes);
  opus_int32 size = opus_encode_float(state_->encoder, frame.data(), kVoiceFrameSamples, out.data(),
                                      static_cast<opus_int32>(out.size()));
  // Errors come back as negative numbers and must be caught before the cast to size_t, which would
  // make a huge size of them.
  if (size < 0) {
    log::Error("voice: a frame does not encode ({}); it is not sent", opus_strerror(size));
    return {};
  }
  out.resize(static_cast<size_t>(size));
  return out;
}

VoiceDecoder::VoiceDecoder() : state_(std::make_unique<State>()) {
  int error = OPUS_OK;
  state_->decoder = opus_decoder_create(kVoiceSampleRate, 1, &error);
  if (error != OPUS_OK) {
    log::Error("voice: the decoder does not start ({}); voice is not heard", opus_strerror(error));
    state_->decoder = nullptr;
  }
}

VoiceDecoder::~VoiceDecoder() = default;

bool VoiceDecoder::Decode(std::span<const uint8_t> encoded, std::vector<float>& out) {
  // Empty input has to be refused here: Opus takes a length of 0 as a lost packet and would make
  // up a frame instead of failing.
  if (!state_->decoder || encoded.empty()) return false;
  // Decoding goes to a local buffer so that `out` changes only on success.
  std::vector<float> samples(kVoiceFrameSamples);
  int decoded =
      opus_decode_float(state_->decoder, encoded.data(), static_cast<opus_int32>(encoded.size()),
                        samples.data(), kVoiceFrameSamples, 0);
  // A frame of another length than ours is as foreign as one that does not decode.
  if (decoded != kVoiceFrameSamples) return false;
  out = std::move(samples);
  return true;
}

void VoiceDecoder::Conceal(std::vector<float>& out) {
  // Whatever happens next, the caller gets a full frame: silence if there is no decoder or
  // concealment fails.
  out.assign(kVoiceFrameSamples, 0.0f);
  if (!state_->decoder) return;
  // Null data with length 0 asks Opus to conceal a loss from its state, and the frame size tells
  // it how much is missing.
  if (opus_decode_float(state_->decoder, nullptr, 0, out.data(), kVoiceFrameSamples, 0) < 0) {
    std::fill(out.begin(), out.end(), 0.0f);  // silence stands in instead
  }
}

}  // namespace engine
