/*
 * Translates between Message values and the msgpack bytes of a datagram, and holds incoming bytes
 * to the limits. Each message is an array of its type number, which is its index in the Message
 * variant, followed by its fields. A record's Visit names its fields in one order, and
 * FieldCounter, Writer and Reader all go through it, so encoding and decoding follow the same
 * layout. DatagramBuilder packs encoded messages together for sending; DecodeDatagram splits them
 * again and yields either all messages or an error with none.
 */
#include "engine/net/Protocol.h"

#include <fmt/format.h>

#include <array>
#include <msgpack.hpp>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/net/Limits.h"
#include "engine/net/ValueCodec.h"

namespace engine::net {

// These checks decide which numbers the Reader accepts for an enumeration. The range checks name
// the last enumerator, so one appended after it is refused until the bound here moves too.
bool IsValid(RpcTarget v) {
  return v <= RpcTarget::AllBufferedViaServer;
}
bool IsValid(RoomFlag v) {
  return v <= RoomFlag::Visible;
}
bool IsValid(Operation v) {
  return v <= Operation::RejoinRoom;
}
bool IsValid(ErrorCode v) {
  return v >= ErrorCode::Ok && v <= ErrorCode::NotAllowed;
}
// Asks CauseFromValue instead of testing a range, so a cause is valid exactly when that lookup
// knows its number.
bool IsValid(DisconnectCause v) {
  return CauseFromValue(static_cast<int64_t>(v)).has_value();
}

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

// Picks out the record types, those with a Visit member that takes a visitor by reference. The
// record overloads of Writer and Reader, for single records and for lists of them, depend on it.
template <class T>
concept Visitable = requires(T t, int& f) {
  t.Visit(f);
};

// Counts the fields a Visit names without looking at them. A nested record or a list counts as
// one, because it is written as one item of the enclosing array.
struct FieldCounter {
  uint32_t count = 0;
  template <class T>
  void operator()(const T&) {
    ++count;
  }
};

// A msgpack array states its length before its items, so the fields are counted in a pass of their
// own before they are written.
template <class T>
uint32_t FieldCount(const T& t) {
  FieldCounter counter;
  // Visit is not const because the Reader fills fields through it. The counter takes each field by
  // const reference, so dropping const here changes nothing.
  const_cast<T&>(t).Visit(counter);
  return counter.count;
}

struct Writer {
  msgpack::sbuffer& buffer;
  // Built from buffer and therefore declared after it. PackValue writes to the same buffer
  // directly, so its bytes land between those of pk in the order of the calls.
  Packer pk{buffer};
  void operator()(bool v) { v ? pk.pack_true() : pk.pack_false(); }
  void operator()(int32_t v) { pk.pack_int32(v); }
  void operator()(uint32_t v) { pk.pack_uint32(v); }
  void operator()(const std::string& v) { pk.pack(v); }
  // Vectors and rotations travel as a Value, the form ReadKind expects on the other side.
  void operator()(const Vec3& v) { PackValue(buffer, Value(v)); }
  void operator()(const Quat& v) { PackValue(buffer, Value(v)); }
  void operator()(const ValueList& list) {
    pk.pack_array(static_cast<uint32_t>(list.size()));
    for (const Value& v : list) PackValue(buffer, v);
  }
  void operator()(const PropertyTable& table) {
    pk.pack_map(static_cast<uint32_t>(table.size()));
    for (const auto& [key, value] : table) {
      pk.pack(key);
      PackValue(buffer, value);
    }
  }
  void operator()(const std::vector<std::string>& list) { pk.pack(list); }
  void operator()(const Bytes& bytes) {
    pk.pack_bin(static_cast<uint32_t>(bytes.size()));
    pk.pack_bin_body(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<uint32_t>(bytes.size()));
  }
  template <class E>
  requires std::is_enum_v<E>
  void operator()(E e) { pk.pack_int64(static_cast<int64_t>(e)); }
  template <Visitable T>
  void operator()(const T& t) {
    // A nested record gets an array header of its own, so the Reader can check its field count
    // apart from the enclosing record's.
    pk.pack_array(FieldCount(t));
    const_cast<T&>(t).Visit(*this);
  }
  template <Visitable T>
  void operator()(const std::vector<T>& list) {
    pk.pack_array(static_cast<uint32_t>(list.size()));
    for (const T& t : list) (*this)(t);
  }
};

// Reads the fields of one msgpack array in order; the first fault stops it and is kept.
class Reader {
 public:
  Reader(const msgpack::object_array& array, std::string& error)
      : items_(array.ptr), size_(array.size), error_(error) {}

  // Catches fields left over at the end, which Next cannot notice. An array of 5 items for a
  // record that visits 4 gives "5 fields where 4 were expected".
  bool Finish() {
    if (error_.empty() && index_ != size_) {
      error_ = fmt::format("{} fields where {} were expected", size_, index_);
    }
    return error_.empty();
  }

  void operator()(bool& v) {
    if (const auto* o = Next(msgpack::type::BOOLEAN, "bool")) v = o->via.boolean;
  }
  void operator()(int32_t& v) {
    // Read at 64 bits and narrowed only after the range check; the field keeps its earlier value
    // when the check fails.
    int64_t wide;
    if (ReadInt(wide, INT32_MIN, INT32_MAX)) v = static_cast<int32_t>(wide);
  }
  void operator()(uint32_t& v) {
    int64_t wide;
    if (ReadInt(wide, 0, UINT32_MAX)) v = static_cast<uint32_t>(wide);
  }
  void operator()(std::string& v) {
    const auto* o = Next(msgpack::type::STR, "string");
    if (!o) return;
    if (o->via.str.size > kMaxTextLength) return Fail("string longer than the limit");
    v.assign(o->via.str.ptr, o->via.str.size);
  }
  void operator()(Vec3& v) { ReadKind<Vec3>(v, "vector"); }
  void operator()(Quat& v) { ReadKind<Quat>(v, "rotation"); }
  void operator()(ValueList& list) {
    const auto* o = Next(msgpack::type::ARRAY, "list");
    if (!o) return;
    // Checked before the resize, so a sender cannot make the list grow past 256 entries.
    if (o->via.array.size > kMaxListLength) return Fail("list longer than the limit");
    list.resize(o->via.array.size);
    for (uint32_t i = 0; i < o->via.array.size && error_.empty(); ++i) {
      std::string why;
      if (!ReadValue(o->via.array.ptr[i], list[i], why, 1)) Fail(why);
    }
  }
  void operator()(PropertyTable& table) {
    const auto* o = Next(msgpack::type::MAP, "property table");
    if (!o) return;
    if (o->via.map.size > kMaxProperties) return Fail("property table larger than the limit");
    for (uint32_t i = 0; i < o->via.map.size && error_.empty(); ++i) {
      const msgpack::object_kv& kv = o->via.map.ptr[i];
      // Keys must be strings of 1 to 64 bytes; an empty key is refused like one that is too long.
      if (kv.key.type != msgpack::type::STR || kv.key.via.str.size == 0 ||
          kv.key.via.str.size > kMaxNameLength) {
        return Fail("property key is not a short string");
      }
      std::string why;
      Value value;
      if (!ReadValue(kv.val, value, why)) return Fail(why);
      // A key sent twice keeps its last value.
      table[std::string(kv.key.via.str.ptr, kv.key.via.str.size)] = std::move(value);
    }
  }
  void operator()(std::vector<std::string>& list) {
    const auto* o = Next(msgpack::type::ARRAY, "string list");
    if (!o) return;
    if (o->via.array.size > kMaxListLength) return Fail("list longer than the limit");
    for (uint32_t i = 0; i < o->via.array.size; ++i) {
      const msgpack::object& item = o->via.array.ptr[i];
      if (item.type != msgpack::type::STR || item.via.str.size > kMaxTextLength) {
        return Fail("string list holds something other than a short string");
      }
      // Appends, so the list is expected to be empty, as in a message freshly made by
      // ReadAlternative.
      list.emplace_back(item.via.str.ptr, item.via.str.size);
    }
  }
  // Binary fields carry voice frames only, so they are held to a frame's size.
  void operator()(Bytes& bytes) {
    const auto* o = Next(msgpack::type::BIN, "binary frame");
    if (!o) return;
    if (o->via.bin.size == 0 || o->via.bin.size > kMaxVoiceFrameBytes) {
      return Fail(fmt::format("a frame of {} bytes is outside 1..{}", o->via.bin.size,
                              kMaxVoiceFrameBytes));
    }
    const auto* data = reinterpret_cast<const uint8_t*>(o->via.bin.ptr);
    bytes.assign(data, data + o->via.bin.size);
  }
  template <class E>
  requires std::is_enum_v<E>
  void operator()(E& e) {
    int64_t wide;
    if (!ReadInt(wide, INT32_MIN, INT32_MAX)) return;
    auto candidate = static_cast<E>(wide);
    // Casting back catches numbers the enumeration's underlying type cannot hold. With an 8-bit
    // type, 256 would turn into 0 and could pass IsValid, but 0 differs from 256 and the value is
    // refused.
    if (static_cast<int64_t>(candidate) != wide || !IsValid(candidate)) {
      return Fail(fmt::format("enumeration value {} out of range", wide));
    }
    e = candidate;
  }
  template <Visitable T>
  void operator()(T& t) {
    const auto* o = Next(msgpack::type::ARRAY, "record");
    if (!o) return;
    // The inner Reader shares error_, so a fault inside the record also stops every enclosing
    // Reader. Its own index_ starts at 0, and positions in an error text count within the
    // innermost record.
    Reader inner(o->via.array, error_);
    t.Visit(inner);
    inner.Finish();
  }
  template <Visitable T>
  void operator()(std::vector<T>& list) {
    const auto* o = Next(msgpack::type::ARRAY, "record list");
    if (!o) return;
    if (o->via.array.size > kMaxListLength) return Fail("list longer than the limit");
    list.resize(o->via.array.size);
    // The list's items are read as if they were the fields of one record, so each element passes
    // through the single-record overload and a fault in one stops the rest.
    Reader inner(o->via.array, error_);
    for (T& t : list) inner(t);
    inner.Finish();
  }

  // Keeps the first fault, since later ones may only follow from it. Next has already stepped past
  // the bad item, so a wrong type in the first field is reported as "field 1".
  void Fail(std::string why) {
    if (error_.empty()) error_ = fmt::format("field {}: {}", index_, why);
  }
  uint32_t index() const { return index_; }

 private:
  const msgpack::object* Next(msgpack::type::object_type type, const char* what) {
    const msgpack::object* o = Next();
    if (o && o->type != type) {
      Fail(fmt::format("expected a {}", what));
      return nullptr;
    }
    return o;
  }
  const msgpack::object* Next() {
    // After a fault nothing more is read. Visit still runs to its end, but the remaining fields
    // keep their defaults, so no overload needs to tell Visit to stop.
    if (!error_.empty()) return nullptr;
    if (index_ >= size_) {
      error_ = fmt::format("field {} is missing", index_);
      return nullptr;
    }
    return &items_[index_++];
  }
  // msgpack hands non-negative numbers over as unsigned and negative ones as signed, hence the two
  // branches. Comparing as unsigned first keeps a number above the int64 range from being cast.
  // For a uint32 field, 5000000000 exceeds 4294967295 and fails, and -1 fails against the minimum
  // of 0.
  bool ReadInt(int64_t& out, int64_t min, int64_t max) {
    const msgpack::object* o = Next();
    if (!o) return false;
    if (o->type == msgpack::type::POSITIVE_INTEGER && o->via.u64 <= static_cast<uint64_t>(max)) {
      out = static_cast<int64_t>(o->via.u64);
    } else if (o->type == msgpack::type::NEGATIVE_INTEGER && o->via.i64 >= min) {
      out = o->via.i64;
    } else {
      Fail("expected an integer in range");
      return false;
    }
    return out >= min && out <= max;
  }
  template <class K, class T>
  void ReadKind(T& out, const char* what) {
    const msgpack::object* o = Next();
    if (!o) return;
    Value value;
    std::string why;
    // ReadValue accepts a value of any kind, so the kind is checked afterwards: a well-formed
    // string where a vector belongs is still a fault.
    if (!ReadValue(*o, value, why)) return Fail(why);
    if (!value.Is<K>()) return Fail(fmt::format("expected a {}", what));
    out = std::get<K>(value.storage());
  }

  const msgpack::object* items_;
  uint32_t size_;
  uint32_t index_ = 0;
  std::string& error_;
};

// Turns a runtime index into a variant alternative. The fold tries the indices in order and stops
// at the match, which it constructs in place and fills through Visit. For 18 the first 18 tests
// fail and the next one builds a Ping. The result tells only whether an index matched; faults in
// the fields stay with the reader.
template <size_t... I>
bool ReadAlternative(size_t index, Reader& reader, Message& out, std::index_sequence<I...>) {
  return ((index == I ? (out.emplace<I>(), std::get<I>(out).Visit(reader), true) : false) || ...);
}

// Indexed by the type number, so the names must stand in the order of the Message variant. Too
// many names do not compile, but too few leave empty ones at the end. Moving an alternative also
// changes its number on the wire.
constexpr std::array<std::string_view, std::variant_size_v<Message>> kMessageNames = {
    "Hello",
    "JoinLobby",
    "LeaveLobby",
    "JoinRandom",
    "CreateRoom",
    "JoinRoom",
    "LeaveRoom",
    "SetRoomProperties",
    "SetRoomFlag",
    "SetPlayerProperties",
    "SetMasterClient",
    "Instantiate",
    "Destroy",
    "RequestOwnership",
    "TransferOwnership",
    "Rpc",
    "Stream",
    "LoadLevel",
    "Ping",
    "ChatHello",
    "ChatSubscribe",
    "ChatUnsubscribe",
    "ChatPublish",
    "ChatSetStatus",
    "Welcome",
    "LobbyJoined",
    "LobbyStats",
    "RoomList",
    "RoomJoined",
    "OperationFailed",
    "PlayerJoined",
    "PlayerLeft",
    "MasterChanged",
    "RoomPropertiesChanged",
    "RoomFlagChanged",
    "PlayerPropertiesChanged",
    "Instantiated",
    "Destroyed",
    "OwnershipRequested",
    "OwnerChanged",
    "RpcEvent",
    "StreamEvent",
    "LevelLoad",
    "Pong",
    "Refused",
    "Kick",
    "ChatWelcome",
    "ChatSubscribed",
    "ChatMessages",
    "RoomPlayers",
    "Redirect",
    "VoiceFrame",
    "VoiceEvent",
    "RejoinRoom",
    "RoomAck",
    "RejoinTicket",
    "RoomRejoined",
    "PlayerActivity"};

// Bounds the unpacker itself, so a header that claims a huge container never allocates it.
// (The ext limit counts the type byte too; bin values are voice frames, and values never take
// them.)
const msgpack::unpack_limit kUnpackLimit(kMaxListLength + 16, kMaxProperties, kMaxTextLength,
                                         kMaxVoiceFrameBytes, 32, kMaxValueDepth + 6);

// Requests are the messages up to the last chat request, and the voice frame and the two rejoin
// requests added later.
constexpr size_t kLastRequest = MessageIndex<msg::ChatSetStatus>();

bool DecodeOne(const msgpack::object& obj, size_t size, Message& out, std::string& error) {
  if (obj.type != msgpack::type::ARRAY || obj.via.array.size == 0) {
    error = "a message is not a non-empty array";
    return false;
  }
  const msgpack::object& type = obj.via.array.ptr[0];
  // Has to come before every use of the number, which then serves as an index into kMessageNames
  // and the variant.
  if (type.type != msgpack::type::POSITIVE_INTEGER || type.via.u64 >= kMessageNames.size()) {
    error = "unknown message type";
    return false;
  }
  // Only requests are held to the lower limit of 32512 bytes (32768 less the headroom of 256).
  // Other messages may fill a whole datagram.
  if (IsRequestType(type.via.u64) && size > kMaxRequestBytes) {
    error = fmt::format("{}: a request of {} bytes is over the limit of {}",
                        kMessageNames[type.via.u64], size, kMaxRequestBytes);
    return false;
  }
  // A view of the same array without its first item, the type number; nothing is copied.
  msgpack::object_array fields{obj.via.array.size - 1, obj.via.array.ptr + 1};
  Reader reader(fields, error);
  ReadAlternative(static_cast<size_t>(type.via.u64), reader, out,
                  std::make_index_sequence<std::variant_size_v<Message>>());
  // Covers faults met while visiting as well as leftover fields, and puts the message name in
  // front of the text.
  if (!reader.Finish()) {
    error = fmt::format("{}: {}", kMessageNames[type.via.u64], error);
    return false;
  }
  return true;
}

// Measures by encoding into a temporary buffer, so msgpack's headers are included: the text "abc"
// takes 4 bytes. The cost grows with the value, which matters to a caller measuring in a loop.
template <class T>
size_t SizeOf(const T& t) {
  msgpack::sbuffer buffer;
  Writer{buffer}(t);
  return buffer.size();
}

// The name of an encoded message of ours: a short array whose first item is a small integer.
std::string_view NameOfEncoded(const Bytes& encoded) {
  bool known =
      encoded.size() >= 2 && (encoded[0] & 0xf0) == 0x90 && encoded[1] < kMessageNames.size();
  return known ? kMessageNames[encoded[1]] : "unknown";
}

}  // namespace

size_t EncodedSize(const PlayerInfo& player) {
  return SizeOf(player);
}
size_t EncodedSize(const RoomInfo& room) {
  return SizeOf(room);
}
size_t EncodedSize(const PropertyTable& table) {
  return SizeOf(table);
}
size_t EncodedSize(const std::string& text) {
  return SizeOf(text);
}

Bytes EncodeMessage(const Message& message) {
  msgpack::sbuffer buffer;
  Packer pk(buffer);
  std::visit(
      [&](const auto& m) {
        // One more than the fields, for the type number. The fields are visited directly into this
        // array, not through Writer's record overload, which would wrap them in a second one.
        pk.pack_array(FieldCount(m) + 1);
        pk.pack_uint32(static_cast<uint32_t>(message.index()));
        Writer writer{buffer};
        const_cast<std::decay_t<decltype(m)>&>(m).Visit(writer);
      },
      message);
  const auto* data = reinterpret_cast<const uint8_t*>(buffer.data());
  return Bytes(data, data + buffer.size());
}

bool DatagramBuilder::Add(const Message& message) {
  return AddEncoded(EncodeMessage(message));
}

bool DatagramBuilder::AddEncoded(const Bytes& encoded) {
  // A message is never split, so one larger than a datagram is refused here and what was already
  // collected stays as it was.
  if (encoded.size() > kMaxDatagramBytes) {
    log::Error("a {} message of {} bytes is over the datagram limit of {}; not sent",
               NameOfEncoded(encoded), encoded.size(), kMaxDatagramBytes);
    return false;
  }
  // Only the last datagram is considered, even if an earlier one has room, so messages keep the
  // order in which they were added. With 32000 bytes in it, a message of 800 would make 32800,
  // over 32768, and opens a new datagram.
  bool fits = !datagrams_.empty() && countInLast_ < kMaxMessagesPerDatagram &&
              datagrams_.back().size() + encoded.size() <= kMaxDatagramBytes;
  if (!fits) {
    datagrams_.emplace_back();
    countInLast_ = 0;
  }
  datagrams_.back().insert(datagrams_.back().end(), encoded.begin(), encoded.end());
  ++countInLast_;
  return true;
}

// Hands over everything collected and leaves the builder empty, so the next message starts a new
// datagram.
std::vector<Bytes> DatagramBuilder::Take() {
  countInLast_ = 0;
  return std::exchange(datagrams_, {});
}

// Messages follow one another without length prefixes; unpack moves offset past each one, and the
// loop ends when the offset reaches the end of the datagram.
DecodeResult DecodeDatagram(std::span<const uint8_t> datagram) {
  DecodeResult result;
  if (datagram.empty()) {
    result.error = "empty datagram";
    return result;
  }
  if (datagram.size() > kMaxDatagramBytes) {
    result.error = fmt::format("datagram of {} bytes is over the limit", datagram.size());
    return result;
  }
  const char* data = reinterpret_cast<const char*>(datagram.data());
  size_t offset = 0;
  try {
    while (offset < datagram.size()) {
      // Tested before the next message is unpacked: 256 messages are accepted, and a 257th fails
      // the datagram.
      if (result.messages.size() >= kMaxMessagesPerDatagram) {
        result.error = "too many messages in one datagram";
        break;
      }
      size_t start = offset;
      msgpack::object_handle handle =
          msgpack::unpack(data, datagram.size(), offset, nullptr, nullptr, kUnpackLimit);
      Message message;
      // The distance offset has moved is the encoded size of this message alone, which DecodeOne
      // needs for the request limit. The handle owns the unpacked objects and has to live until
      // they are read.
      if (!DecodeOne(handle.get(), offset - start, message, result.error)) break;
      result.messages.push_back(std::move(message));
    }
  } catch (const std::exception& e) {
    result.error = fmt::format("undecodable msgpack at byte {}: {}", offset, e.what());
  }
  // One bad message discards the whole datagram, including the good ones before it, so a caller
  // never acts on half of it.
  if (!result.ok()) result.messages.clear();
  return result;
}

// Lets a sender learn what the receiving side would object to: the message is encoded and run
// through the same decoder, which applies its limits on names, lists and values. An empty result
// means no fault was found.
std::string RequestFault(const Message& message) {
  Bytes encoded = EncodeMessage(message);
  if (encoded.size() > kMaxRequestBytes) {
    return fmt::format("{} bytes, over the request limit of {}", encoded.size(), kMaxRequestBytes);
  }
  return DecodeDatagram(encoded).error;
}

// Takes the bare type number, so DecodeOne can apply the request limit before any field is read.
bool IsRequestType(size_t type) {
  return type <= kLastRequest || type == MessageIndex<msg::VoiceFrame>() ||
         type == MessageIndex<msg::RejoinRoom>() || type == MessageIndex<msg::RoomAck>();
}

bool IsRequest(const Message& message) {
  return IsRequestType(message.index());
}

// The list is written out by hand, so a new message type counts as no room event until it is
// added. StreamEvent, VoiceEvent and RoomRejoined are not among them.
bool IsRoomEvent(const Message& message) {
  return std::visit(
      [](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        return std::is_same_v<T, msg::RoomJoined> || std::is_same_v<T, msg::RoomPlayers> ||
               std::is_same_v<T, msg::PlayerJoined> || std::is_same_v<T, msg::PlayerLeft> ||
               std::is_same_v<T, msg::MasterChanged> ||
               std::is_same_v<T, msg::RoomPropertiesChanged> ||
               std::is_same_v<T, msg::RoomFlagChanged> ||
               std::is_same_v<T, msg::PlayerPropertiesChanged> ||
               std::is_same_v<T, msg::Instantiated> || std::is_same_v<T, msg::Destroyed> ||
               std::is_same_v<T, msg::OwnershipRequested> || std::is_same_v<T, msg::OwnerChanged> ||
               std::is_same_v<T, msg::RpcEvent> || std::is_same_v<T, msg::LevelLoad> ||
               std::is_same_v<T, msg::Refused> || std::is_same_v<T, msg::RejoinTicket> ||
               std::is_same_v<T, msg::PlayerActivity>;
      },
      message);
}

// Holds a peer's text to kMaxQuotedLength, so a long one cannot flood a reply or a log line.
std::string QuotePeerText(std::string_view text) {
  return LogText(text, kMaxQuotedLength);
}

std::string_view MessageName(const Message& message) {
  return kMessageNames[message.index()];
}

}  // namespace engine::net
