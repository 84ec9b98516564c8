/*
 * Builds one JSON record per event, stamped with the bound context's clock and name, and hands it
 * to the sink; without a sink nothing is built.
 */
#include "engine/core/Journal.h"

#include <nlohmann/json.hpp>

#include "engine/core/Context.h"

namespace engine {

void Journal::Record(std::string_view kind) {
  if (sink_) Record(kind, nlohmann::json::object());
}

void Journal::Record(std::string_view kind, nlohmann::json fields) {
  if (!sink_) return;
  nlohmann::json record = {{"kind", kind}};
  if (context_) {
    const Clock& clock = const_cast<Context*>(context_)->clock();
    record["time"] = clock.time();
    record["frame"] = clock.frameCount();
    record["client"] = context_->name();
  }
  // Runs last, so a field named "frame" replaces the stamp.
  for (auto& [key, value] : fields.items()) record[key] = std::move(value);
  sink_(record);
}

}  // namespace engine
