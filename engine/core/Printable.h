#pragma once
// Outside text (a peer's nickname or call name, an address from data) as it may go into a log
// line: control characters replaced by '?', and cut at a character boundary after `maxLength`
// bytes, with "..." marking the cut.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr size_t kPrintableLength = 128;

// An ASCII control character (below 0x20, or DEL).
bool IsControl(char c);

std::string Printable(std::string_view text, size_t maxLength = kPrintableLength);

}  // namespace engine
