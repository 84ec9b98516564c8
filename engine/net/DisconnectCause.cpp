/*
 * Converts causes to names for display and wire numbers back to causes. Both ways check the range
 * before using the number.
 */
#include "engine/net/DisconnectCause.h"

#include <array>

namespace engine::net {

namespace {
// The position in the table is the enum value: index 7 is DisconnectByServerLogic. An entry added
// or moved out of step with the enum would mislabel the causes after it.
constexpr std::array<std::string_view, kDisconnectCauseCount> kNames = {
    "None",
    "ExceptionOnConnect",
    "DnsExceptionOnConnect",
    "ServerAddressInvalid",
    "Exception",
    "ServerTimeout",
    "ClientTimeout",
    "DisconnectByServerLogic",
    "DisconnectByServerReasonUnknown",
    "InvalidAuthentication",
    "CustomAuthenticationFailed",
    "AuthenticationTicketExpired",
    "MaxCcuReached",
    "InvalidRegion",
    "OperationNotAllowedInCurrentState",
    "DisconnectByClientLogic",
    "DisconnectByOperationLimit",
    "DisconnectByDisconnectMessage",
    "ApplicationQuit",
};
}  // namespace

std::string_view CauseName(DisconnectCause cause) {
  auto index = static_cast<size_t>(cause);
  return index < kNames.size() ? kNames[index] : std::string_view("Unknown");
}

std::optional<DisconnectCause> CauseFromValue(int64_t value) {
  // Accepts 0 to 18; 19 is already out.
  if (value < 0 || value >= kDisconnectCauseCount) return std::nullopt;
  return static_cast<DisconnectCause>(value);
}

}  // namespace engine::net
