#include "engine/core/Files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/FileDescriptor.h"

namespace engine {

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory, not a file";
  if (S_ISFIFO(mode)) return "a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

std::string TooLarge(size_t maxBytes) {
  return fmt::format("larger than the {} bytes a data file may hold", maxBytes);
}

// Reads to the end, at most `maxBytes`; a file that grows past the bound while it is read is
// refused too.
bool ReadAll(int fd, std::string& text, std::string& error, size_t maxBytes) {
  text.clear();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot be read: " + ErrnoText(errno);
      return false;
    }
    if (got == 0) return true;
    if (text.size() + static_cast<size_t>(got) > maxBytes) {
      error = TooLarge(maxBytes);
      return false;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

bool ReadDataFile(const std::filesystem::path& path, std::string& text, std::string& error,
                  size_t maxBytes) {
  // Non-blocking, so that opening a pipe with no writer returns at once; the type is then
  // checked on what was opened, not on what the name pointed at a moment before.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    error = errno == ENOENT ? "no such file" : "cannot be opened: " + ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    error = "cannot be checked: " + ErrnoText(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = KindOf(info.st_mode);
    return false;
  }
  if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
    error = TooLarge(maxBytes);
    return false;
  }
  return ReadAll(file.get(), text, error, maxBytes);
}

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
  struct TooDeep {};
  using Event = nlohmann::json::parse_event_t;
  // `depth` counts the levels around the one that starts.
  const auto bound = [](int depth, Event event, nlohmann::json&) {
    const bool opens = event == Event::array_start || event == Event::object_start;
    if (opens && depth >= kMaxJsonDepth) throw TooDeep{};
    return true;
  };
  try {
    out = nlohmann::json::parse(text, bound);
    return true;
  } catch (const TooDeep&) {
    error = fmt::format("not read: arrays and objects nest deeper than {} levels", kMaxJsonDepth);
  } catch (const nlohmann::json::parse_error& e) {
    error = std::string("not valid JSON: ") + e.what();
  }
  return false;
}

bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, std::string& error) {
  std::string text;
  return ReadDataFile(path, text, error) && ParseJson(text, out, error);
}

}  // namespace engine
