#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/FileDescriptor.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace engine {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The header tells this file apart from any other JSON and from a later layout of our own.
constexpr const char* kFormat = "cumbre-prefs";
constexpr int kVersion = 1;

// JSON has no infinities or NaN; those floats are written as these words.
const std::pair<std::string_view, float> kSpecialFloats[] = {
    {"inf", std::numeric_limits<float>::infinity()},
    {"-inf", -std::numeric_limits<float>::infinity()},
    {"nan", std::numeric_limits<float>::quiet_NaN()}};

json EncodeFloat(float value) {
  if (std::isfinite(value)) return static_cast<double>(value);
  if (std::isnan(value)) return "nan";
  return value > 0 ? "inf" : "-inf";
}

std::optional<float> DecodeFloat(const json& j) {
  if (j.is_string()) {
    for (const auto& [word, value] : kSpecialFloats) {
      if (j.get_ref<const std::string&>() == word) return value;
    }
    return std::nullopt;
  }
  if (!j.is_number()) return std::nullopt;
  const double v = j.get<double>();
  if (!(std::abs(v) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(v);
}

std::optional<int32_t> DecodeInt(const json& j) {
  if (!j.is_number_integer()) return std::nullopt;
  const double v = j.get<double>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(j.get<int64_t>());
}

json EncodeEntry(const PrefsStore::Entry& entry) {
  struct Encoder {
    json operator()(float v) const { return {{"type", "float"}, {"value", EncodeFloat(v)}}; }
    json operator()(int32_t v) const { return {{"type", "int"}, {"value", v}}; }
    json operator()(const std::string& v) const { return {{"type", "string"}, {"value", v}}; }
  };
  return std::visit(Encoder{}, entry);
}

std::optional<PrefsStore::Entry> DecodeEntry(const json& j) {
  if (!j.is_object() || j.size() != 2 || !j.contains("type") || !j.contains("value")) {
    return std::nullopt;
  }
  const json& type = j["type"];
  const json& value = j["value"];
  if (type == "float") return DecodeFloat(value);
  if (type == "int") return DecodeInt(value);
  if (type == "string" && value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes `text` beside `target`, makes it durable, then renames it over `target`: readers see
// the old file or the new one, never a mix. Returns what failed, or an empty string.
std::string ReplaceAtomically(const fs::path& target, std::string_view text) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  // Only a file is replaced: a directory, device or pipe under that name is someone else's.
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return "it is not a regular file";
  fs::create_directories(folder, ec);
  if (ec) return "cannot create its folder: " + ec.message();

  fs::path temp = target;
  temp += ".tmp";
  // A temp file left by a crashed save may be read-only or odd; start from nothing.
  ::unlink(temp.c_str());
  FileDescriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.get() < 0) return "cannot create " + temp.string() + ": " + ErrnoText(errno);
  if (!WriteAll(file.get(), text) || ::fsync(file.get()) != 0 || !file.Close()) {
    const std::string problem = "cannot write " + temp.string() + ": " + ErrnoText(errno);
    ::unlink(temp.c_str());
    return problem;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string problem = "cannot replace it: " + ErrnoText(errno);
    ::unlink(temp.c_str());
    return problem;
  }
  // The rename itself lasts only once the folder is flushed too.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

// Reads a whole document into `out`; returns what was wrong with it, or an empty string.
// Damaged entries are skipped and the rest kept, so one bad value loses only itself.
std::string ParseDocument(const std::string& text, PrefsStore::Entries& out) {
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return "is not valid JSON (truncated or damaged); using defaults";
  if (!doc.is_object() || doc.value("format", json()) != kFormat) {
    return "is not a preferences file; using defaults";
  }
  const json version = doc.value("version", json());
  if (version != kVersion) {
    return fmt::format("has format version {}, this build reads {}; using defaults", version.dump(),
                       kVersion);
  }
  const auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) return "has no entries table; using defaults";

  size_t damaged = 0;
  std::string firstDamaged;
  for (const auto& [key, item] : entries->items()) {
    std::optional<PrefsStore::Entry> entry = DecodeEntry(item);
    if (entry) {
      out.emplace(key, std::move(*entry));
    } else if (damaged++ == 0) {
      firstDamaged = key;
    }
  }
  if (damaged == 0) return {};
  return fmt::format("has {} damaged entries (the first is '{}'); those keys read as unset",
                     damaged, firstDamaged);
}

std::string ReadDocument(const fs::path& path, PrefsStore::Entries& out) {
  std::string text, error;
  if (!ReadDataFile(path, text, error)) return "cannot be read (" + error + "); using defaults";
  return ParseDocument(text, out);
}

}  // namespace

FilePrefs::FilePrefs(fs::path path) : path_(std::move(path)) {
  Load();
}

void FilePrefs::Load() {
  std::error_code ec;
  const bool exists = fs::exists(path_, ec);
  if (!exists && !ec) return;
  Entries loaded;
  const std::string problem =
      ec ? "cannot be checked (" + ec.message() + "); using defaults" : ReadDocument(path_, loaded);
  if (!problem.empty()) log::Warn("prefs file '{}' {}", path_.string(), problem);
  Assign(std::move(loaded));
}

void FilePrefs::Save() {
  json entries = json::object();
  for (const auto& [key, entry] : this->entries()) entries[key] = EncodeEntry(entry);
  const json doc = {{"format", kFormat}, {"version", kVersion}, {"entries", std::move(entries)}};
  std::string text;
  try {
    text = doc.dump(2);
  } catch (const json::type_error&) {
    log::Warn("prefs file '{}': text that is not valid UTF-8 is saved with replacement characters",
              path_.string());
    text = doc.dump(2, ' ', false, json::error_handler_t::replace);
  }
  text += '\n';
  const std::string problem = ReplaceAtomically(path_, text);
  if (!problem.empty()) {
    log::Error("prefs file '{}' not saved, {}; the settings stay in memory", path_.string(),
               problem);
  }
}

}  // namespace engine
