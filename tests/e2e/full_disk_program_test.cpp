// The real program on a data folder that fills up while it plays: a small
// memory file system mounted over the data folder in a mount namespace of
// the program's own, so that nothing of it outlives the run. F12 then finds
// no room for its picture.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "game_run.h"
#include "key_feed.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int SCAN_F12 = 0x58;
// Room left for the log and the configuration; a screenshot of the game's
// frame needs far more.
constexpr uint64_t ROOM_LEFT = 64 * 1024;

// Fills the file system of `folder` up to `room` bytes of free space.
bool fill_up(const std::string& folder, uint64_t room) {
  struct statvfs fs_info {};
  if (statvfs(folder.c_str(), &fs_info) != 0) return false;
  uint64_t free_bytes = static_cast<uint64_t>(fs_info.f_bavail) * fs_info.f_frsize;
  if (free_bytes <= room) return false;
  std::FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
  if (!filler) return false;
  std::vector<char> zeros(4096, 0);
  bool written = true;
  for (uint64_t left = free_bytes - room; left > 0 && written;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
    written = std::fwrite(zeros.data(), 1, n, filler) == n;
    left -= n;
  }
  return std::fclose(filler) == 0 && written;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

TEST(FullDiskProgram, AScreenshotThatDoesNotFitLeavesNoFileAndSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  testsupport::TempDir dir;
  std::string data = dir.file("data"), state = dir.file("state.log");
  fs::create_directories(data);
  e2e::KeyFeed keys(dir.file("keys"));
  // The archive is a link to the sample: the small file system holds only
  // what the program writes.
  const std::string script =
      "mount -t tmpfs -o size=4m tmpfs \"$0\" && ln -s \"$1\" \"$0/TOLMAR.GRP\" && exec \"$2\" --data \"$0\" /l1";
  e2e::Env env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"LSAN_OPTIONS", e2e::LSAN},
                  {"TOLMAR_AUTOKEYS", ""},      {"TOLMAR_STATELOG", state}};
  e2e::Env feed = keys.env();
  env.insert(env.end(), feed.begin(), feed.end());
  e2e::Process program({"unshare", "-m", "--propagation", "private", "sh", "-c", script, data,
                        std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP", TOLMAR_PROGRAM},
                       env, dir.file("stderr.txt"));
  // The data folder as the program sees it, inside its mount namespace.
  std::string seen = "/proc/" + std::to_string(program.pid()) + "/root" + data;
  auto log = [&] { return testsupport::read_text(seen + "/tolmar.log"); };
  ASSERT_TRUE(e2e::wait_until([&] { return e2e::tick_lines(testsupport::read_text(state)) >= 10; }, 120s))
      << testsupport::read_text(dir.file("stderr.txt")) << log();
  ASSERT_TRUE(fill_up(seen, ROOM_LEFT));
  keys.tap(SCAN_F12);
  ASSERT_TRUE(e2e::wait_until([&] { return log().find("brax0000.pcx: ") != std::string::npos; }, 60s)) << log();
  EXPECT_NE(log().find("brax0000.pcx: cannot write: No space left on device\n"), std::string::npos) << log();
  for (const std::string& name : names_in(seen)) {
    EXPECT_FALSE(name.starts_with("brax")) << name << ": no picture, whole or cut";
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << ": no temporary file";
  }
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait_exit(60s), std::optional<int>(0));
}
