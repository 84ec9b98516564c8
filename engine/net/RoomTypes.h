#pragma once
// What the room client hands the game: players, the sender of a call, the room, an
// instantiation, and the state stream a view writes and reads.
#include <cstdint>
#include <string>

#include "engine/core/Value.h"
#include "engine/net/Protocol.h"

namespace engine::net {

struct ConnectSettings {
  std::string region = "us";
  std::string appVersion = "1";
  std::string nickname;
};

struct Player {
  int32_t actor = 0;
  std::string nickname;
  PropertyTable properties;
  bool isLocal = false;
  // False while the player's connection is gone and the room keeps its seat for a rejoin.
  bool active = true;
};

// Who sent a remote call or stream update, as the server saw it, and the view it came on.
struct Sender {
  int32_t actor = 0;
  std::string nickname;
  bool isMaster = false;
  int32_t viewId = 0;
  int32_t viewOwner = 0;
};

struct RoomState {
  std::string name;
  int32_t maxPlayers = 0;
  bool open = true;
  bool visible = true;
  PropertyTable properties;
};

// What the service announced, and whether this client owns it.
struct Instantiation : msg::Instantiated {
  bool isMine = false;
};

// The values of one view's state update, written by the controlling client and read in the
// same order by the others. Reading past the end gives nil.
class StateStream {
 public:
  StateStream() = default;
  explicit StateStream(ValueList received) : values_(std::move(received)), writing_(false) {}

  bool IsWriting() const { return writing_; }
  void SendNext(Value value) { values_.push_back(std::move(value)); }
  Value ReceiveNext() { return next_ < values_.size() ? values_[next_++] : Value(); }
  size_t Count() const { return values_.size(); }
  ValueList Take() { return std::move(values_); }

 private:
  ValueList values_;
  size_t next_ = 0;
  bool writing_ = true;
};

// What a network view gives the room client: its calls and its state stream.
class ViewHandler {
 public:
  virtual ~ViewHandler() = default;
  virtual void OnRemoteCall(const std::string& method, const ValueList& args,
                            const Sender& sender) = 0;
  // Writing on the controlling client at each serialization tick; reading elsewhere, with the
  // sender.
  virtual void OnSerialize(StateStream& /*stream*/, const Sender* /*sender*/) {}
};

}  // namespace engine::net
