/*
 * Tests the search for the folder that holds the game archive, from the list of candidate folders
 * to copying an archive into the per-user folder. A quiet search tries the candidates in order,
 * then a data folder beside the program, then the store folders; the last two succeed by copying.
 * Each search runs on a temporary tree with an empty current folder, so relative candidates find
 * just what the test put there. The rest covers the archive check, environment variables, dropped
 * paths and the lines of the first-run prompt.
 */
#include "platform/datafolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "platform/platform.h"
#include "runtime/file_io.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace tolmar;

namespace {

// The message for an archive of 26,000,000 bytes: a megabyte counts as a million bytes, shown to
// one decimal. The prompt test reuses it because its numbers contain full stops that must not end
// a sentence.
const std::string OTHER_VERSION_26 =
    "THAT TOLMAR.GRP IS ANOTHER VERSION (26.0 MB). THIS GAME NEEDS THE QUARTZ EDITION (1.4/1.5, 44.4 MB).";

// Makes the parent folders first, so a test can name a deep path in one call.
void put(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  testsupport::write_text(path, text);
}

// An archive head padded (sparsely) to the given size.
std::string make_archive(const std::string& path, uint64_t size, const std::string& head = "Orlendmagrav") {
  put(path, head);
  // Growing the file fills it with zeros after the head. A size below the head's length would cut
  // the head instead.
  fs::resize_file(path, size);
  return path;
}

// Has both things the check looks at, the 12-byte head and the exact size.
std::string make_good_archive(const std::string& path) { return make_archive(path, SUPPORTED_GROUP_SIZE); }

// The places of a search inside one temporary folder, the current folder
// being an empty one.
struct Places {
  // Must stay the first member: it is built before the constructor body derives the other paths
  // from it, and destroyed last.
  testsupport::TempDir dir;
  DataSearchPlaces places;
  Places() {
    fs::create_directories(dir.file("cwd"));
    fs::create_directories(dir.file("bin"));
    places.program_folder = dir.file("bin");
    // The per-user and store folders are only named here, not created, so a test starts with no
    // archive anywhere and adds the ones it needs.
    places.per_user = dir.file("user/Tolmarian");
    places.store_roots = {dir.file("steam"), dir.file("gog")};
  }
};

// Null removes the variable, while an empty string sets it to empty; the environment test needs
// both states.
void set_or_unset(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

// A file-size limit stands in for a disk that fills up during the copy.
[[noreturn]] void copy_with_a_size_limit(const std::string& target, const std::string& source, rlim_t bytes) {
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error the copy can report.
  signal(SIGXFSZ, SIG_IGN);
  // Sets the soft and hard limits alike for the whole process, so this must run in a child process
  // of its own.
  rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
  Result<std::string> copied = copy_group_file_to_folder(target, source);
  fprintf(stderr, "error [%s]\n", copied ? "" : copied.error().text.c_str());
  // The exit code is turned round: 0 means the copy failed as expected, 1 that it went through.
  std::exit(copied ? 1 : 0);
}

}  // namespace

TEST(DataFolder, FolderHasGroupFileIgnoringCaseAndType) {
  testsupport::TempDir dir;
  put(dir.file("a/tolmar.grp"), "");
  fs::create_directories(dir.file("b/Tolmar.Grp"));
  fs::create_directories(dir.file("c/sub"));
  put(dir.file("c/sub/TOLMAR.GRP"), "");
  EXPECT_TRUE(folder_has_group_file(dir.file("a")));
  EXPECT_TRUE(folder_has_group_file(dir.file("b"))) << "an entry that is a folder counts";
  EXPECT_FALSE(folder_has_group_file(dir.file("c")));
  EXPECT_FALSE(folder_has_group_file(dir.file("missing")));
}

// The accepted archive is an empty file, so this check goes by the name and leaves the contents
// alone.
TEST(DataFolder, ADataOptionMustNameAFolderWithTheArchive) {
  testsupport::TempDir dir;
  put(dir.file("good/Tolmar.grp"), "");
  put(dir.file("empty/other.grp"), "");
  put(dir.file("plain"), "");
  const std::string start = "The --data folder ";
  EXPECT_EQ(data_option_refusal(dir.file("good")), std::nullopt);
  EXPECT_EQ(data_option_refusal(dir.file("missing")), start + dir.file("missing") + " does not exist.");
  EXPECT_EQ(data_option_refusal(dir.file("plain")), start + dir.file("plain") + " is not a folder.");
  EXPECT_EQ(data_option_refusal(dir.file("empty")), start + dir.file("empty") + " holds no TOLMAR.GRP.");
}

TEST(DataFolder, CheckGroupFile) {
  testsupport::TempDir dir;
  // Eleven bytes, one short of the full head.
  EXPECT_EQ(check_group_file(make_archive(dir.file("short"), 11, "Orlendmagra")), NOT_A_GROUP_FILE);
  // The size is right and only the twelfth byte differs, so the whole head must be compared.
  EXPECT_EQ(check_group_file(make_archive(dir.file("magic"), SUPPORTED_GROUP_SIZE, "Orlendmagrax")), NOT_A_GROUP_FILE);
  EXPECT_EQ(check_group_file(dir.file("missing")), NOT_A_GROUP_FILE);
  EXPECT_EQ(check_group_file(dir.path()), NOT_A_GROUP_FILE);
  EXPECT_EQ(check_group_file(make_archive(dir.file("other"), 26'000'000)), OTHER_VERSION_26);
  // One byte too many is refused although both sizes print as 44.4 MB: the comparison is on bytes,
  // not on the rounded figure.
  EXPECT_EQ(check_group_file(make_archive(dir.file("one-more"), SUPPORTED_GROUP_SIZE + 1)),
            "THAT TOLMAR.GRP IS ANOTHER VERSION (44.4 MB). THIS GAME NEEDS THE QUARTZ EDITION (1.4/1.5, 44.4 MB).");
  EXPECT_EQ(check_group_file(make_good_archive(dir.file("good"))), std::nullopt);
}

// The entry folder counts as level 0, so two/a/b lies at level 2 and four/a/b/c/d at level 4,
// beyond a limit of 3. The path found keeps the spelling on disk.
TEST(DataFolder, InstallFolderSearchDepth) {
  testsupport::TempDir dir;
  make_good_archive(dir.file("two/a/b/tolmar.GRP"));
  make_good_archive(dir.file("three/a/b/c/TOLMAR.GRP"));
  make_good_archive(dir.file("four/a/b/c/d/TOLMAR.GRP"));
  EXPECT_EQ(search_install_folders(dir.file("two"), 3), dir.file("two/a/b/tolmar.GRP"));
  EXPECT_EQ(search_install_folders(dir.file("three"), 3), dir.file("three/a/b/c/TOLMAR.GRP"));
  EXPECT_EQ(search_install_folders(dir.file("four"), 3), std::nullopt);
  EXPECT_EQ(search_install_folders(dir.file("three"), 2), std::nullopt);
  EXPECT_EQ(search_install_folders(dir.file("missing"), 3), std::nullopt);

  // A refused archive in the entry folder, the right one a level deeper.
  make_archive(dir.file("mixed/TOLMAR.GRP"), 26'000'000);
  make_good_archive(dir.file("mixed/game/TOLMAR.GRP"));
  // A refused archive does not end the search; it goes on into the sub-folders.
  EXPECT_EQ(search_install_folders(dir.file("mixed"), 3), dir.file("mixed/game/TOLMAR.GRP"));
  // A folder named like the archive is searched as a folder, never taken.
  make_good_archive(dir.file("named/TOLMAR.GRP/TOLMAR.GRP"));
  // At depth 0 the folder is seen but not entered, and the archive inside it needs depth 1.
  EXPECT_EQ(search_install_folders(dir.file("named"), 0), std::nullopt);
  EXPECT_EQ(search_install_folders(dir.file("named"), 1), dir.file("named/TOLMAR.GRP/TOLMAR.GRP"));
}

TEST(DataFolder, CopyIntoAFolderMadeWithItsParents) {
  testsupport::TempDir dir;
  std::string source = make_good_archive(dir.file("src/TOLMAR.GRP"));
  // An older file already stands at the target, and the size check below shows that the copy
  // replaces it.
  put(dir.file("user/Tolmarian/TOLMAR.GRP"), "old");
  testing::internal::CaptureStderr();
  Result<std::string> copied = copy_group_file_to_folder(dir.file("user/Tolmarian"), source);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "game data copied from " + source + "\n");
  ASSERT_TRUE(copied);
  // The result names the folder, not the archive in it, so it can serve as the data folder
  // directly.
  EXPECT_EQ(copied.value(), dir.file("user/Tolmarian"));
  EXPECT_EQ(fs::file_size(dir.file("user/Tolmarian/TOLMAR.GRP")), SUPPORTED_GROUP_SIZE);
  EXPECT_EQ(fs::directory_entry(dir.file("user/Tolmarian")).exists(), true);
  // A single entry means the copy leaves no temporary file beside the archive.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("user/Tolmarian")), fs::directory_iterator()), 1);

  // A plain file where a parent folder is needed makes creating the folder fail, and the system's
  // error text is passed on.
  put(dir.file("file"), "");
  Result<std::string> refused = copy_group_file_to_folder(dir.file("file/sub"), source);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "Not a directory");
}

TEST(DataFolderDeath, ACopyThatFailsHalfwayLeavesNoFile) {
  testsupport::TempDir dir;
  // The source has 3,145,728 bytes and the limit below is 1,048,576, so writing stops about a
  // third of the way.
  std::string source = make_archive(dir.file("big/TOLMAR.GRP"), 3 << 20);
  std::string target = dir.file("user");
  // The statement runs in a child process, which keeps the size limit and the ignored signal away
  // from the other tests.
  EXPECT_EXIT(copy_with_a_size_limit(target, source, 1 << 20), testing::ExitedWithCode(0),
              "error \\[File too large\\]");
  // The folder made for the copy remains; only the partial file is gone.
  ASSERT_TRUE(fs::is_directory(target));
  EXPECT_TRUE(fs::is_empty(target));
}

TEST(DataFolder, CandidatesInOrder) {
  Places p;
  testsupport::ScopedCwd cwd(p.dir.file("cwd"));
  p.places.data_option = p.dir.file("option");
  p.places.data_env = p.dir.file("env");
  // The explicit choices lead, then the places relative to the current folder, then those around
  // the program, and the per-user folder comes last. Candidates are listed whether or not they
  // exist.
  std::vector<std::string> expected = {p.dir.file("option"),
                                       p.dir.file("env"),
                                       ".",
                                       "GRP Files",
                                       "../GRP Files",
                                       p.dir.file("bin"),
                                       p.dir.file("bin/../../../GRP Files"),
                                       p.dir.file("bin/../../../../GRP Files"),
                                       p.dir.file("user/Tolmarian")};
  EXPECT_EQ(data_folder_candidates(p.places), expected);

  make_good_archive(p.dir.file("env/TOLMAR.GRP"));
  // The option folder comes earlier but was never created, so the search passes over it to the
  // next candidate.
  EXPECT_EQ(find_data_folder_quietly(p.places), p.dir.file("env"));
  // A few bytes of text are enough here, since candidates are accepted by file name without the
  // size check used for stores.
  put(p.dir.file("cwd/GRP Files/tolmar.grp"), "any size");
  // Without this the environment folder would still win, as it stands ahead of the relative one.
  p.places.data_env.reset();
  EXPECT_EQ(find_data_folder_quietly(p.places), "GRP Files") << "a relative candidate stays relative";
}

TEST(DataFolder, CopyFromTheDataFolderBesideTheProgram) {
  Places p;
  testsupport::ScopedCwd cwd(p.dir.file("cwd"));
  // The data folder beside the program is not a candidate itself: its files are copied to the
  // per-user folder, and that folder is the answer.
  put(p.dir.file("bin/data/TOLMAR.GRP"), "archive");
  put(p.dir.file("bin/data/USER.CON"), "new");
  put(p.dir.file("user/Tolmarian/USER.CON"), "mine");
  EXPECT_EQ(find_data_folder_quietly(p.places), p.dir.file("user/Tolmarian"));
  EXPECT_EQ(testsupport::read_text(p.dir.file("user/Tolmarian/TOLMAR.GRP")), "archive");
  EXPECT_EQ(testsupport::read_text(p.dir.file("user/Tolmarian/USER.CON")), "mine") << "files there stay";
}

TEST(DataFolder, ASubFolderAbandonsTheDataCopyAndTheStoresAreSearched) {
  Places p;
  testsupport::ScopedCwd cwd(p.dir.file("cwd"));
  put(p.dir.file("bin/data/TOLMAR.GRP"), "archive");
  // One sub-folder is enough to give up copying from data, so the search moves on to the stores.
  fs::create_directories(p.dir.file("bin/data/maps"));
  std::string store = make_good_archive(p.dir.file("gog/Brax Zolta 3D/TOLMAR.GRP"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_data_folder_quietly(p.places), p.dir.file("user/Tolmarian"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "game data copied from " + store + "\n");
  // The size tells the sources apart: the file in data has 7 bytes, the one in the store the full
  // size.
  EXPECT_EQ(fs::file_size(p.dir.file("user/Tolmarian/TOLMAR.GRP")), SUPPORTED_GROUP_SIZE);
}

TEST(DataFolder, StoreEntriesNamedForTheGame) {
  Places p;
  testsupport::ScopedCwd cwd(p.dir.file("cwd"));
  // A perfectly good archive, but the store entry's name does not mention the game, so it is not
  // searched.
  make_good_archive(p.dir.file("steam/Other Game/TOLMAR.GRP"));
  EXPECT_EQ(find_data_folder_quietly(p.places), std::nullopt);
  // The name matches in any letter case and anywhere within the entry's name, and the archive may
  // lie in a sub-folder of the entry.
  std::string store = make_good_archive(p.dir.file("gog/OLD-BRAX-Collection/base/TOLMAR.GRP"));
  EXPECT_EQ(find_data_folder_quietly(p.places), p.dir.file("user/Tolmarian"));
  EXPECT_EQ(fs::file_size(p.dir.file("user/Tolmarian/TOLMAR.GRP")), SUPPORTED_GROUP_SIZE);
}

TEST(DataFolder, NoStoreSearchWithoutAPerUserFolderOrWhenTheCopyFails) {
  Places p;
  testsupport::ScopedCwd cwd(p.dir.file("cwd"));
  make_good_archive(p.dir.file("steam/brax/TOLMAR.GRP"));
  // Store archives are used only through a copy, so without a per-user folder there is nowhere to
  // put one and the search finds nothing.
  p.places.per_user.reset();
  EXPECT_EQ(find_data_folder_quietly(p.places), std::nullopt);
  put(p.dir.file("blocked"), "");
  // The parent is a plain file, so the folder cannot be made; a failed copy gives no result rather
  // than the store's own folder.
  p.places.per_user = p.dir.file("blocked/Tolmarian");
  EXPECT_EQ(find_data_folder_quietly(p.places), std::nullopt);
}

// APPDATA goes first, then XDG_DATA_HOME, then HOME with .local/share added. An empty variable
// counts as unset, and a trailing slash is not doubled: /x/ gives /x/Tolmarian.
TEST(DataFolder, PerUserFolderFromTheEnvironment) {
  struct Case {
    const char* appdata;
    const char* data_home;
    const char* home;
    std::optional<std::string> expected;
  } cases[] = {
      {"/a", "/x", "/h", "/a/Tolmarian"},
      {nullptr, "/x", "/h", "/x/Tolmarian"},
      {"", "/x/", "/h", "/x/Tolmarian"},
      {nullptr, nullptr, "/h", "/h/.local/share/Tolmarian"},
      {nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    set_or_unset("APPDATA", c.appdata);
    set_or_unset("XDG_DATA_HOME", c.data_home);
    set_or_unset("HOME", c.home);
    EXPECT_EQ(per_user_data_folder(), c.expected) << (c.appdata ? c.appdata : "-");
  }
  // The last case removed HOME, and the store roots below are built from it.
  setenv("HOME", "/h", 1);
  EXPECT_EQ(store_roots(), (std::vector<std::string>{"/h/.local/share/Steam/steamapps/common",
                                                     "/h/.steam/steam/steamapps/common", "/h/GOG Games"}));
}

TEST(DataFolder, TestDropAndDroppedPaths) {
  // Cleared first, so that the answers below come from stored drops alone.
  unsetenv("TOLMAR_TEST_DROP");
  EXPECT_EQ(take_dropped_path(), std::nullopt);
  DROPPED_PATH.store("/first");
  DROPPED_PATH.store("/second");
  EXPECT_EQ(take_dropped_path(), "/second") << "a newer drop replaces one not taken";
  EXPECT_EQ(take_dropped_path(), std::nullopt);

  // Without a colon there is no time to split off, and the value is ignored.
  setenv("TOLMAR_TEST_DROP", "/no/colon", 1);
  EXPECT_EQ(take_dropped_path(), std::nullopt);
  // The time lies far ahead, so the variable holds back and a real drop is still handed out.
  setenv("TOLMAR_TEST_DROP", "99999999:/later", 1);
  DROPPED_PATH.store("/dropped");
  EXPECT_EQ(take_dropped_path(), "/dropped") << "not yet due";
  // An empty time counts as 0; further colons belong to the path.
  setenv("TOLMAR_TEST_DROP", ":C:/games/TOLMAR.GRP", 1);
  // Only the first colon separates time from path, so the drive letter's colon survives.
  EXPECT_EQ(take_dropped_path(), "C:/games/TOLMAR.GRP");
  // This value is due at once but yields nothing because the previous one was already handed out,
  // so the order of these two checks matters.
  setenv("TOLMAR_TEST_DROP", "+0:/again", 1);
  EXPECT_EQ(take_dropped_path(), std::nullopt) << "handed out once";
  unsetenv("TOLMAR_TEST_DROP");
}

// The prompt has eight fixed lines. An error adds an empty line at index 8 and then one red line
// per sentence.
TEST(DataFolder, FirstRunPromptLines) {
  std::vector<PromptLine> plain = first_run_prompt_lines("");
  ASSERT_EQ(plain.size(), 8u);
  EXPECT_EQ(plain[0].text, "BRAX ZOLTA 3D NEEDS ITS GAME DATA");
  EXPECT_EQ(plain[0].colour, 0xF0D060u);
  EXPECT_EQ(plain[2].text, "DRAG YOUR TOLMAR.GRP FILE ONTO THIS WINDOW");
  EXPECT_EQ(plain[2].colour, 0xE8E8E8u);
  EXPECT_EQ(plain[7].text, "IT IS COPIED ONCE; YOU WON'T BE ASKED AGAIN.");
  EXPECT_EQ(plain[7].colour, 0x9A9A9Au);

  // Sentences end at a full stop followed by a space or the end, so 26.0 and 1.4/1.5 stay whole. A
  // run of stops shrinks to one, and a missing final stop is added.
  struct Case {
    std::string error;
    std::vector<std::string> red;
  } cases[] = {
      {OTHER_VERSION_26,
       {"THAT TOLMAR.GRP IS ANOTHER VERSION (26.0 MB).", "THIS GAME NEEDS THE QUARTZ EDITION (1.4/1.5, 44.4 MB)."}},
      {NO_GROUP_FILE_IN_FOLDER, {"NO TOLMAR.GRP IN THAT FOLDER."}},
      {"COULD NOT COPY IT: NO SPACE LEFT ON DEVICE", {"COULD NOT COPY IT: NO SPACE LEFT ON DEVICE."}},
      {"ONE... TWO. THREE..", {"ONE.", "TWO.", "THREE."}},
  };
  for (const Case& c : cases) {
    std::vector<PromptLine> lines = first_run_prompt_lines(c.error);
    // An error of two sentences gives 8 + 1 + 2 = 11 lines. The assertion also guards the indexing
    // below.
    ASSERT_EQ(lines.size(), 9 + c.red.size()) << c.error;
    EXPECT_EQ(lines[8].text, "");
    for (size_t k = 0; k < c.red.size(); ++k) {
      EXPECT_EQ(lines[9 + k].text, c.red[k]);
      EXPECT_EQ(lines[9 + k].colour, 0xFF6A5Au);
    }
  }
}
