// Where the script comes from: loose files, the archive's copies, the
// questions the compiler asks and how the game ends when it cannot compile.
#include "actors/gamedef.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "actors/game_settings.h"
#include "runtime/grp.h"
#include "script_fixture.h"
#include "temp_dir.h"

using namespace tolmar;
using scripttest::crlf;
using scripttest::exit_calls;

namespace {

// DEFS.CON comes first because the actor line uses the label HP as a value, and the label has to
// be defined by then. This script defines actor 7 and the flawed ones below define actor 8, so a
// non-zero entry in actor_code_by_picture shows which script was compiled.
const std::string GOOD = crlf("include DEFS.CON\ninclude USER.CON\nactor 7 HP\nenda\n");
const std::string DEFS = crlf("define HP 30\n");
const std::string USER = crlf("// the archive's own\n");
// Defining A twice gives one warning and no error, so the script still compiles and can be kept.
const std::string WARNED = crlf("define A 1\ndefine A 2\nactor 8\nenda\n");
const std::string BROKEN = crlf("actor 8\n  jump\nenda\n");

class ScriptSources : public scripttest::ScriptTest {
 protected:
  // The ASSERT here returns only from this helper: if the archive cannot be added, the failure is
  // recorded but the calling test runs on.
  void add_archive(const std::string& game = GOOD) {
    scripttest::write_group(dir_.file("TOLMAR.GRP"),
                            {{"GAME.CON", game}, {"USER.CON", USER}, {"DEFS.CON", DEFS}});
    ASSERT_GE(group_add_archive("TOLMAR.GRP"), 0);
  }
  bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// The flag starts clear, so the game's script opens prefer loose files until
// the user takes the archive's copies.
TEST_F(ScriptSources, FlagSelectsLooseFileOrMember) {
  EXPECT_EQ(script_from_group_only, 0);
  scripttest::write_group(dir_.file("A.GRP"), {{"GAME.CON", "archive"}});
  write("game.con", "loose");
  ASSERT_GE(group_add_archive("A.GRP"), 3);
  // Reading at most 15 bytes into 16 zeroed ones keeps a terminator for the string comparison. The
  // lengths tell the sources apart: 5 for "loose", 7 for "archive".
  char buf[16] = {};
  int32_t h = group_open_file("GAME.CON", script_from_group_only);
  EXPECT_EQ(group_read(h, buf, 15), 5);
  group_close_file(h);
  script_from_group_only = 1;
  h = group_open_file("GAME.CON", script_from_group_only);
  EXPECT_EQ(group_read(h, buf, 15), 7);
  EXPECT_STREQ(buf, "archive");
  group_close_file(h);
}

TEST_F(ScriptSources, MissingScriptCopiesOnlyTheMissingFilesOnYes) {
  add_archive();
  // The lower-case name must count as the USER.CON that the script includes, so a yes leaves this
  // file alone and writes only GAME.CON and DEFS.CON.
  write("user.con", "// mine\r\n");
  scripttest::answers() = {'y'};
  std::string out = compile_startup();
  EXPECT_TRUE(has(out, "Missing external con file(s).\nCOPY INTERNAL DEFAULTS TO DIRECTORY(Y/n)?\n Yes\n"
                       "Compiling: 'GAME.CON'.\n"))
      << out;
  // The one label is HP from the copied DEFS.CON; the loose user.con holds only a comment and adds
  // none.
  EXPECT_TRUE(has(out, "Code Size:20 bytes(1 labels).\n")) << out;
  EXPECT_EQ(testsupport::read_text(dir_.file("GAME.CON")), GOOD);
  EXPECT_EQ(testsupport::read_text(dir_.file("DEFS.CON")), DEFS);
  EXPECT_EQ(testsupport::read_text(dir_.file("user.con")), "// mine\r\n");
  // This can hold only where file names are case-sensitive; elsewhere user.con would answer to
  // this name.
  EXPECT_FALSE(testsupport::file_exists(dir_.file("USER.CON")));
  // The four entries are TOLMAR.GRP, user.con and the two copies, GAME.CON and DEFS.CON.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 4);  // no temporary left
  EXPECT_EQ(script_from_group_only, 0);
  EXPECT_TRUE(exit_calls().empty());
}

// With no answer queued nothing is written, yet the compile succeeds: the flag is still clear, and
// an open that finds no loose file falls back to the archive's member.
TEST_F(ScriptSources, MissingScriptWithoutAnswerCompilesTheArchiveCopy) {
  add_archive();
  std::string out = compile_startup();
  EXPECT_FALSE(has(out, " Yes")) << out;
  EXPECT_TRUE(has(out, "Code Size:20 bytes(1 labels).\n")) << out;
  EXPECT_FALSE(testsupport::file_exists(dir_.file("GAME.CON")));
  // The first cell of actor 7's code holds its HP operand, 30 from the archive's DEFS.CON.
  EXPECT_EQ(script_cells[actor_code_by_picture[7]], 30);
}

TEST_F(ScriptSources, MissingEverywhereEndsTheGame) {
  std::string out = compile_startup();
  EXPECT_TRUE(has(out, "  * Writing defaults to current directory.\n")) << out;
  // The fixture records the exit instead of ending the process, so the test can check its text and
  // code afterwards.
  ASSERT_EQ(exit_calls().size(), 1u);
  EXPECT_EQ(exit_calls()[0].text, "\nMissing con file(s).");
  EXPECT_EQ(exit_calls()[0].code, GameExitCode::Failure);
}

TEST_F(ScriptSources, WarningsOfferTheDefaultsWithoutWaiting) {
  add_archive();
  write("GAME.CON", WARNED);
  scripttest::answers() = {'Y'};
  std::string out = compile_startup();
  EXPECT_TRUE(has(out, "Found 1 warning(s), 0 error(s).\n"
                       "\nWarnings found in GAME.CON file.  You should backup the original copies before\n"
                       "before attempting to modify them.  Do you want to use the\n"
                       "INTERNAL DEFAULTS (y/N)?\n Yes\n"
                       "  * Writing defaults to current directory.\n"
                       "Compiling: 'GAME.CON'.\n"))
      << out;
  // The loose GAME.CON was there first and would be preferred while the flag is clear; setting it
  // makes the second compile read the archive. Actor 8's entry must be back at 0, as only the
  // warned script defines it.
  EXPECT_EQ(script_from_group_only, 1);
  EXPECT_EQ(actor_code_by_picture[8], 0);
  EXPECT_NE(actor_code_by_picture[7], 0);
}

// No archive is needed, since declining compiles nothing again: the size line follows the question
// directly and reports the script already compiled.
TEST_F(ScriptSources, WarningsDeclinedKeepTheLooseScript) {
  write("GAME.CON", WARNED);
  std::string out = compile_startup();
  EXPECT_TRUE(has(out, "INTERNAL DEFAULTS (y/N)?\nCode Size:20 bytes(1 labels).\n")) << out;
  EXPECT_EQ(script_from_group_only, 0);
  EXPECT_NE(actor_code_by_picture[8], 0);
}

TEST_F(ScriptSources, ErrorsDeclinedEndTheGameAsAFailure) {
  write("GAME.CON", BROKEN);
  std::string out = compile_startup();
  EXPECT_TRUE(has(out, "\nErrors found in GAME.CON file.  You should backup the original copies\n"
                       "before attempting to modify them.  Do you want to use the\n"
                       "internal defaults (Y/N)?\n"))
      << out;
  ASSERT_EQ(exit_calls().size(), 1u);
  // The exit text is empty here, unlike the exits for missing files or a broken archive copy,
  // which carry a message.
  EXPECT_EQ(exit_calls()[0].text, "");
  EXPECT_EQ(exit_calls()[0].code, GameExitCode::Failure);
}

TEST_F(ScriptSources, ErrorsAcceptedCompileTheArchiveCopy) {
  add_archive();
  write("GAME.CON", BROKEN);
  scripttest::answers() = {'y'};
  std::string out = compile_startup();
  EXPECT_TRUE(has(out, "internal defaults (Y/N)?\n Yes\n  * Writing defaults to current directory.\n")) << out;
  EXPECT_TRUE(exit_calls().empty());
  EXPECT_NE(actor_code_by_picture[7], 0);
}

// The refused script's definitions must not outlive it: the game then runs
// on the archive's copies alone.
TEST_F(ScriptSources, RefusedScriptLeavesNoDefinitionsBehind) {
  add_archive();
  // The definitions stand before the faulty actor, so they have already been taken in when the
  // error turns up. The thirty startup values run from 1 to 30, so none can pass for the 768, 64
  // or 0 expected below.
  write("GAME.CON", crlf("definelevelname 0 1 E1L2.MAP 01:30 02:00 DOCKS\ndefinequote 5 HELLO\n"
                         "definesound 3 X.VOC 0 0 0 0 0\nmusic 1 A.MID\ndefineskillname 2 HARD\n"
                         "gamestartup 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30\n"
                         "actor 8\n  jump\nenda\n"));
  scripttest::answers() = {'y'};
  std::string out = compile_startup();
  ASSERT_TRUE(exit_calls().empty()) << out;
  EXPECT_EQ(script_from_group_only, 1);
  EXPECT_STREQ(level_map_files[1], "");
  EXPECT_EQ(level_par_times[1], 0);
  EXPECT_STREQ(quote_texts[5], "");
  EXPECT_STREQ(sound_file_names[3], "");
  EXPECT_STREQ(music_file_names[MUSIC_FIRST_LEVEL_SONG], "");
  EXPECT_STREQ(skill_titles[2], "");
  EXPECT_EQ(respawn_delay, 768);
  EXPECT_EQ(dead_body_limit, 64);
  EXPECT_EQ(max_health, 0);
  EXPECT_EQ(game_settings.default_visibility, 0) << "the refused script's visibility is gone too";
}

// The refused script left a keyword in the slot the next label goes to;
// the archive's copies must compile as they would at start.
TEST_F(ScriptSources, RefusedScriptsPendingLabelDoesNotBreakTheDefaults) {
  add_archive();
  // A keyword is no valid label name, so this define fails after A has been entered. The archive's
  // DEFS.CON then defines a label of its own, HP, which would run into anything left over.
  write("GAME.CON", crlf("define A 1\ndefine quote 2\nactor 8\n  jump\nenda\n"));
  scripttest::answers() = {'y'};
  std::string out = compile_startup();
  EXPECT_TRUE(exit_calls().empty()) << out;
  // The count must start afresh for the second compile, or the refused script's errors would still
  // show here.
  EXPECT_EQ(script_errors, 0) << out;
  EXPECT_NE(actor_code_by_picture[7], 0);
}

TEST_F(ScriptSources, ErrorsInTheArchiveCopyEndTheGame) {
  add_archive(BROKEN);
  // With the flag already set, the failing script is itself the internal default, so no question
  // is asked and the game ends at once.
  script_from_group_only = 1;
  std::string out = compile();
  EXPECT_FALSE(has(out, "Errors found")) << out;
  ASSERT_EQ(exit_calls().size(), 1u);
  EXPECT_EQ(exit_calls()[0].text, "\nError in GAME.CON.");
  EXPECT_EQ(exit_calls()[0].code, GameExitCode::Failure);
}

TEST_F(ScriptSources, ArchiveOnlyIgnoresLooseIncludes) {
  add_archive();
  // The flag must reach included files as well as GAME.CON: a loose DEFS.CON slipping in would
  // give actor 7 the value 99 instead of 30.
  write("DEFS.CON", crlf("define HP 99\n"));
  script_from_group_only = 1;
  std::string out = compile();
  EXPECT_EQ(script_cells[actor_code_by_picture[7]], 30) << out;
}

}  // namespace
