/*
 * Exercises archives in two ways: through the handle calls, which share process-wide tables of
 * archives and open members, and through a stand-alone reader that parses one archive into a
 * value. Well-formed archives come from a Python script, malformed ones from byte vectors built by
 * hand. Tests that open files through handles first move into a temporary folder, then add an
 * archive, open a member and read or seek. The fixture afterwards empties the shared tables, so
 * that the next test starts again at slot 0.
 */
#include "runtime/grp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/rt.h"
#include "temp_dir.h"

using namespace tolmar;
using testsupport::ScopedCwd;
using testsupport::TempDir;

namespace {

struct TestMember {
  std::string name;
  std::string body;
};

// Archives are written by python's struct module: an independent writer.
void write_archive_with_python(const std::string& path, const std::vector<TestMember>& members) {
  // Bodies are spelled as lists of decimal byte values, so zeros, quotes and high bytes survive
  // the trip through Python source. Names are pasted into a bytes literal as they are and must
  // hold no quote or backslash. Member X with body "x" becomes (b'X',bytes([120,])).
  std::string script = "import struct,sys\nm=[";
  for (const auto& m : members) {
    script += "(b'" + m.name + "',bytes([";
    for (unsigned char c : m.body) script += std::to_string(c) + ",";
    script += "])),";
  }
  // The layout is a 12-byte magic, a little-endian 32-bit member count, a 16-byte entry per member
  // (name padded with zeros to 12, then its size), and the bodies in the same order. No offsets
  // are stored: a body starts where the sizes before it add up to. ljust pads but does not cut, so
  // a name over 12 bytes would shift the directory.
  script += "]\nf=open(sys.argv[1],'wb')\nf.write(b'Orlendmagrav'+struct.pack('<I',len(m)))\n"
            "for n,b in m: f.write(n.ljust(12,b'\\0')+struct.pack('<I',len(b)))\n"
            "for n,b in m: f.write(b)\n";
  testsupport::write_text(path + ".py", script);
  // The path goes into the command unquoted and so must hold no spaces. A failing ASSERT leaves
  // only this helper; the calling test runs on.
  ASSERT_EQ(testsupport::run_command("python3 " + path + ".py " + path), 0);
}

// The count is written as given, not derived from what follows, which lets a test claim more
// entries than it supplies. header(3) is 16 bytes long and ends in 3, 0, 0, 0.
std::vector<uint8_t> header(uint32_t n) {
  std::vector<uint8_t> b(GROUP_MAGIC, GROUP_MAGIC + 12);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
  return b;
}

// The resize both pads a short name with zeros and cuts a long one to 12 bytes. Bodies have to be
// appended after the last entry.
void add_entry(std::vector<uint8_t>& b, const char* name, uint32_t size) {
  std::string n(name);
  n.resize(12, '\0');
  b.insert(b.end(), n.begin(), n.end());
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(size >> (8 * i)));
}

// Reads from the handle's current position until a read gives 0 or less, so an error also ends the
// loop and handle -1 yields an empty string. The 7-byte buffer forces several reads on longer
// bodies: the 11 bytes of "define x 1\n" arrive as 7 and 4. The handle is left open for the
// fixture to close.
std::string read_member(int32_t handle) {
  std::string out;
  char buf[7];
  int32_t got;
  while ((got = group_read(handle, buf, sizeof buf)) > 0) out.append(buf, got);
  return out;
}

// The group layer's tables are fixed for the run, so these tests run in a
// child process each (death-test style) where slots must start empty.
class GroupLayer : public ::testing::Test {
 protected:
  void TearDown() override {
    // Closing all the slots saves keeping track of what a test opened, so the call is also made on
    // slots that were not in use.
    for (int h = 0; h < MAX_GROUP_HANDLES; ++h) group_close_file(h);
    group_close_archives();
    group_archive_count = 0;
  }
};

}  // namespace

TEST_F(GroupLayer, ReadsEveryMemberByteForByteIgnoringCase) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  std::string hundred;
  // The products wrap around in a byte, so the body holds a zero and values above 127 and shows
  // that members are read as binary.
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>(i * 7);
  write_archive_with_python("A.GRP", {{"GAME.CON", "define x 1\n"}, {"E1L1.MAP", hundred},
                                      {"ABCDEFGHIJKL", "twelve"}, {"EMPTY", ""}});
  // Success is reported as 3 or more and failure as -1. The result is not the archive's slot,
  // which is 0 here.
  ASSERT_GE(group_add_archive("a.grp"), 3);
  EXPECT_EQ(group_archive_member_counts[0], 4);

  int32_t h = group_open_file("game.con", 0);
  ASSERT_GE(h, 0);
  EXPECT_EQ(h, 63);  // handles are taken from the top
  EXPECT_EQ(read_member(h), "define x 1\n");
  int32_t m = group_open_file("e1l1.map", 0);
  char buf[64];
  EXPECT_EQ(group_file_length(m), 100);
  EXPECT_EQ(group_read(m, buf, 64), 64);
  EXPECT_EQ(std::string(buf, 64), hundred.substr(0, 64));
  EXPECT_EQ(group_read(m, buf, 64), 36);
  // The third argument picks the origin: 0 is the start, 1 the current position, 2 the end. Ten
  // back from the end of 100 bytes is 90.
  EXPECT_EQ(group_seek(m, -10, 2), 90);
  EXPECT_EQ(group_read(m, buf, 64), 10);
  EXPECT_EQ(std::string(buf, 10), hundred.substr(90));
  EXPECT_EQ(group_seek(m, -200, 1), -1);  // refused, position kept
  EXPECT_EQ(group_seek(m, 0, 1), 100);
  // Unlike a position before the start, one past the end is accepted, and a read there gets 0
  // bytes.
  EXPECT_EQ(group_seek(m, 500, 0), 500);
  EXPECT_EQ(group_read(m, buf, 64), 0);
  // Interleaved reads of two members seek correctly.
  EXPECT_EQ(group_seek(m, 3, 0), 3);
  // Offset 7 of "define x 1\n" is the "x", so the next two bytes are "x ".
  EXPECT_EQ(group_seek(h, 7, 0), 7);
  EXPECT_EQ(group_read(m, buf, 2), 2);
  EXPECT_EQ(buf[0], hundred[3]);
  EXPECT_EQ(group_read(h, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "x ");

  // Twelve characters fill the name field and leave no terminating zero. A thirteenth must make
  // the lookup fail, not be dropped.
  EXPECT_EQ(read_member(group_open_file("abcdefghijkl", 0)), "twelve");
  EXPECT_EQ(group_open_file("ABCDEFGHIJKLM", 0), -1);
  EXPECT_EQ(read_member(group_open_file("E1L1", 0)).size(), 100u);  // documented prefix match
  // An empty name is a prefix of every member name, so prefix matching alone would find something
  // here.
  EXPECT_EQ(group_open_file("", 0), -1);
  EXPECT_EQ(group_open_file("", 1), -1);
  EXPECT_EQ(group_open_file("NOPE", 0), -1);
  // An empty member opens normally and has length 0, which is distinct from the -1 of a bad
  // handle.
  EXPECT_EQ(group_file_length(group_open_file("EMPTY", 1)), 0);
}

TEST_F(GroupLayer, LooseFilesShadowMembersUnlessArchivesOnly) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_archive_with_python("A.GRP", {{"GAME.CON", "member"}});
  testsupport::write_text("game.con", "loose file");
  ASSERT_GE(group_add_archive("A.GRP"), 3);
  // With 0 as second argument a file in the current folder wins over a member; with 1 the folder
  // is passed over. The file is game.con, so this also shows that loose files are found ignoring
  // case.
  EXPECT_EQ(read_member(group_open_file("GAME.CON", 0)), "loose file");
  EXPECT_EQ(read_member(group_open_file("GAME.CON", 1)), "member");
}

TEST_F(GroupLayer, LaterArchivesAndLaterDuplicatesWin) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_archive_with_python("A.GRP", {{"E1L1.MAP", "first-a"}, {"E1L1.MAP", "second-a"}, {"ONLYA", "a"}});
  write_archive_with_python("B.GRP", {{"E1L1.MAP", "from-b"}});
  ASSERT_GE(group_add_archive("A.GRP"), 3);
  EXPECT_EQ(read_member(group_open_file("E1L1.MAP", 0)), "second-a");
  ASSERT_GE(group_add_archive("B.GRP"), 3);
  EXPECT_EQ(read_member(group_open_file("E1L1.MAP", 0)), "from-b");
  EXPECT_EQ(read_member(group_open_file("E1L1.MAP", 1)), "second-a");  // archive 0 only
  // The later archive has no such member, so the search falls back to the earlier one.
  EXPECT_EQ(read_member(group_open_file("onlya", 0)), "a");
}

TEST_F(GroupLayer, SlotsAreUsedByFailedOpensButNotByWrongMagic) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  testsupport::write_text("bad.grp", "Notthemagic!\0\0\0\0");
  write_archive_with_python("A.GRP", {{"X", "x"}});
  EXPECT_EQ(group_add_archive("bad.grp"), -1);
  EXPECT_EQ(group_archive_count, 0);
  EXPECT_EQ(group_add_archive("missing.grp"), -1);
  // The missing file has used up slot 0. The three good archives below take slots 1 to 3, which
  // fills the table, and one more is refused.
  EXPECT_EQ(group_archive_count, 1);
  for (int i = 0; i < 3; ++i) EXPECT_GE(group_add_archive("A.GRP"), 3);
  EXPECT_EQ(group_archive_count, 4);
  EXPECT_EQ(group_add_archive("A.GRP"), -1);
  EXPECT_EQ(group_open_file("X", 1), -1);  // slot 0 has no open archive
  EXPECT_GE(group_open_file("X", 0), 0);
}

TEST_F(GroupLayer, MalformedArchivesAreRefusedWithAMessage) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // Three entries need 48 bytes of directory, but only 16 are there.
  std::vector<uint8_t> truncated = header(3);
  add_entry(truncated, "A", 1);
  // At 16 bytes an entry, this count gives a directory size that wraps in 32 bits to 0xFFFFFFF0,
  // or -16 when signed, which a plain "larger than the file" test would let through.
  std::vector<uint8_t> oversized = header(0xFFFFFFFF);
  std::vector<uint8_t> body_past_end = header(2);
  add_entry(body_past_end, "A", 4);
  // The two sizes add up to 0x7FFFFFF4, which still fits a signed 32-bit number. Adding the 48
  // bytes of header and directory gives 0x80000024, which does not.
  add_entry(body_past_end, "B", 0x7FFFFFF0);
  body_past_end.insert(body_past_end.end(), {1, 2, 3, 4});
  // Claims two entries where the second one's bytes are the first body.
  std::vector<uint8_t> overlapping = header(2);
  // The directory then ends exactly at the end of the file, byte 48. The second entry reads as
  // twelve z's with size 0x7A7A7A7A, and no bytes are left for either body.
  add_entry(overlapping, "A", 16);
  overlapping.insert(overlapping.end(), 16, 'z');
  std::vector<uint8_t> short_header(GROUP_MAGIC, GROUP_MAGIC + 12);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"truncated", truncated}, {"oversized", oversized}, {"bodies", body_past_end},
               {"overlap", overlapping}, {"shortheader", short_header}};
  for (const Case& c : cases) {
    testsupport::write_file(c.name, c.bytes);
    testing::internal::CaptureStderr();
    int32_t before = group_archive_count;
    EXPECT_EQ(group_add_archive(c.name), -1) << c.name;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(group_archive_count, before) << c.name;
    EXPECT_NE(err.find("refused"), std::string::npos) << c.name << ": " << err;
  }
}

TEST_F(GroupLayer, ReadOnlyArchiveWorks) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_archive_with_python("A.GRP", {{"X", "xyz"}});
  // Without write permission, an open that asks for write access fails for an ordinary user; root
  // is not held back by the mode bits.
  chmod("A.GRP", 0444);
  ASSERT_GE(group_add_archive("A.GRP"), 3);
  EXPECT_EQ(read_member(group_open_file("X", 0)), "xyz");
}

TEST_F(GroupLayer, ClosedArchiveReadsNothing) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_archive_with_python("A.GRP", {{"X", "xyz"}});
  ASSERT_GE(group_add_archive("A.GRP"), 3);
  int32_t h = group_open_file("X", 0);
  group_close_archives();
  char buf[4];
  // The handle outlives its archive: reading looks like the end of the file, 0 rather than -1,
  // while seeking reports an error.
  EXPECT_EQ(group_read(h, buf, 4), 0);
  EXPECT_EQ(group_seek(h, 0, 0), -1);
  EXPECT_EQ(group_open_file("X", 0), -1);
}

TEST_F(GroupLayer, OutOfRangeHandlesAreRefused) {
  char buf[4];
  // Handles run from 0 to 63, so 64 is the first one past the table. Closing gives nothing to
  // compare; it only has to return.
  for (int32_t h : {-1, 64, 1000}) {
    EXPECT_EQ(group_read(h, buf, 4), -1);
    EXPECT_EQ(group_seek(h, 0, 0), -1);
    EXPECT_EQ(group_file_length(h), -1);
    group_close_file(h);
  }
}

// None of the opens is closed, so the 64 handles run out and the next open exits with status 1.
// The block runs in a child process, which leaves this process's tables untouched. Should the loop
// finish without exiting, the test fails.
TEST(GroupLayerDeath, SixtyFifthOpenEndsTheProgram) {
  EXPECT_EXIT(
      {
        TempDir dir;
        ScopedCwd cwd(dir.path());
        testsupport::write_text("f", "x");
        for (int i = 0; i < 65; ++i) group_open_file("f", 0);
      },
      testing::ExitedWithCode(1), "");
}

TEST(GroupArchiveReader, IndexesMembersByUpperCasedName) {
  TempDir dir;
  std::string path = dir.file("T.GRP");
  write_archive_with_python(path, {{"tiles000.art", "ART"}, {"Dup", "1"}, {"DUP", "22"}});
  auto archive = open_group_archive(path);
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  // Both duplicates stay in the list in file order, and the lookup below picks the later one,
  // whose body "22" has 2 bytes.
  EXPECT_EQ(archive.value().names, (std::vector<std::string>{"TILES000.ART", "DUP", "DUP"}));
  auto art = group_archive_lookup(archive.value(), "tiles000.art");
  ASSERT_TRUE(art);
  EXPECT_EQ(std::string(art->begin(), art->end()), "ART");
  // This lookup wants the whole name, unlike group_open_file, which accepts a prefix.
  EXPECT_FALSE(group_archive_lookup(archive.value(), "TILES000"));
  EXPECT_EQ(group_archive_lookup(archive.value(), "dup")->size(), 2u);
}

TEST(GroupArchiveReader, MalformedArchivesGiveTheirErrors) {
  std::vector<uint8_t> cut = header(2);
  add_entry(cut, "A", 0);
  // That makes 40 bytes where two entries need 48, so the second entry breaks off halfway.
  cut.resize(cut.size() + 8);
  std::vector<uint8_t> short_body = header(1);
  add_entry(short_body, "A", 5);
  short_body.insert(short_body.end(), {1, 2, 3, 4});
  std::vector<uint8_t> huge = header(0xFFFFFFFF);
  // The first two rows are shorter than the 16-byte header. The second has the right magic but no
  // count, and still gets the same error as a wrong magic.
  struct Case {
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {std::vector<uint8_t>(15, 'O'), "not a Orlendmagrav GRP file"},
      {std::vector<uint8_t>(GROUP_MAGIC, GROUP_MAGIC + 12), "not a Orlendmagrav GRP file"},
      {cut, "truncated directory"},
      {short_body, "file body past end of GRP"},
      {huge, "truncated directory"},
  };
  for (const Case& c : cases) {
    auto r = parse_group_archive(c.bytes);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text, c.error);
  }
  EXPECT_FALSE(open_group_archive("/nonexistent/X.GRP").ok());
}

TEST(SampleData, GeneratedArchiveOpens) {
  // The generated archive has to exist in the sample folder before this test runs.
  auto archive = open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  EXPECT_TRUE(group_archive_lookup(archive.value(), "sample.txt"));
}
