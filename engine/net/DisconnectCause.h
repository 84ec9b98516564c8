#pragma once
// Why a client left the room service. The values are part of the wire protocol and of what the
// lobby shows, so they never change.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::net {

enum class DisconnectCause : uint8_t {
  None = 0,
  ExceptionOnConnect = 1,
  DnsExceptionOnConnect = 2,
  ServerAddressInvalid = 3,
  Exception = 4,
  ServerTimeout = 5,
  ClientTimeout = 6,
  DisconnectByServerLogic = 7,
  DisconnectByServerReasonUnknown = 8,
  InvalidAuthentication = 9,
  CustomAuthenticationFailed = 10,
  AuthenticationTicketExpired = 11,
  MaxCcuReached = 12,
  InvalidRegion = 13,
  OperationNotAllowedInCurrentState = 14,
  DisconnectByClientLogic = 15,
  DisconnectByOperationLimit = 16,
  DisconnectByDisconnectMessage = 17,
  ApplicationQuit = 18,
};

inline constexpr int kDisconnectCauseCount = 19;

std::string_view CauseName(DisconnectCause cause);
// The cause of a wire value, or nothing when the value is out of range.
std::optional<DisconnectCause> CauseFromValue(int64_t value);

}  // namespace engine::net
