#pragma once
// The run's event file: one JSON object per line for every journal record of every client and
// every log warning or error.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Context.h"

namespace cumbre::app {

class EventsFile {
 public:
  // Throws std::runtime_error naming the path when the file cannot be opened.
  explicit EventsFile(const std::filesystem::path& path);
  ~EventsFile();
  EventsFile(const EventsFile&) = delete;
  EventsFile& operator=(const EventsFile&) = delete;

  // Sends the client's journal here.
  void Attach(engine::Context& context);
  void Write(const nlohmann::json& record);

 private:
  std::ofstream out_;
  int logListener_ = 0;
};

}  // namespace cumbre::app
