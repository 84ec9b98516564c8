/*
 * Checks the key-value preference stores. One shared routine holds the typed get, set and delete
 * rules against both the in-memory and the file-backed store; the other tests drive the
 * file-backed one through its file. The usual path is two stores in turn: the first sets values
 * and calls Save, then a second built on the same path shows what reached the disk. Damaged or
 * unsuitable files are made by hand beforehand. A log capture sees what is logged while it lives,
 * so where it opens decides whether loading, saving or both are counted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PrefsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id keeps test runs side by side apart, and the test name keeps the tests of one
    // run apart, so no test meets another's file.
    dir_ = fs::temp_directory_path() / ("cumbre-prefs-" + std::to_string(::getpid()) + "-" + name);
    // A run that died before TearDown may have left a folder of this name, and process ids come
    // round again; its old prefs.json would break the tests that expect no file.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "prefs.json";
  }
  void TearDown() override {
    // ReadOnlyFolderKeepsTheOldFile takes away the owner's write right, and without it the entries
    // in the folder could not be deleted. TearDown also runs after a skip or a failed ASSERT, so
    // the rights come back on those paths too.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  void WriteFile(const fs::path& path, const std::string& text) {
    // Binary mode keeps each byte as given. The stream is a temporary, so it is flushed and closed
    // at the end of this statement and a store may read the file at once.
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  fs::path path_;
};

// The typed-key rules hold for every store.
void CheckTypedKeys(PrefsStore& store) {
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetInt("missing", -4), -4);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetString("missing", "none"), "none");
  // Checked after the six reads above: asking for a missing key with a fallback must not create
  // the key.
  EXPECT_FALSE(store.HasKey("missing"));

  store.SetFloat("sensitivity", 0.4f);
  store.SetInt("language", 2);
  store.SetString("nickname", "Ana");
  EXPECT_EQ(store.GetFloat("sensitivity"), 0.4f);
  EXPECT_EQ(store.GetInt("language"), 2);
  EXPECT_EQ(store.GetString("nickname"), "Ana");

  // A key read as another kind gives the fallback, never a conversion.
  EXPECT_EQ(store.GetFloat("language", 9), 9.0f);
  EXPECT_EQ(store.GetString("language", "d"), "d");
  // A conversion of 0.4 would give 0, so the fallback 7 tells the two outcomes apart.
  EXPECT_EQ(store.GetInt("sensitivity", 7), 7);
  EXPECT_EQ(store.GetInt("nickname"), 0);
  EXPECT_TRUE(store.HasKey("language"));

  // Setting another kind replaces the key.
  store.SetString("language", "es");
  // One key holds one kind at a time: had the old int 2 stayed beside the new string, this would
  // read 2 and not -1.
  EXPECT_EQ(store.GetInt("language", -1), -1);
  EXPECT_EQ(store.GetString("language"), "es");

  store.DeleteKey("language");
  // Deleting a key that does not exist is allowed and leaves the others alone.
  store.DeleteKey("never there");
  EXPECT_FALSE(store.HasKey("language"));
  EXPECT_TRUE(store.HasKey("nickname"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("nickname"));
  EXPECT_FALSE(store.HasKey("sensitivity"));
}

TEST(MemoryPrefsTest, TypedKeys) {
  MemoryPrefs store;
  CheckTypedKeys(store);
}

TEST_F(PrefsFileTest, TypedKeys) {
  FilePrefs store(path_);
  CheckTypedKeys(store);
}

TEST_F(PrefsFileTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
  // The constructor is what reads the file, so the capture has to open before the store is built.
  log::Capture capture;
  FilePrefs store(path_);
  EXPECT_FALSE(store.HasKey("anything"));
  EXPECT_TRUE(capture.entries().empty());
}

TEST_F(PrefsFileTest, ValuesSurviveARestartExactly) {
  // Values that a careless trip through text would change: fractions with no exact decimal form,
  // the sign of zero, the smallest and largest magnitudes, and the infinities, for which JSON has
  // no number.
  const float floats[] = {0.1f,
                          -0.0f,
                          3.14159265f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          1.0f / 3.0f};
  const int32_t ints[] = {0, -1, std::numeric_limits<int32_t>::max(),
                          std::numeric_limits<int32_t>::min()};
  // The string with a null inside is given its length, 3 + 1 + 6 = 10, because a string built from
  // the bare literal would end at the null.
  const std::string strings[] = {"",
                                 "say \"hi\" \\ back",
                                 "line\nbreak\ttab\r",
                                 "ñandú 日本語 🚀",
                                 std::string("nul\0inside", 10),
                                 "\x01\x1f control",
                                 "{\"not\": \"json\"}"};
  {
    FilePrefs store(path_);
    for (size_t i = 0; i < std::size(floats); ++i)
      store.SetFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(ints); ++i) store.SetInt("i" + std::to_string(i), ints[i]);
    // Each text is used in the key as well as the value, so keys must survive escaping too. The
    // suffix keeps the key non-empty for the empty text.
    for (size_t i = 0; i < std::size(strings); ++i)
      store.SetString(strings[i] + "#key", strings[i]);
    // NaN stands apart from the table because only its being NaN is checked after the restart, not
    // its bits.
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.Save();
  }
  log::Capture capture;
  FilePrefs store(path_);
  EXPECT_TRUE(capture.entries().empty());
  for (size_t i = 0; i < std::size(floats); ++i) {
    SCOPED_TRACE(floats[i]);
    const std::string key = "f" + std::to_string(i);
    ASSERT_TRUE(store.HasKey(key));
    // Compares bits, since == takes -0.0f and 0.0f as equal. The fallback 42 is not in the table,
    // so a lost value cannot pass for a kept one.
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat(key, 42)), std::bit_cast<uint32_t>(floats[i]));
  }
  for (size_t i = 0; i < std::size(ints); ++i) {
    EXPECT_EQ(store.GetInt("i" + std::to_string(i), 42), ints[i]);
  }
  // The default fallback is the empty string, which would hide the loss of the empty entry; "lost"
  // shows it.
  for (const std::string& s : strings) EXPECT_EQ(store.GetString(s + "#key", "lost"), s);
  EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
}

TEST_F(PrefsFileTest, FileCarriesItsFormatAndVersion) {
  FilePrefs store(path_);
  store.SetInt("a", 1);
  store.Save();
  const nlohmann::json doc = nlohmann::json::parse(ReadFile(path_));
  // at() throws on a missing key, so an absent field fails the test with a clear error.
  EXPECT_EQ(doc.at("format"), "cumbre-prefs");
  EXPECT_EQ(doc.at("version"), 1);
}

TEST_F(PrefsFileTest, OnlySavedValuesLastAndDeletionsLastOnceSaved) {
  {
    FilePrefs store(path_);
    store.SetInt("kept", 1);
    store.SetInt("dropped", 2);
    store.Save();
    // Set after the last Save and then dropped with the store: the next store must not see it, so
    // neither a setter nor the destructor may write the file.
    store.SetInt("unsaved", 3);
  }
  {
    FilePrefs store(path_);
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_FALSE(store.HasKey("unsaved"));
    // A deletion changes only the store in memory until the Save that follows.
    store.DeleteKey("dropped");
    store.Save();
  }
  FilePrefs store(path_);
  EXPECT_EQ(store.GetInt("kept"), 1);
  EXPECT_FALSE(store.HasKey("dropped"));
}

TEST_F(PrefsFileTest, DamagedFilesGiveDefaultsAndOneWarning) {
  std::string whole;
  {
    FilePrefs store(path_);
    store.SetString("nickname", "a long enough nickname to cut in the middle");
    store.SetInt("language", 3);
    store.Save();
    whole = ReadFile(path_);
  }
  // Some cases fail to parse, others parse but have the wrong shape or version. The garbage is
  // given its length of 12 so that its zero bytes and what follows them are written as well.
  const std::pair<const char*, std::string> cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12)},
      {"invalid UTF-8 in a string",
       "{\"format\": \"cumbre-prefs\", \"version\": 1, \"entries\": {\"\xff\": 1}}"},
      {"JSON of another kind", R"({"language": 3})"},
      {"a bare value", "null"},
      {"a later version", R"({"format": "cumbre-prefs", "version": 2, "entries": {}})"},
      {"no entries", R"({"format": "cumbre-prefs", "version": 1})"},
      {"entries of the wrong type", R"({"format": "cumbre-prefs", "version": 1, "entries": []})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    WriteFile(path_, text);
    // A fresh capture for each case, opened before the store, so the count of one below belongs to
    // this file alone.
    log::Capture capture;
    std::unique_ptr<FilePrefs> store;
    ASSERT_NO_THROW(store = std::make_unique<FilePrefs>(path_));
    EXPECT_FALSE(store->HasKey("language"));
    EXPECT_EQ(store->GetInt("language", 5), 5);
    // Fatal on purpose of the next line, which indexes the first entry and must not run on an
    // empty list.
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, log::Level::Warn);
    EXPECT_NE(capture.entries()[0].text.find(path_.string()), std::string::npos);
  }
}

// A path that names no regular file (or a file past the size bound) gives defaults and one
// warning at once, without blocking or reading without end; saving never replaces it.
TEST_F(PrefsFileTest, PathsThatAreNotPrefsFilesGiveDefaultsAndAreNotReplaced) {
  // Opening a pipe to read blocks until someone opens it to write, and nobody does here: a store
  // that opened it before looking at its type would hang the test.
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = dir_ / "huge.json";
  WriteFile(huge, "");
  // 64 << 20 is 67,108,864 bytes, enough to pass the store's size bound.
  fs::resize_file(huge, size_t{64} << 20);  // sparse: costs no disk
  const std::pair<fs::path, const char*> cases[] = {
      {dir_, "a directory, not a file"},
      {fifo, "a pipe, not a file"},
      {"/dev/zero", "a device, not a file"},
      {huge, "larger than the"},
  };
  for (const auto& [path, why] : cases) {
    SCOPED_TRACE(path.string());
    // Taken before the store touches the path, to compare with the type after the save.
    const fs::file_type type = fs::status(path).type();
    log::Capture capture;
    std::unique_ptr<FilePrefs> store;
    ASSERT_NO_THROW(store = std::make_unique<FilePrefs>(path));
    EXPECT_EQ(store->GetInt("language", 5), 5);
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, log::Level::Warn);
    EXPECT_NE(capture.entries()[0].text.find(path.string()), std::string::npos);
    EXPECT_NE(capture.entries()[0].text.find(why), std::string::npos) << capture.entries()[0].text;
    if (path == huge) continue;  // a regular file: a save replaces it as always
    capture.Clear();
    store->SetInt("language", 2);
    store->Save();
    EXPECT_TRUE(capture.Contains("not saved, it is not a regular file"));
    EXPECT_EQ(fs::status(path).type(), type);
    // The refusal must come before the temporary file is made, or clean up after it.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
  }
}

TEST_F(PrefsFileTest, WronglyTypedEntriesFallBackAloneWithOneWarning) {
  // Three sound entries among eleven damaged ones. The numbers fail by range: 3000000000 is above
  // the int maximum 2147483647, and 1e300 is above the float maximum of about 3.4e38. A missing
  // value and a surplus field both count as damage.
  WriteFile(path_, R"({"format": "cumbre-prefs", "version": 1, "entries": {
    "good int": {"type": "int", "value": 4},
    "good float": {"type": "float", "value": 0.5},
    "good string": {"type": "string", "value": "ok"},
    "int as text": {"type": "int", "value": "4"},
    "int with fraction": {"type": "int", "value": 1.5},
    "int too big": {"type": "int", "value": 3000000000},
    "float as bool": {"type": "float", "value": true},
    "float too big": {"type": "float", "value": 1e300},
    "float odd word": {"type": "float", "value": "infinite"},
    "string as number": {"type": "string", "value": 5},
    "unknown type": {"type": "blob", "value": "x"},
    "no value": {"type": "int"},
    "extra field": {"type": "int", "value": 1, "more": 2},
    "not an object": 7
  }})");
  log::Capture capture;
  FilePrefs store(path_);
  EXPECT_EQ(store.GetInt("good int"), 4);
  EXPECT_EQ(store.GetFloat("good float"), 0.5f);
  EXPECT_EQ(store.GetString("good string"), "ok");
  for (const char* key : {"int as text", "int with fraction", "int too big", "float as bool",
                          "float too big", "float odd word", "string as number", "unknown type",
                          "no value", "extra field", "not an object"}) {
    // HasKey and not a getter, because a getter also gives its fallback for a key held as another
    // kind.
    EXPECT_FALSE(store.HasKey(key)) << key;
  }
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_NE(capture.entries()[0].text.find(path_.string()), std::string::npos);
  EXPECT_NE(capture.entries()[0].text.find("11 damaged entries"), std::string::npos)
      << capture.entries()[0].text;
}

TEST_F(PrefsFileTest, CrashedSaveLeavesTheLastWholeSave) {
  {
    FilePrefs store(path_);
    store.SetInt("best", 61);
    store.Save();
  }
  // A save that died before its rename leaves a partial temp file beside the real one.
  const fs::path temp = path_.string() + ".tmp";
  WriteFile(temp, R"({"format": "cumbre-prefs", "version": 1, "entr)");
  // With the owner's write right gone, an ordinary user cannot open the leftover for writing, so
  // Save has to replace or remove it. That needs rights on the folder, which are still there.
  fs::permissions(temp, fs::perms::owner_read);
  {
    log::Capture capture;
    FilePrefs store(path_);
    EXPECT_EQ(store.GetInt("best"), 61);
    EXPECT_TRUE(capture.entries().empty());
    store.SetInt("best", 58);
    store.Save();
    EXPECT_TRUE(capture.entries().empty());
  }
  EXPECT_FALSE(fs::exists(temp));
  FilePrefs store(path_);
  EXPECT_EQ(store.GetInt("best"), 58);
}

TEST_F(PrefsFileTest, SaveCreatesAMissingFolder) {
  // Neither "a" nor "b" exists, so the save must make more than one level.
  const fs::path nested = dir_ / "a" / "b" / "prefs.json";
  {
    FilePrefs store(nested);
    store.SetString("k", "v");
    store.Save();
  }
  EXPECT_EQ(FilePrefs(nested).GetString("k"), "v");
}

TEST_F(PrefsFileTest, TextThatIsNotUtf8IsSavedReplacedAndTheRestKept) {
  {
    FilePrefs store(path_);
    // The last byte opens a multi-byte UTF-8 character that never follows, so the text is not
    // valid UTF-8.
    store.SetString("broken", "caf\xe9");
    store.SetInt("fine", 5);
    log::Capture capture;
    store.Save();
    EXPECT_EQ(capture.Count(path_.string()), 1u);
  }
  FilePrefs store(path_);
  EXPECT_EQ(store.GetInt("fine"), 5);
  // Only the presence of the key is settled here, not which text replaces the broken one.
  EXPECT_TRUE(store.HasKey("broken"));
}

TEST_F(PrefsFileTest, UnwritablePlaceLogsAnErrorAndKeepsTheValues) {
  // A folder that is really a file cannot hold the prefs, whoever runs the test.
  WriteFile(dir_ / "occupied", "x");
  const fs::path blocked = dir_ / "occupied" / "prefs.json";
  FilePrefs store(blocked);
  store.SetInt("language", 2);
  // Opened after the store is built, so only what Save logs is counted.
  log::Capture capture;
  store.Save();
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_EQ(capture.entries()[0].level, log::Level::Error);
  EXPECT_NE(capture.entries()[0].text.find(blocked.string()), std::string::npos);
  EXPECT_EQ(store.GetInt("language"), 2);
}

TEST_F(PrefsFileTest, ReadOnlyFolderKeepsTheOldFile) {
  {
    FilePrefs store(path_);
    store.SetInt("language", 1);
    store.Save();
  }
  // Reading and entering the folder still work, so the old file loads, but no entry can be created
  // or renamed in it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // A privileged user passes the check whatever the permission bits say; the save would then
  // succeed and the test would prove nothing.
  if (::access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "this user can write anywhere";
  FilePrefs store(path_);
  store.SetInt("language", 2);
  log::Capture capture;
  store.Save();
  EXPECT_EQ(capture.Count(path_.string()), 1u);
  EXPECT_EQ(store.GetInt("language"), 2);
  // A second store reads the disk, which still has 1, while the first keeps the unsaved 2 in
  // memory.
  EXPECT_EQ(FilePrefs(path_).GetInt("language"), 1);
}

}  // namespace
}  // namespace engine
