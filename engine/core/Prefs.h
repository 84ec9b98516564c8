#pragma once
// The preferences store: settings that outlive the game, under typed keys. A key holds one
// kind (float, int or string); reading it as another kind gives the caller's fallback, and
// setting it with another kind replaces it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PrefsStore {
 public:
  using Entry = std::variant<float, int32_t, std::string>;
  using Entries = std::map<std::string, Entry, std::less<>>;

  virtual ~PrefsStore();

  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  std::string GetString(std::string_view key, std::string fallback = "") const;
  void SetFloat(std::string_view key, float value);
  void SetInt(std::string_view key, int32_t value);
  void SetString(std::string_view key, std::string value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Makes the current values last; a store that cannot reports it in the log and keeps them.
  virtual void Save() = 0;

 protected:
  const Entries& entries() const { return entries_; }
  void Assign(Entries entries) { entries_ = std::move(entries); }

 private:
  template <class T>
  T Get(std::string_view key, T fallback) const;
  void Set(std::string_view key, Entry entry);

  Entries entries_;
};

// Lives only as long as the process: for tests and tools.
class MemoryPrefs final : public PrefsStore {
 public:
  void Save() override {}
};

// Backed by one JSON file. Loading never throws: a missing file is an empty store, a damaged one
// gives defaults and one warning. Save() replaces the file atomically, so a crash mid-save leaves
// the last whole save in place.
class FilePrefs final : public PrefsStore {
 public:
  explicit FilePrefs(std::filesystem::path path);
  void Save() override;
  const std::filesystem::path& path() const { return path_; }

 private:
  void Load();
  std::filesystem::path path_;
};

}  // namespace engine
