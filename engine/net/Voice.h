#pragma once
// Voice chat over the room service. The game sets three switches: the own microphone, the
// broadcast trigger (push to talk) and deafening. VoiceChat carries the sound: it takes the
// microphone's samples in 20 ms frames, encodes those the switches let out and sends them on
// the room's voice channel; it decodes what the other players of the room send, keeps a short
// queue per speaker (frames lost on the way are concealed), and plays the mix of all speakers
// through the audio source the game gives it.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SampleStream.h"
#include "engine/audio/VoiceCodec.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/net/RoomCallbacks.h"
#include "engine/net/RoomClient.h"

namespace engine {
class Context;
class VoiceInput;
}  // namespace engine

namespace engine::net {

class VoiceSwitches {
 public:
  explicit VoiceSwitches(const RoomClient& room) : room_(room) {}

  void SetMicrophoneMuted(bool muted) { microphoneMuted_ = muted; }
  bool MicrophoneMuted() const { return microphoneMuted_; }
  void SetBroadcastMuted(bool muted) { broadcastMuted_ = muted; }
  bool BroadcastMuted() const { return broadcastMuted_; }
  void SetDeafened(bool deafened) { deafened_ = deafened; }
  bool Deafened() const { return deafened_; }

  // Own voice goes out: in a room, microphone and broadcast trigger both open.
  bool Transmitting() const;
  // Other players' voices are heard.
  bool Receiving() const;

 private:
  const RoomClient& room_;
  bool microphoneMuted_ = false;
  bool broadcastMuted_ = false;
  bool deafened_ = false;
};

// What arrived from one speaker.
struct SpeakerStats {
  uint64_t frames = 0;     // decoded
  uint64_t concealed = 0;  // lost on the way and stood in for
  uint64_t dropped = 0;    // late, repeated, undecodable, or past the queue
};

class VoiceChat : public System, private RoomCallbacks {
 public:
  // A speaker's queue starts playing once it holds this many frames (40 ms against jitter)...
  static constexpr size_t kStartFrames = 2;
  // ...and holds at most this many (200 ms): beyond it the oldest sound goes, so a speaker
  // never falls further behind.
  static constexpr size_t kMaxQueuedFrames = 10;
  // Lost frames stood in for when a later one arrives; a longer gap restarts the speaker.
  static constexpr uint32_t kMaxConcealedFrames = 3;

  VoiceChat(RoomClient& room, VoiceInput& microphone);
  ~VoiceChat() override;
  VoiceChat(const VoiceChat&) = delete;
  VoiceChat& operator=(const VoiceChat&) = delete;

  // The client's voice chat, installed on first use on its room client and its platform's
  // microphone.
  static VoiceChat& Of(Context& context);

  VoiceSwitches& switches() { return switches_; }
  const VoiceSwitches& switches() const { return switches_; }
  // The source the other players' voices play through (a 2D source, say); none: not heard.
  void SetOutput(AudioSource* source);
  // The mix of the other players' voices, as the output source reads it.
  std::shared_ptr<SampleStream> mix() const;

  // Frames this client sent so far, and their encoded bytes.
  uint64_t framesSent() const { return framesSent_; }
  uint64_t bytesSent() const { return bytesSent_; }
  // What arrived from a player of the room; null when nothing did.
  const SpeakerStats* Speaker(int32_t actor) const;

  void BeginFrame(float dt) override;
  // Takes what the microphone captured and sends the whole frames the switches let out.
  void NetworkSend() override;

 private:
  class Mix;

  void OnVoice(int32_t sender, uint32_t sequence, const Bytes& frame);
  void OnPlayerLeftRoom(const Player& player) override;
  void OnLeftRoom() override;
  void OnDisconnected(DisconnectCause cause) override;

  RoomClient& room_;
  VoiceInput& microphone_;
  VoiceSwitches switches_;
  VoiceEncoder encoder_;
  std::vector<float> captured_;  // less than a frame, waiting for the rest
  uint32_t sequence_ = 0;
  uint64_t framesSent_ = 0;
  uint64_t bytesSent_ = 0;
  std::shared_ptr<Mix> mix_;
  Ref<AudioSource> output_;
};

}  // namespace engine::net
