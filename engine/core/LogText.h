#pragma once
// Outside text (a peer's names and messages, an address a scene asked to open) made safe to
// quote in a log line: it can neither start a line of its own nor steer a terminal, and it stays
// short. Every log line that quotes such text quotes it through LogText.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Bytes of outside text one log line quotes; longer text is cut and marked.
inline constexpr size_t kLogTextBytes = 200;

// `text` with each control character (C0, DEL, C1, the line and paragraph separators, the
// bidirectional embeddings, overrides and isolates) and each byte that is not part of valid
// UTF-8 replaced by '?'; past `maxBytes` it is cut at a character and "...(N bytes)" says how
// long it was.
std::string LogText(std::string_view text, size_t maxBytes = kLogTextBytes);

}  // namespace engine
