#include "engine/ui/Markup.h"

#include <array>
#include <utility>

namespace engine {

namespace {

constexpr std::array<std::string_view, 6> kTags{"b", "i", "u", "s", "color", "size"};
constexpr std::array<std::pair<std::string_view, char>, 3> kEntities{
    {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}}};

// The length of the tag at the start of `text`, or 0 when it is not one.
size_t TagLength(std::string_view text) {
  const size_t close = text.find('>');
  if (text.empty() || text[0] != '<' || close == std::string_view::npos) return 0;
  std::string_view inner = text.substr(1, close - 1);
  if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
  const size_t equals = inner.find('=');
  const std::string_view name = inner.substr(0, equals);
  for (std::string_view tag : kTags) {
    if (name == tag && (equals == std::string_view::npos || inner.size() > equals + 1)) {
      return close + 1;
    }
  }
  return 0;
}

}  // namespace

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string StripMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (const size_t tag = TagLength(rest)) {
      i += tag;
      continue;
    }
    bool entity = false;
    for (const auto& [name, ch] : kEntities) {
      if (rest.starts_with(name)) {
        out += ch;
        i += name.size();
        entity = true;
        break;
      }
    }
    if (!entity) out += text[i++];
  }
  return out;
}

}  // namespace engine
