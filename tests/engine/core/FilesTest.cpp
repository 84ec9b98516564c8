// Reading data files: only regular files, only up to the size bound, JSON only up to the
// nesting bound; everything else is refused at once with a phrase saying what the path is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// `depth` arrays, one inside the other.
std::string NestedArrays(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// The process id in the directory name keeps test processes that run at the same time apart. SetUp
// removes the directory before creating it, so files left by an aborted run cannot leak into a
// case.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cumbre-files-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary, so it is closed and flushed before the path is returned. Binary
  // mode keeps the size on disk equal to text.size(), which the cases at the size bound depend on.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  fs::path dir_;
};

TEST_F(FilesTest, OnlyRegularFilesWithinTheBoundAreRead) {
  const fs::path fifo = dir_ / "pipe";
  // Nothing ever opens the writing end, so a plain blocking open for reading would hang the test
  // here instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = dir_ / "huge.json";
  std::ofstream(huge).close();
  fs::resize_file(huge, kMaxDataFileBytes + 1);  // sparse: costs no disk
  struct Case {
    fs::path path;
    size_t maxBytes;
    const char* error;  // empty: read
  };
  // The bound is inclusive: 100 bytes pass a limit of 100 and 101 do not. An empty file counts as
  // read. /dev/zero never ends, so it has to be refused by its kind, not by reading it.
  const Case cases[] = {
      {Write("small.json", std::string(100, 'x')), 100, ""},
      {Write("over.json", std::string(101, 'x')), 100, "larger than the 100 bytes"},
      {Write("empty.json", ""), 100, ""},
      {huge, kMaxDataFileBytes, "larger than the 16777216 bytes a data file may hold"},
      {dir_ / "missing.json", 100, "no such file"},
      {dir_, 100, "a directory, not a file"},
      {fifo, 100, "a pipe, not a file"},
      {"/dev/zero", kMaxDataFileBytes, "a device, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string text, error;
    const bool read = ReadDataFile(c.path, text, error, c.maxBytes);
    EXPECT_EQ(read, std::string(c.error).empty());
    EXPECT_THAT(error, HasSubstr(c.error));
    if (read) {
      EXPECT_EQ(text.size(), fs::file_size(c.path));
    }
  }
}

TEST_F(FilesTest, JsonDeeperThanTheBoundIsRefusedWithoutOverflowingTheStack) {
  struct Case {
    std::string text;
    const char* error;  // empty: parsed
  };
  // Exactly kMaxJsonDepth arrays still parse, and a number in the innermost one adds no level. The
  // object holding a million arrays is never closed, yet the answer must be the depth and not a
  // syntax error.
  const Case cases[] = {
      {NestedArrays(kMaxJsonDepth), ""},
      {std::string(kMaxJsonDepth, '[') + "1" + std::string(kMaxJsonDepth, ']'), ""},
      {NestedArrays(kMaxJsonDepth + 1), "nest deeper than 512 levels"},
      {NestedArrays(100'000), "nest deeper than 512 levels"},
      {"{\"a\": " + NestedArrays(1'000'000), "nest deeper than 512 levels"},
      {"{\"a\": ", "not valid JSON: [json.exception.parse_error.101]"},
  };
  for (const Case& c : cases) {
    // The longest text has over two million characters, so only its start goes into the trace.
    SCOPED_TRACE(c.text.substr(0, 20));
    nlohmann::json doc;
    std::string error;
    EXPECT_EQ(ParseJson(c.text, doc, error), std::string(c.error).empty());
    EXPECT_THAT(error, HasSubstr(c.error));
  }
  nlohmann::json doc;
  std::string error;
  EXPECT_FALSE(ReadJsonFile(Write("deep.json", NestedArrays(100'000)), doc, error));
  EXPECT_THAT(error, HasSubstr("nest deeper than 512 levels"));
}

}  // namespace
}  // namespace engine
