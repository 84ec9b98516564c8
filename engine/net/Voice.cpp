#include "engine/net/Voice.h"

namespace engine::net {

bool VoiceSwitches::Transmitting() const {
  return room_.InRoom() && !microphoneMuted_ && !broadcastMuted_;
}

bool VoiceSwitches::Receiving() const {
  return room_.InRoom() && !deafened_;
}

}  // namespace engine::net
