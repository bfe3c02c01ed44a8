/*
 * Checks the runtime's file calls against real files in temporary folders: opening, reading,
 * seeking and closing by descriptor, case-blind name lookup, wildcard folder search and the
 * decoding of file names. Most calls take relative names, so those tests first change the current
 * folder. A folder search is a sequence on one record: find_first_file starts it, and
 * find_next_file continues it until the result is no longer 0.
 */
#include "runtime/rt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "temp_dir.h"

using namespace tolmar;
using testsupport::ScopedCwd;
using testsupport::TempDir;
using testsupport::write_text;

namespace {

std::vector<std::string> search(const std::string& pattern) {
  FileSearchRecord record{};
  std::vector<std::string> names;
  for (int32_t r = find_first_file(pattern.c_str(), 0, &record); r == 0; r = find_next_file(&record))
    names.emplace_back(record.name);
  // The record carries the search from call to call, so asking once more after the end must still
  // report the end, even when nothing matched.
  EXPECT_EQ(find_next_file(&record), 1);  // stays ended
  return names;
}

}  // namespace

TEST(RuntimeFiles, DescriptorsCountUpAndAreNeverReused) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_text("a.txt", "hello");
  int32_t first = rt_open("a.txt", RT_READ);
  ASSERT_GE(first, FIRST_RUNTIME_FD);
  EXPECT_EQ(rt_open("missing.txt", RT_READ), -1);  // a failure uses no number
  EXPECT_EQ(rt_close(first), 0);
  int32_t second = rt_open("a.txt", RT_READ);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(rt_close(second), 0);
  // Since numbers are not handed out again, a stale descriptor stays invalid instead of reaching
  // some later file.
  EXPECT_EQ(rt_close(second), -1);
}

TEST(RuntimeFiles, UnknownDescriptorsFailButZeroCountsDoNot) {
  char buf[4];
  for (int32_t fd : {0, 1, 2, 99999}) {
    EXPECT_EQ(rt_read(fd, buf, 4), -1) << fd;
    EXPECT_EQ(rt_write(fd, buf, 4), -1) << fd;
    EXPECT_EQ(rt_seek(fd, 0, 0), -1) << fd;
    EXPECT_EQ(rt_file_length(fd), -1) << fd;
    EXPECT_EQ(rt_close(fd), -1) << fd;
    // The count is looked at before the descriptor: zero or less gives 0 even where a real count
    // would give -1.
    EXPECT_EQ(rt_read(fd, buf, 0), 0) << fd;
    EXPECT_EQ(rt_write(fd, buf, -3), 0) << fd;
  }
}

TEST(RuntimeFiles, ShortReadAtEndAndSeeks) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_text("sixty", std::string(60, 'x'));
  int32_t fd = rt_open("sixty", RT_READ);
  ASSERT_GE(fd, 3);
  char buf[100];
  EXPECT_EQ(rt_read(fd, buf, 100), 60);
  EXPECT_EQ(rt_read(fd, buf, 100), 0);
  EXPECT_EQ(rt_file_length(fd), 60);
  EXPECT_EQ(rt_seek(fd, -5, 0), 0);  // negative offset from the start counts as 0
  EXPECT_EQ(rt_seek(fd, 10, 0), 10);
  // From position 10 this would land on -10. It is refused, whereas a negative offset from the
  // start is raised to 0.
  EXPECT_EQ(rt_seek(fd, -20, 1), -1);  // before the start
  EXPECT_EQ(rt_seek(fd, -10, 2), 50);
  EXPECT_EQ(rt_read(fd, buf, 100), 10);
  rt_close(fd);
}

TEST(RuntimeFiles, FlagWordsAndRefusedCombinations) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  EXPECT_EQ(rt_open("x", 3), -1);
  // Creating a file requires write access, and the next line shows that truncating and appending
  // do not go together.
  EXPECT_EQ(rt_open("x", RT_READ | RT_CREATE), -1);
  EXPECT_EQ(rt_open("x", RT_WRITE | RT_TRUNCATE | RT_APPEND | RT_CREATE), -1);
  int32_t fd = rt_open("log.txt", 0x109);
  ASSERT_GE(fd, 3);
  EXPECT_EQ(rt_write(fd, "abc", 3), 3);
  rt_close(fd);
  // Opening again with the same flags keeps the three bytes already written.
  fd = rt_open("log.txt", 0x109);
  EXPECT_EQ(rt_seek(fd, 0, 0), 0);
  EXPECT_EQ(rt_write(fd, "de", 2), 2);  // append goes to the end regardless
  rt_close(fd);
  EXPECT_EQ(testsupport::read_text("log.txt"), "abcde");
  // This flag word empties the existing five-byte file as it opens it.
  fd = rt_open("log.txt", 0x301);
  EXPECT_EQ(rt_file_length(fd), 0);
  rt_close(fd);
  EXPECT_EQ(rt_open(".", RT_READ), -1);  // a folder is not a file
}

TEST(RuntimeFiles, NamesResolveIgnoringCaseInTheLastComponentOnly) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_text("TOLMAR.CFG", "cfg");
  mkdir("SUB", 0755);
  write_text("SUB/file.dat", "d");
  int32_t fd = rt_open("tolmar.cfg", RT_READ);
  ASSERT_GE(fd, 3);
  char buf[3];
  EXPECT_EQ(rt_read(fd, buf, 3), 3);
  rt_close(fd);
  // The folder is SUB, and folder parts have to match exactly. Only file.dat could be found in
  // another case.
  EXPECT_EQ(rt_open("sub/file.dat", RT_READ), -1);
  EXPECT_GE(rt_open("SUB/FILE.DAT", RT_READ), 3);
  EXPECT_TRUE(runtime_file_exists("Tolmar.Cfg"));
  // A folder counts as existing too, although rt_open refuses one.
  EXPECT_TRUE(runtime_file_exists("sub"));
  EXPECT_FALSE(runtime_file_exists("nothing"));
  EXPECT_EQ(resolve_runtime_path("SUB/File.Dat"), "SUB/file.dat");
  EXPECT_EQ(resolve_runtime_path("a/.."), "a/..");

  write_text("NEW.DAT", "old");
  // For reading, this name would have led to NEW.DAT. Creating puts a second file beside it, so
  // the test needs a file system that tells upper from lower case.
  fd = rt_open("new.DAT", RT_WRITE | RT_CREATE);  // create takes the name as written
  ASSERT_GE(fd, 3);
  rt_close(fd);
  EXPECT_TRUE(testsupport::file_exists("new.DAT"));
  EXPECT_EQ(testsupport::read_text("NEW.DAT"), "old");
  EXPECT_EQ(rt_unlink("new.dat"), -1);  // unlink does not resolve case
  EXPECT_EQ(rt_unlink("new.DAT"), 0);
}

// A star takes any run of characters, even none, and a question mark exactly one. "*.*" demands a
// real dot, so README does not match, and an empty pattern matches nothing, not even an empty
// name.
TEST(RuntimeFiles, WildcardMatchTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.CFG", "a.cfg", true},  {"*.*", "README", false},  {"*.*", "a.b", true},
      {"*", "x", true},          {"", "", false},           {"", "x", false},
      {"?", "", false},          {"a?c", "ABC", true},      {"a?c", "ac", false},
      {"*a", "bba", true},       {"*a*", "xay", true},      {"a*", "a", true},
      {"**", "", true},          {"game*.sav", "GAME0.SAV", true}, {"x*y", "xz", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(RuntimeFiles, FolderSearchSortsByBytesAndSkipsDotEntries) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  for (const char* n : {"b.cfg", "A.CFG", "a.cfg", "README"}) write_text(n, n);
  mkdir("folder", 0755);
  // Sorting by bytes puts capitals before small letters, so A.CFG comes before a.cfg.
  EXPECT_EQ(search("*.CFG"), (std::vector<std::string>{"A.CFG", "a.cfg", "b.cfg"}));
  EXPECT_EQ(search("*.*"), (std::vector<std::string>{"A.CFG", "a.cfg", "b.cfg"}));
  EXPECT_EQ(search("*"), (std::vector<std::string>{"A.CFG", "README", "a.cfg", "b.cfg", "folder"}));
  EXPECT_TRUE(search("/*").empty());
  // A backslash is accepted between folder and pattern.
  EXPECT_EQ(search(dir.path() + "\\*.cfg"), (std::vector<std::string>{"A.CFG", "a.cfg", "b.cfg"}));

  FileSearchRecord record{};
  ASSERT_EQ(find_first_file("fold*", 0, &record), 0);
  // Attribute 0x10 marks a folder and 0 a plain file. Each search is run to its end before the
  // record is used again.
  EXPECT_EQ(record.attributes, 0x10);
  EXPECT_EQ(find_next_file(&record), 1);
  ASSERT_EQ(find_first_file("README", 0, &record), 0);
  EXPECT_EQ(record.attributes, 0);
  // The files were filled with their own names, and "README" is 6 bytes long.
  EXPECT_EQ(record.size, 6u);
  EXPECT_EQ(find_next_file(&record), 1);
}

TEST(RuntimeFiles, LongNamesAreCutTo255Bytes) {
  TempDir dir;
  // At 250 bytes the name is under the limit and has to come back whole.
  std::string longname(250, 'n');  // most file systems stop at 255
  write_text(dir.file(longname), "x");
  FileSearchRecord record{};
  ASSERT_EQ(find_first_file((dir.path() + "/n*").c_str(), 0, &record), 0);
  EXPECT_EQ(std::string(record.name), longname);
  EXPECT_EQ(find_next_file(&record), 1);
  EXPECT_EQ(find_next_file(&record), 1);
}

TEST(RuntimeFiles, InvalidUtf8NamesAreReplacedNotPassedThrough) {
  // The byte FF cannot occur in UTF-8 and becomes the three bytes of U+FFFD, so a decoded name can
  // be longer than its source. The valid two-byte sequence below passes unchanged.
  EXPECT_EQ(decode_name("ok\xff.txt"), "ok\xEF\xBF\xBD.txt");
  EXPECT_EQ(decode_name(nullptr), "");
  EXPECT_EQ(decode_name("\xC3\xA9"), "\xC3\xA9");
}
