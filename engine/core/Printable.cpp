/*
 * Makes text fit for a log line by cutting it first and then masking control characters.
 */
#include "engine/core/Printable.h"

#include <algorithm>

namespace engine {

namespace {

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

}  // namespace

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

std::string Printable(std::string_view text, size_t maxLength) {
  const bool cut = text.size() > maxLength;
  if (cut) {
    // Backs off while the first dropped byte continues a UTF-8 character: a two-byte character at
    // limit 1 leaves only the dots.
    size_t end = maxLength;
    while (end > 0 && IsContinuation(text[end])) --end;
    text = text.substr(0, end);
  }
  std::string out(text);
  std::replace_if(out.begin(), out.end(), IsControl, '?');
  if (cut) out += "...";
  return out;
}

}  // namespace engine
