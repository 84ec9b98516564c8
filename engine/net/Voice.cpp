/*
 * Moves voice between the room, the microphone and the audio output. Outgoing sound collects in
 * captured_ until NetworkSend can cut it into whole frames, which are encoded and sent while the
 * switches allow it. Incoming frames arrive through the room's voice hook and go to the Mix, which
 * decodes them into one queue per speaker. The output source pulls from the Mix, which sums the
 * queues. Leaving the room or disconnecting discards every speaker.
 */
#include "engine/net/Voice.h"

#include <algorithm>
#include <deque>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine::net {

bool VoiceSwitches::Transmitting() const {
  return room_.InRoom() && !microphoneMuted_ && !broadcastMuted_;
}

bool VoiceSwitches::Receiving() const {
  return room_.InRoom() && !deafened_;
}

// Every speaker's queue of decoded sound, read by the output source in real time.
class VoiceChat::Mix : public SampleStream {
 public:
  struct Speaker {
    VoiceDecoder decoder;
    std::deque<float> queue;
    bool playing = false;
    bool heard = false;  // a frame arrived, so `last` holds its sequence
    uint32_t last = 0;
    SpeakerStats stats;
  };

  void Read(std::span<float> out) override {
    std::fill(out.begin(), out.end(), 0.0f);
    for (auto& [actor, speaker] : speakers) Play(speaker, out);
    // Clamped once, after all speakers are added: 0.7 and 0.6 sum to 1.3 and come out as 1.0.
    for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
  }

  void Add(int32_t sender, uint32_t sequence, const Bytes& frame) {
    Speaker& speaker = speakers[sender];
    // Sequence numbers wrap: what counts is how far ahead of the last one a frame is.
    const uint32_t ahead = sequence - speaker.last;
    // The unsigned difference handles the wrap: after 4294967295, frame 0 is 1 ahead and accepted,
    // while frame 3 after 5 is 4294967294 ahead and counts as late. The first frame skips this
    // test because there is no earlier one to compare with.
    if (speaker.heard && (ahead == 0 || ahead > UINT32_MAX / 2)) {
      ++speaker.stats.dropped;  // late or repeated
      return;
    }
    std::vector<float> samples;
    // A frame that fails to decode leaves the last sequence unchanged, so the next good frame sees
    // it as lost and conceals it.
    if (!speaker.decoder.Decode(frame, samples)) {
      ++speaker.stats.dropped;
      return;
    }
    if (speaker.heard && ahead - 1 <= kMaxConcealedFrames) {
      for (uint32_t lost = 1; lost < ahead; ++lost) {
        std::vector<float> standIn;
        speaker.decoder.Conceal(standIn);
        Queue(speaker, standIn);
        ++speaker.stats.concealed;
      }
    }
    speaker.heard = true;
    speaker.last = sequence;
    Queue(speaker, samples);
    ++speaker.stats.frames;
  }

  // Drops only the waiting sound; decoder, last sequence and counts stay. Playback then waits for
  // kStartFrames again.
  void Clear() {
    for (auto& [actor, speaker] : speakers) {
      speaker.queue.clear();
      speaker.playing = false;
    }
  }

  std::map<int32_t, Speaker> speakers;

 private:
  static void Queue(Speaker& speaker, const std::vector<float>& samples) {
    speaker.queue.insert(speaker.queue.end(), samples.begin(), samples.end());
    constexpr size_t kMax = kMaxQueuedFrames * kVoiceFrameSamples;
    if (speaker.queue.size() <= kMax) return;
    // Counts whole frames: one more frame on a full queue drops one, and the erase below takes it
    // from the oldest end.
    speaker.stats.dropped += (speaker.queue.size() - kMax) / kVoiceFrameSamples;
    speaker.queue.erase(speaker.queue.begin(), speaker.queue.end() - kMax);
  }

  static void Play(Speaker& speaker, std::span<float> out) {
    // The threshold applies only before playback starts. Once playing, a speaker goes on below it
    // until the queue is empty.
    if (!speaker.playing && speaker.queue.size() < kStartFrames * kVoiceFrameSamples) return;
    speaker.playing = true;
    const size_t count = std::min(out.size(), speaker.queue.size());
    for (size_t i = 0; i < count; ++i) out[i] += speaker.queue[i];
    speaker.queue.erase(speaker.queue.begin(), speaker.queue.begin() + static_cast<long>(count));
    // Ran dry: wait for a little sound again before going on, rather than stutter.
    if (speaker.queue.empty()) speaker.playing = false;
  }
};

VoiceChat::VoiceChat(RoomClient& room, VoiceInput& microphone)
    : room_(room), microphone_(microphone), switches_(room), mix_(std::make_shared<Mix>()) {
  room_.SetVoiceHook([this](int32_t sender, uint32_t sequence, const Bytes& frame) {
    OnVoice(sender, sequence, frame);
  });
  room_.AddCallbackTarget(this);
}

// The hook and the callback registration both point at this object, so they are removed here. The
// room must therefore outlive it.
VoiceChat::~VoiceChat() {
  room_.SetVoiceHook(nullptr);
  room_.RemoveCallbackTarget(this);
  if (output_) output_->Stop();
}

VoiceChat& VoiceChat::Of(Context& context) {
  if (auto* installed = context.Find<VoiceChat>()) return *installed;
  RoomClient& room = RoomClient::Of(context);
  return context.Install<VoiceChat>(room, Platform::Of(context).voiceInput());
}

void VoiceChat::SetOutput(AudioSource* source) {
  // Setting the same source again does not stop it first; a null source stops the old one and
  // leaves no output.
  if (output_ && output_.get() != source) output_->Stop();
  output_ = source;
  if (source) source->PlayStream(mix_);
}

std::shared_ptr<SampleStream> VoiceChat::mix() const {
  return mix_;
}

// The pointer refers into the speaker map and is valid until that player leaves, or the room or
// connection ends.
const SpeakerStats* VoiceChat::Speaker(int32_t actor) const {
  auto it = mix_->speakers.find(actor);
  return it == mix_->speakers.end() ? nullptr : &it->second.stats;
}

void VoiceChat::BeginFrame(float) {
  // Deafened, nothing already queued plays on either.
  if (!switches_.Receiving()) mix_->Clear();
}

void VoiceChat::NetworkSend() {
  std::vector<float> chunk(kVoiceFrameSamples);
  // The microphone is drained whatever the switches say, so sound from before an unmute is
  // never sent after it.
  while (size_t count = microphone_.Read(chunk)) {
    captured_.insert(captured_.end(), chunk.begin(), chunk.begin() + static_cast<long>(count));
  }
  const size_t whole = captured_.size() / kVoiceFrameSamples * kVoiceFrameSamples;
  for (size_t at = 0; at < whole; at += kVoiceFrameSamples) {
    // Muted frames are skipped, not kept: the erase after the loop removes them with the sent
    // ones.
    if (!switches_.Transmitting()) continue;
    std::span<const float> frame(captured_.data() + at, kVoiceFrameSamples);
    Bytes encoded = encoder_.Encode(frame);
    // The sequence advances only when a frame was sent, so muted or unsent frames leave no gap for
    // receivers to conceal.
    if (encoded.empty() || !room_.SendVoice(sequence_ + 1, encoded)) continue;
    ++sequence_;
    ++framesSent_;
    bytesSent_ += encoded.size();
  }
  captured_.erase(captured_.begin(), captured_.begin() + static_cast<long>(whole));
}

void VoiceChat::OnVoice(int32_t sender, uint32_t sequence, const Bytes& frame) {
  // Frames skipped here do not move the speaker's last sequence, so they look like a loss to the
  // first frame accepted later.
  if (!switches_.Receiving()) return;
  mix_->Add(sender, sequence, frame);
}

void VoiceChat::OnPlayerLeftRoom(const Player& player) {
  // Takes the decoder and last sequence too, so if this actor number speaks again, its first frame
  // is not judged against old ones.
  mix_->speakers.erase(player.actor);
}

void VoiceChat::OnLeftRoom() {
  mix_->speakers.clear();
}

void VoiceChat::OnDisconnected(DisconnectCause) {
  mix_->speakers.clear();
}

}  // namespace engine::net
