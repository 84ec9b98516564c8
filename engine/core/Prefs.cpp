/*
 * Holds typed preferences in one in-memory map, which the public getters and setters reach through
 * the private Get and Set. Changes stay in memory until a derived class's Save deals with them.
 */
#include "engine/core/Prefs.h"

namespace engine {

PrefsStore::~PrefsStore() = default;

template <class T>
T PrefsStore::Get(std::string_view key, T fallback) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  // Null when the key holds another kind: an int stored here is not converted for GetFloat, which
  // returns its fallback.
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : fallback;
}

void PrefsStore::Set(std::string_view key, Entry entry) {
  entries_.insert_or_assign(std::string(key), std::move(entry));
}

float PrefsStore::GetFloat(std::string_view key, float fallback) const {
  return Get(key, fallback);
}
int32_t PrefsStore::GetInt(std::string_view key, int32_t fallback) const {
  return Get(key, fallback);
}
std::string PrefsStore::GetString(std::string_view key, std::string fallback) const {
  return Get(key, std::move(fallback));
}

void PrefsStore::SetFloat(std::string_view key, float value) {
  Set(key, value);
}
void PrefsStore::SetInt(std::string_view key, int32_t value) {
  Set(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string value) {
  Set(key, std::move(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
  return entries_.contains(key);
}

void PrefsStore::DeleteKey(std::string_view key) {
  // Found first because find takes the view directly, while erasing by key before C++23 needs a
  // std::string.
  const auto it = entries_.find(key);
  if (it != entries_.end()) entries_.erase(it);
}

void PrefsStore::DeleteAll() {
  entries_.clear();
}

}  // namespace engine
