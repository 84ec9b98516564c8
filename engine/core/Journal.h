#pragma once
// Notable happenings of a run as structured records (scene loaded, components created and
// destroyed, events raised, messages shown...). Each record gets the game time, the frame and
// the client. Without a sink, recording costs one test.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace engine {

class Journal {
 public:
  using Sink = std::function<void(const nlohmann::json&)>;

  void SetSink(Sink sink) { sink_ = std::move(sink); }
  bool enabled() const { return static_cast<bool>(sink_); }
  void Record(std::string_view kind);
  // `fields` are merged into the record after "kind", "time", "frame" and "client".
  void Record(std::string_view kind, nlohmann::json fields);
  void Bind(const class Context* context) { context_ = context; }

 private:
  Sink sink_;
  const class Context* context_ = nullptr;
};

}  // namespace engine
