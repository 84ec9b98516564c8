#pragma once
// The one logger: levels, a console sink, and listeners (tests capture lines; the run's event
// file records warnings and errors). Lines carry the tag of the client that wrote them.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Trace, Debug, Info, Warn, Error, Off };

struct Entry {
  Level level;
  std::string client;
  std::string text;
};

using Listener = std::function<void(const Entry&)>;

void Write(Level level, std::string_view text);
void SetLevel(Level level);
// Console lines as text ("warn ...") or as one JSON object each (time in UTC, level, client tag
// when there is one, message), for log collectors. Any text is escaped, control characters too.
enum class Format { Text, Json };
void SetFormat(Format format);
Level GetLevel();
// Parses "trace", "debug", "info", "warn", "error" or "off"; false on anything else.
bool ParseLevel(std::string_view name, Level& out);
// The tag written with each line; the runtime sets it to the current client's name.
void SetClientTag(std::string tag);
const std::string& ClientTag();

int AddListener(Listener listener);
void RemoveListener(int id);

template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
  if (GetLevel() <= Level::Debug) Write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  if (GetLevel() <= Level::Info) Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warn(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

// Collects every line written while it lives (whatever the console level), for tests.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  int id_;
};

}  // namespace engine::log
