/*
 * Builds notice lines in layers: DisplayName trims and escapes the nickname, NameTag colours it,
 * and Notice appends the message, whose markup is kept as it is.
 */
#include "frame/Notice.h"

#include "engine/ui/Markup.h"

namespace cumbre {

namespace {

constexpr size_t kSuffixLength = 3;

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the last `count` characters of UTF-8 text begin; 0 when it has no more than that.
size_t CutBeforeLast(std::string_view text, size_t count) {
  size_t end = text.size();
  for (size_t dropped = 0; dropped < count; ++dropped) {
    if (end == 0) return 0;
    // Drops the last byte, then backs up to the character's lead byte, so no multi-byte character
    // is split.
    --end;
    while (end > 0 && IsContinuationByte(text[end])) --end;
  }
  return end;
}

}  // namespace

std::string DisplayName(std::string_view nickname) {
  const size_t cut = CutBeforeLast(nickname, kSuffixLength);
  // Trimmed before escaping, so the cut counts typed characters.
  return engine::EscapeMarkup(cut == 0 ? nickname : nickname.substr(0, cut));
}

std::string NameTag(std::string_view nickname) {
  return "<color=#00ffffff>" + DisplayName(nickname) + "</color>";
}

std::string Notice(std::string_view nickname, std::string_view message) {
  return NameTag(nickname) + " <color=#ffa500ff>" + std::string(message) + "</color>";
}

}  // namespace cumbre
