/*
 * Sends each line to a stderr console and to the registered listeners, all held in one State built
 * on first use. Write applies the level and format to the console only; listeners get every entry
 * it is passed. Debug and Info ask GetLevel before formatting, and it lets all levels through
 * while a listener is attached. A Capture is such a listener from its construction to its
 * destruction.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace engine::log {

namespace {

struct State {
  Level level = Level::Info;
  // spdlog registers loggers by name and throws on a repeated one, so this relies on State being
  // built once. The logger passes all levels, which leaves the filtering to Write.
  std::shared_ptr<spdlog::logger> console = [] {
    auto logger = spdlog::stderr_color_st("cumbre");
    logger->set_pattern("%^%l%$ %v");
    logger->set_level(spdlog::level::trace);
    return logger;
  }();
  std::map<int, Listener> listeners;
  int nextId = 1;
  Format format = Format::Text;
};

State& GetState() {
  static State state;
  return state;
}

thread_local std::string clientTag;

// Relies on both enums counting Trace to Error from 0 to 4. Off is 5 here but 5 is critical in
// spdlog, so Write keeps Off from getting this far.
spdlog::level::level_enum ToSpd(Level level) {
  return static_cast<spdlog::level::level_enum>(level);
}

// Invalid UTF-8 is replaced, since the default handler would throw in the middle of a log call.
std::string Quoted(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The pattern set by SetFormat has already opened the object and written time and level; the "}}"
// in these formats is the escaped brace that closes it.
void WriteJson(State& state, Level level, std::string_view text) {
  if (clientTag.empty()) {
    state.console->log(ToSpd(level), "\"message\":{}}}", Quoted(text));
  } else {
    state.console->log(ToSpd(level), "\"client\":{},\"message\":{}}}", Quoted(clientTag),
                       Quoted(text));
  }
}

}  // namespace

void Write(Level level, std::string_view text) {
  State& state = GetState();
  const Entry entry{level, clientTag, std::string(text)};
  if (level >= state.level && level != Level::Off && state.format == Format::Json) {
    WriteJson(state, level, text);
  } else if (level >= state.level && level != Level::Off) {
    if (clientTag.empty()) {
      state.console->log(ToSpd(level), "{}", text);
    } else {
      state.console->log(ToSpd(level), "[{}] {}", clientTag, text);
    }
  }
  // Listeners may add or remove listeners; work on a copy.
  const auto listeners = state.listeners;
  // A listener removed during this loop still gets this entry.
  for (const auto& [id, listener] : listeners) listener(entry);
}

void SetLevel(Level level) {
  GetState().level = level;
}

void SetFormat(Format format) {
  State& state = GetState();
  state.format = format;
  if (format == Format::Json) {
    state.console->set_pattern(R"({"time":"%Y-%m-%dT%H:%M:%S.%eZ","level":"%l",%v)",
                               spdlog::pattern_time_type::utc);
  } else {
    state.console->set_pattern("%^%l%$ %v");
  }
}
Level GetLevel() {
  // Listeners want every line, so formatting happens whenever one is attached.
  const State& state = GetState();
  return state.listeners.empty() ? state.level : Level::Trace;
}

bool ParseLevel(std::string_view name, Level& out) {
  static const std::pair<std::string_view, Level> kNames[] = {
      {"trace", Level::Trace}, {"debug", Level::Debug}, {"info", Level::Info},
      {"warn", Level::Warn},   {"error", Level::Error}, {"off", Level::Off}};
  for (const auto& [text, level] : kNames) {
    if (text == name) {
      out = level;
      return true;
    }
  }
  return false;
}

void SetClientTag(std::string tag) {
  clientTag = std::move(tag);
}
const std::string& ClientTag() {
  return clientTag;
}

int AddListener(Listener listener) {
  State& state = GetState();
  const int id = state.nextId++;
  state.listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveListener(int id) {
  GetState().listeners.erase(id);
}

// The listener holds `this`, so a Capture must stay where it was built. entries_ is declared
// before id_ and so exists before the first entry can arrive.
Capture::Capture() : id_(AddListener([this](const Entry& e) { entries_.push_back(e); })) {}
Capture::~Capture() {
  RemoveListener(id_);
}

bool Capture::Contains(std::string_view fragment) const {
  return Count(fragment) > 0;
}

size_t Capture::Count(std::string_view fragment) const {
  return std::count_if(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

}  // namespace engine::log
