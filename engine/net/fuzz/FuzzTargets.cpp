#include "engine/net/fuzz/FuzzTargets.h"

#include <msgpack.hpp>
#include <string>

#include "engine/net/Limits.h"
#include "engine/net/Protocol.h"
#include "engine/net/RegionSettings.h"
#include "engine/net/ValueCodec.h"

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
  if (!condition) __builtin_trap();
}

}  // namespace

int Fuzz_datagram(const uint8_t* data, size_t size) {
  DecodeResult decoded = DecodeDatagram({data, size});
  if (!decoded.ok()) return 0;
  Bytes once = Reencode(decoded);
  DecodeResult again = DecodeDatagram(once);
  Check(again.ok() && Reencode(again) == once);
  return 0;
}

int Fuzz_value(const uint8_t* data, size_t size) {
  if (size > kMaxDatagramBytes) return 0;
  try {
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
  Check(settings.has_value() == error.empty());
  if (!settings) return 0;
  for (const auto& [region, address] : settings->regions()) {
    Check(!address.host.empty() && address.port > 0);
  }
  return 0;
}

}  // namespace engine::net::fuzz
