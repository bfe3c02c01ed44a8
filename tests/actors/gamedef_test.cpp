#include "actors/gamedef.h"

#include <gtest/gtest.h>

#include "runtime/grp.h"
#include "temp_dir.h"

using namespace tolmar;

namespace {
void write_archive(const std::string& path, const std::string& name, const std::string& body) {
  std::vector<uint8_t> b(GROUP_MAGIC, GROUP_MAGIC + 12);
  b.insert(b.end(), {1, 0, 0, 0});
  std::string padded = name;
  padded.resize(12, '\0');
  b.insert(b.end(), padded.begin(), padded.end());
  uint32_t n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
  b.insert(b.end(), body.begin(), body.end());
  testsupport::write_file(path, b);
}
}  // namespace

// The flag starts clear, so the game's script opens prefer loose files until
// the user takes the archive's copies.
TEST(ScriptFromGroupOnly, SelectsLooseFileOrMember) {
  EXPECT_EQ(script_from_group_only, 0);
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd(dir.path());
  write_archive("A.GRP", "GAME.CON", "archive");
  testsupport::write_text("game.con", "loose");
  ASSERT_GE(group_add_archive("A.GRP"), 3);
  char buf[16] = {};
  int32_t h = group_open_file("GAME.CON", script_from_group_only);
  EXPECT_EQ(group_read(h, buf, 15), 5);
  group_close_file(h);
  script_from_group_only = 1;
  h = group_open_file("GAME.CON", script_from_group_only);
  EXPECT_EQ(group_read(h, buf, 15), 7);
  EXPECT_STREQ(buf, "archive");
  group_close_file(h);
  group_close_archives();
}
