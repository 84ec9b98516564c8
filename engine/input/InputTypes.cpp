/*
 * Decides which key names are valid, by character range for single characters, by number for
 * function keys and by table for the rest.
 */
#include "engine/input/InputTypes.h"

#include <algorithm>

namespace engine {

namespace {

constexpr std::array<std::string_view, 17> kNamedKeys{
    "space",      "return",      "enter",     "escape",     "tab",      "backspace",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "up",         "down",        "left",      "right",      "delete"};

bool IsFunctionKey(std::string_view name) {
  // The length limit leaves at most two digits, so the conversion below cannot overflow.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return false;
  const std::string_view digits = name.substr(1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int n = std::stoi(std::string(digits));
  // The leading zero check rejects "f05", which would otherwise pass as 5; "f12" passes and "f13"
  // does not.
  return n >= 1 && n <= 12 && digits[0] != '0';
}

}  // namespace

bool IsKnownKey(std::string_view name) {
  if (name.size() == 1)
    return (name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9');
  if (IsFunctionKey(name)) return true;
  return std::find(kNamedKeys.begin(), kNamedKeys.end(), name) != kNamedKeys.end();
}

}  // namespace engine
