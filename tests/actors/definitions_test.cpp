// The definition keywords: the tables they fill, how their texts are cut,
// their range checks, and the start-up values.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "script_fixture.h"

using namespace tolmar;
using scripttest::message_lines;

namespace {

using Definitions = scripttest::ScriptTest;

// Compiles short scripts and compares the error lines they print and the tables they fill. An
// empty list from here means that no error was reported; otherwise whole lines are compared, so
// the wording, the order and the line number in (L1) all count. Scripts given to compile_text
// reach the compiler with a carriage return before each line feed, as the quote test shows, while
// write and compile keep the bytes as given, which is why the tests on bare line feeds use those
// two.
std::vector<std::string> errors_of(const std::string& out) { return message_lines(out); }

TEST_F(Definitions, LevelNameLine) {
  std::string out = compile_text("definelevelname 0 0 A1.MAP 01:30 02:15 First level\ndefine X 1\n");
  EXPECT_TRUE(errors_of(out).empty()) << out;
  EXPECT_STREQ(level_map_files[0], "A1.MAP");
  // Times are stored in ticks of 26 to the second: 01:30 is 90 seconds, or 2340, and 02:15 is 135
  // seconds, or 3510.
  EXPECT_EQ(level_par_times[0], 2340);
  EXPECT_EQ(level_maker_times[0], 3510);
  EXPECT_STREQ(level_titles[0], "FIRST LEVEL");
}

TEST_F(Definitions, TitleEndingInABareLineFeedLosesItsLastCharacter) {
  write("GAME.CON", "definelevelname 1 10 B.MAP 00:01 00:02 Second\ndefinevolumename 2 Deep\ndefine X 1\n\n");
  compile();
  // The character before the line feed is dropped as if it were a carriage return, so Second
  // becomes SECON. The index is 1 * 11 + 10 = 21, as each volume has eleven levels.
  EXPECT_STREQ(level_titles[21], "SECON");
  EXPECT_EQ(level_par_times[21], 26);
  EXPECT_STREQ(episode_titles[2], "DEE");
}

// Only a line feed right after the times leaves the title as it was; with a
// carriage return there, the return is the title and is dropped.
TEST_F(Definitions, LevelLineWithoutTitle) {
  const std::string old = "definelevelname 0 3 C.MAP 01:00 01:00 Old\r\n";
  // The first line fills slot 3 and the second defines the same slot again, so a title left alone
  // can be told from one that was never set.
  write("GAME.CON", old + "definelevelname 0 3 D.MAP 02:00 02:00\ndefine X 1\r\n");
  compile();
  EXPECT_STREQ(level_map_files[3], "D.MAP");
  EXPECT_EQ(level_par_times[3], 3120);
  EXPECT_STREQ(level_titles[3], "OLD");
  write("GAME.CON", old + "definelevelname 0 3 D.MAP 02:00 02:00\r\ndefine X 1\r\n");
  compile();
  // OLD was stored again by the first line of this script, so an empty title proves that the
  // second line cleared it.
  EXPECT_STREQ(level_titles[3], "");
}

TEST_F(Definitions, TimesNeverReadPastTheLineEnd) {
  write("GAME.CON", "definelevelname 0 4 E.MAP 01\ndefine Y 7\n\n");
  std::string out = compile();
  EXPECT_TRUE(errors_of(out).empty()) << out;
  // A time without a colon counts as whole minutes, so 01 gives 60 seconds of 26 ticks. The
  // missing second time becomes 0.
  EXPECT_EQ(level_par_times[4], 26 * 60);
  EXPECT_EQ(level_maker_times[4], 0);
  // Y has its value only if the search for the times stopped at the line feed and left the next
  // line whole.
  EXPECT_EQ(script_label_values[find_script_label("Y")], 7);
}

TEST_F(Definitions, TitlesAreCutAtThirtyTwo) {
  std::string thirty(30, 'a');
  // The carriage return counts towards the limit. Thirty letters and the return make 31 and fit
  // beside the closing zero; one letter more makes 32, which is reported although the 31 letters
  // are kept.
  std::string out = compile_text("defineskillname 0 " + thirty + "\ndefineskillname 1 " + thirty +
                                 "b\ndefinevolumename 3 " + thirty + "bcdef\n");
  EXPECT_EQ(errors_of(out),
            (std::vector<std::string>{"  * ERROR!(L2) Skill name exceeds character size limit of 32.",
                                      "  * ERROR!(L3) Volume name exceeds character size limit of 32."}));
  EXPECT_EQ(std::string(skill_titles[0]), std::string(30, 'A'));
  EXPECT_EQ(std::string(skill_titles[1]), std::string(30, 'A') + "B");
  // Of the 35 letters the first 31 stay: thirty A and the B. The error does not stop the cut title
  // from being stored.
  EXPECT_EQ(std::string(episode_titles[3]), std::string(30, 'A') + "B");
  out = compile_text("definelevelname 0 0 F.MAP 01:00 01:00 " + std::string(40, 'x') + "\n");
  EXPECT_EQ(errors_of(out),
            std::vector<std::string>{"  * ERROR!(L1) Level name exceeds character size limit of 32."});
  EXPECT_EQ(std::string(level_titles[0]), std::string(31, 'X'));
}

TEST_F(Definitions, EmptyVolumeNameIsEmpty) {
  write("GAME.CON", "definevolumename 1\ndefine X 1\n\n");
  std::string out = compile();
  EXPECT_TRUE(errors_of(out).empty()) << out;
  // With the line feed right after the number there is no character to drop, and the next line is
  // not taken for the name.
  EXPECT_STREQ(episode_titles[1], "");
}

TEST_F(Definitions, LongLevelFileNameKeeps127) {
  std::string name(130, 'm');
  std::string out = compile_text("definelevelname 0 5 " + name + " 01:00 01:00 Long\ndefine X 1\n");
  EXPECT_EQ(errors_of(out),
            std::vector<std::string>{"  * ERROR!(L1) Level file name exceeds character size limit of 128."});
  // The field holds 128 with its closing zero, so 127 of the 130 letters stay. The other three are
  // still read past, or they would be taken for the times and the title would not come out as
  // LONG.
  EXPECT_EQ(std::string(level_map_files[5]), std::string(127, 'm'));
  EXPECT_STREQ(level_titles[5], "LONG");
}

TEST_F(Definitions, QuotesKeepTheirCarriageReturnAndCutAt63) {
  std::string out = compile_text("definequote 3 Hello there\ndefinequote 4 " + std::string(70, 'q') + "\n");
  EXPECT_EQ(errors_of(out),
            std::vector<std::string>{"  * ERROR!(L2) Quote exceeds character size limit of 64."});
  // Unlike titles, a quote keeps its case and its carriage return.
  EXPECT_STREQ(quote_texts[3], "Hello there\r");
  EXPECT_EQ(std::string(quote_texts[4]), std::string(63, 'q'));
}

TEST_F(Definitions, SoundDefinition) {
  // 449 is the last sound slot, and the name has twelve characters, the longest that gives no
  // error.
  std::string out = compile_text("definesound 449 TWELVECHARS. -5 70000 300 17 -2\n");
  EXPECT_TRUE(errors_of(out).empty()) << out;
  EXPECT_STREQ(sound_file_names[449], "TWELVECHARS.");
  EXPECT_EQ(sound_pitch_low[449], -5);
  // Numbers too large for their field are cut without an error: 70000 - 65536 = 4464 here, and 300
  // becomes 44 in the priority's one byte.
  EXPECT_EQ(sound_pitch_high[449], static_cast<int16_t>(70000));
  EXPECT_EQ(sound_priorities[449], 300 & 0xFF);
  EXPECT_EQ(sound_flags[449], 17);
  EXPECT_EQ(sound_distance_offsets[449], -2);
}

TEST_F(Definitions, SoundNameOfThirteenIsReportedAndKept) {
  std::string out = compile_text("definesound 5 THIRTEENCHARS 1 2 3 4 5\n");
  // The whole output is searched because the name stands on a line of its own before the message.
  EXPECT_NE(out.find("\nTHIRTEENCHARS\n  * ERROR!(L1) Sound filename exceeded limit of 13 characters.\n"),
            std::string::npos)
      << out;
  EXPECT_STREQ(sound_file_names[5], "THIRTEENCHARS");
  // The number 5 in the last place shows that the values after the long name are still read in
  // order.
  EXPECT_EQ(sound_distance_offsets[5], 5);
}

TEST_F(Definitions, MusicFillsConsecutiveEntries) {
  std::string out = compile_text("music 0 A.MID B.MID C.MID D.MID E.MID\nmusic 4 F.MID ABCDEFGHIJKLMNO\n");
  EXPECT_TRUE(errors_of(out).empty()) << out;
  EXPECT_STREQ(music_file_names[0], "A.MID");
  // Volume 0 has four entries of its own, so its fifth name runs on into the next volume's first.
  EXPECT_STREQ(music_file_names[4], "E.MID");  // the first song of volume 1
  // Volumes from 1 up start at 4 + (volume - 1) * 11, which is 37 for volume 4.
  EXPECT_STREQ(music_file_names[37], "F.MID");
  // Song names are cut to twelve characters with no error, unlike sound names.
  EXPECT_STREQ(music_file_names[38], "ABCDEFGHIJKL");
}

TEST_F(Definitions, MusicListEndsAtElevenNames) {
  std::string names;
  for (int i = 0; i < 12; ++i) names += " S" + std::to_string(i) + ".MID";
  std::string out = compile_text("music 2" + names + "\n");
  // Volume 2 starts at 15, and its eleven names fill 15 to 25. The twelfth is then read as a key
  // word, which gives the error, and entry 26 stays empty.
  EXPECT_EQ(errors_of(out), std::vector<std::string>{"  * ERROR!(L1) Expecting key word, but found 'S11.MID'."});
  EXPECT_STREQ(music_file_names[15], "S0.MID");
  EXPECT_STREQ(music_file_names[25], "S10.MID");
  EXPECT_STREQ(music_file_names[26], "");
}

struct RangeCase {
  const char* name;
  const char* script;
  // The complete list of expected errors, so a second error caused by leftover words on the line
  // fails the case as well.
  std::vector<std::string> lines;
};

class DefinitionRanges : public scripttest::ScriptTest, public ::testing::WithParamInterface<RangeCase> {};

// Out-of-range numbers and names that are not plain file names give an
// error and store nothing; the line is still read to its end.
TEST_P(DefinitionRanges, ErrorAndNothingStored) {
  const RangeCase& c = GetParam();
  // The extra line shows that reading goes on properly after the error: AFTER must be known as a
  // label.
  std::string out = compile_text(std::string(c.script) + "\ndefine AFTER 1\n");
  EXPECT_EQ(errors_of(out), c.lines) << out;
  EXPECT_GE(find_script_label("AFTER"), 0);
  // Whole tables are searched, not just the slot named in the script, so a value stored in a
  // neighbouring slot is noticed too.
  for (const auto& name : level_map_files) EXPECT_STREQ(name, "");
  for (const auto& title : level_titles) EXPECT_STREQ(title, "");
  for (const auto& title : episode_titles) EXPECT_STREQ(title, "");
  for (const auto& title : skill_titles) EXPECT_STREQ(title, "");
  for (const auto& quote : quote_texts) EXPECT_STREQ(quote, "");
  for (const auto& name : sound_file_names) EXPECT_STREQ(name, "");
  for (const auto& name : music_file_names) EXPECT_STREQ(name, "");
}

// The numbers lie one step outside their range. Level 11 of volume 0 matters most: with eleven
// levels to a volume it would land on slot 11, the first level of volume 1, instead of outside the
// table.
const RangeCase RANGE_CASES[] = {
    {"Volume", "definelevelname 4 0 A.MAP 01:00 01:00 Title",
     {"  * ERROR!(L1) Volume number 4 is out of range (0 to 3)."}},
    {"Level", "definelevelname 0 11 A.MAP 01:00 01:00 Title",
     {"  * ERROR!(L1) Level number 11 is out of range (0 to 10)."}},
    {"NegativeLevel", "definelevelname 0 -1 A.MAP 01:00 01:00 Title",
     {"  * ERROR!(L1) Level number -1 is out of range (0 to 10)."}},
    {"LevelFileName", "definelevelname 0 0 ../A.MAP 01:00 01:00 Title",
     {"  * ERROR!(L1) Level file name '../A.MAP' is not a plain file name."}},
    {"VolumeName", "definevolumename 4 Title", {"  * ERROR!(L1) Volume number 4 is out of range (0 to 3)."}},
    {"SkillName", "defineskillname 5 Title", {"  * ERROR!(L1) Skill number 5 is out of range (0 to 4)."}},
    {"Quote", "definequote 192 Text", {"  * ERROR!(L1) Quote amount exceeds limit of 192 characters."}},
    {"NegativeQuote", "definequote -1 Text", {"  * ERROR!(L1) Quote amount exceeds limit of 192 characters."}},
    {"Sound", "definesound 450 A.VOC 0 0 0 0 0", {"  * ERROR!(L1) Exceeded sound limit of 450."}},
    {"SoundFileName", "definesound 3 /A.VOC 0 0 0 0 0",
     {"  * ERROR!(L1) Sound file name '/A.VOC' is not a plain file name."}},
    {"MusicVolume", "music 5 A.MID B.MID", {"  * ERROR!(L1) Music volume number 5 is out of range (0 to 4)."}},
    {"MusicName", "music 1 ../A.MID", {"  * ERROR!(L1) Music file name '../A.MID' is not a plain file name."}},
};

INSTANTIATE_TEST_SUITE_P(Ranges, DefinitionRanges, ::testing::ValuesIn(RANGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Definitions, StartupValuesGoToTheirPlaces) {
  // Slots 0 and 10 have no value of their own: whatever they held stays.
  std::fill(std::begin(ammo_limit), std::end(ammo_limit), 0);
  std::string values;
  // The values run from 100 to 129, so each one tells its own place in the list and a shift by one
  // shows up at once.
  for (int i = 0; i < 30; ++i) values += " " + std::to_string(100 + i);
  std::string out = compile_text("gamestartup" + values + "\n");
  EXPECT_TRUE(errors_of(out).empty()) << out;
  EXPECT_EQ(game_settings.default_visibility, 100) << "the players' visibility is in the settings";
  EXPECT_EQ(startup_values, 101);
  EXPECT_EQ(max_health, 102);
  EXPECT_EQ(start_armor, 103);
  EXPECT_EQ(respawn_delay, 105);
  EXPECT_EQ(movement_friction, 106);
  EXPECT_EQ(gravity_constant, 107);
  for (int i = 0; i < BLAST_RADIUS_COUNT; ++i) EXPECT_EQ(blast_radii[i], 108 + i);
  EXPECT_EQ(ammo_limit[0], 0);
  for (int w = 1; w <= 9; ++w) EXPECT_EQ(ammo_limit[w], 114 + w);
  EXPECT_EQ(ammo_limit[10], 0);
  // Slot 9 takes 123 and slot 11 takes the very next value, so slot 10 is passed over without
  // using one up.
  EXPECT_EQ(ammo_limit[11], 124);
  EXPECT_EQ(breakable_props, 125);
  EXPECT_EQ(projectile_bounces, 126);
  EXPECT_EQ(own_shot_hurts_owner, 127);
  EXPECT_EQ(dead_body_limit, 128);
  EXPECT_EQ(display_mode_2567, 129);
}

TEST_F(Definitions, DeadBodyLimitIsClamped) {
  // These zeros fill the places before the dead body limit, which is the last value but one.
  const std::string head = "gamestartup 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
  compile_text(head + "5000 0\n");
  // The limit is held between 0 and 1024 without an error: 5000 becomes 1024, and -3 below becomes
  // 0.
  EXPECT_EQ(dead_body_limit, 1024);
  compile_text(head + "-3 0\n");
  EXPECT_EQ(dead_body_limit, 0);
}

}  // namespace
