/*
 * Copies text into a bounded string one code point at a time: Decode validates it, IsControl
 * judges it, and LogText keeps it, writes '?' instead or stops at the limit.
 */
#include "engine/core/LogText.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace engine {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The code point that starts at `text[at]` and its length; kInvalid with length 1 when the
// bytes there are not valid UTF-8 (overlong forms and surrogates included).
std::pair<char32_t, size_t> Decode(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || at + length > text.size()) return {kInvalid, 1};
  // Keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. C3 A9 gives 3, then 3 <<
  // 6 | 0x29 = 0xE9.
  char32_t cp = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(c)) return {kInvalid, 1};
    cp = (cp << 6) | (c & 0x3F);
  }
  // Indexed by length. E0 80 80 decodes to 0, below the 0x800 where three bytes start, so it is
  // refused as overlong.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return {kInvalid, 1};
  }
  return {cp, length};
}

bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string LogText(std::string_view text, size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  for (size_t at = 0; at < text.size();) {
    auto [cp, length] = Decode(text, at);
    bool replaced = cp == kInvalid || IsControl(cp);
    // The marker comes on top of `maxBytes`, and its N counts the bytes of the whole input.
    if (out.size() + (replaced ? 1 : length) > maxBytes) {
      return out + fmt::format("...({} bytes)", text.size());
    }
    if (replaced) {
      out += '?';
    } else {
      out.append(text.substr(at, length));
    }
    // Advances by source bytes: U+2028 skips three for its one '?', an invalid byte skips one.
    at += length;
  }
  return out;
}

}  // namespace engine
