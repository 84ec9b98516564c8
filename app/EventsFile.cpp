/*
 * Writes journal records and log warnings as JSON lines, both through Write.
 */
#include "app/EventsFile.h"

#include <stdexcept>

#include "engine/core/Log.h"

namespace cumbre::app {

EventsFile::EventsFile(const std::filesystem::path& path) : out_(path, std::ios::trunc) {
  // Thrown before the listener is added, because a constructor that throws never runs the
  // destructor that removes it.
  if (!out_) throw std::runtime_error("cannot write the events file '" + path.string() + "'");
  logListener_ = engine::log::AddListener([this](const engine::log::Entry& e) {
    if (e.level < engine::log::Level::Warn) return;
    nlohmann::json record = {{"kind", e.level == engine::log::Level::Warn ? "warning" : "error"},
                             {"text", e.text}};
    // A message can be logged with no current client; its record then has no time, frame or
    // client.
    if (engine::Context* ctx = engine::Context::CurrentOrNull()) {
      record["time"] = ctx->clock().time();
      record["frame"] = ctx->clock().frameCount();
      record["client"] = ctx->name();
    }
    Write(record);
  });
}

EventsFile::~EventsFile() {
  engine::log::RemoveListener(logListener_);
}

void EventsFile::Attach(engine::Context& context) {
  // The sink holds a pointer to this object, which must outlive its use.
  context.journal().SetSink([this](const nlohmann::json& record) { Write(record); });
}

void EventsFile::Write(const nlohmann::json& record) {
  // Invalid UTF-8 in a message must not end the run: it is replaced, not thrown.
  out_ << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();
}

}  // namespace cumbre::app
