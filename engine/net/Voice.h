#pragma once
// The voice switches the game sets: the own microphone, the broadcast trigger (push to talk)
// and deafening. Audio is not carried yet; the switches decide what would be.
#include "engine/net/RoomClient.h"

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

  // Own voice would go out: in a room, microphone and broadcast trigger both open.
  bool Transmitting() const;
  // Other players' voices would be heard.
  bool Receiving() const;

 private:
  const RoomClient& room_;
  bool microphoneMuted_ = false;
  bool broadcastMuted_ = false;
  bool deafened_ = false;
};

}  // namespace engine::net
