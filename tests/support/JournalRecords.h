#pragma once
// Every record a context's journal writes while this lives, in order. As a fixture's member after
// the context and scene it listens to, it stops listening before the scene's teardown journals
// with the clock it reads gone.
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "engine/core/Journal.h"

namespace cumbre::test {

class JournalRecords {
 public:
  explicit JournalRecords(engine::Journal& journal) : journal_(journal) {
    journal_.SetSink([this](const nlohmann::json& record) { records_.push_back(record); });
  }
  ~JournalRecords() { journal_.SetSink({}); }
  JournalRecords(const JournalRecords&) = delete;
  JournalRecords& operator=(const JournalRecords&) = delete;

  // The records of `kind`, in order.
  std::vector<nlohmann::json> Of(std::string_view kind) const {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& r : records_) {
      if (r.value("kind", "") == kind) found.push_back(r);
    }
    return found;
  }
  void clear() { records_.clear(); }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

 private:
  engine::Journal& journal_;
  std::vector<nlohmann::json> records_;
};

}  // namespace cumbre::test
