// The cheat words, the game keys and the one-line editor, driven through the
// keyboard state and the typed-character queue as the window fills them.
#include "game/game_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "actors/actors.h"
#include "actors/gamedef_tables.h"
#include "engine/automap_bits.h"
#include "engine/engine_startup.h"
#include "engine/screen_capture.h"
#include "engine/video.h"
#include "file_size_limit.h"
#include "game/chat_entry.h"
#include "game/demos.h"
#include "game/saves.h"
#include "platform/input.h"
#include "runtime/grp.h"
#include "temp_dir.h"
#include "tick_fixture.h"
#include "view/menus.h"
#include "view/text_entry.h"

namespace {

using namespace tolmar;

constexpr uint8_t SCAN_B = 48;
constexpr uint8_t SCAN_Z = 44;
constexpr uint8_t SCAN_T = 20;
constexpr uint8_t SCAN_F12 = 88;

// Fixture for a one-player game whose keyboard state, typed characters and function bits all start
// empty. These are globals shared by every test, so a key left held would otherwise act in the
// next one.
class GameKeys : public TickFixture {
 protected:
  void SetUp() override {
    TickFixture::SetUp();
    clear_key_state();
    flush_key_chars();
    function_bits[0] = function_bits[1] = 0;
    game_settings.skill = 1;
    players[0].flow_flags = FLOW_IN_GAME;
    players[0].sprite = allocate_sprite(0, 10);
    // Half of the full health of 100 set below, so that a cheat which restores health leaves a
    // visible change.
    sprites[players[0].sprite].extra = 50;
    max_health = 100;
    std::memset(ammo_limit, 0, sizeof ammo_limit);
    // A different limit for each weapon lets a test tell whose limit was used: weapon 3 fills to
    // 30 and weapon 11 to 110.
    for (int32_t w = 1; w < WEAPON_COUNT; ++w) ammo_limit[w] = 10 * w;
    enemy_cheat_mode = 0;
    cache_debug_on = 0;
  }
  void TearDown() override {
    clear_key_state();
    flush_key_chars();
    TickFixture::TearDown();
  }

  // B held, Z pressed, then each character of the word over one frame each
  // (and a few frames more).
  void type_cheat(const std::string& word) {
    // B and Z go down in separate frames, and both are let go before the word's characters are
    // queued. The word itself is read from the character queue, not from the held keys.
    key_down[SCAN_B] = 1;
    process_cheat_keys();
    key_down[SCAN_Z] = 1;
    process_cheat_keys();
    key_down[SCAN_B] = key_down[SCAN_Z] = 0;
    for (char c : word) push_key_char(static_cast<uint8_t>(c));
    for (size_t i = 0; i < word.size() + 2; ++i) process_cheat_keys();
  }
  PlayerState& me() { return players[0]; }
};

TEST_F(GameKeys, CheatWordsHaveTheirEffects) {
  type_cheat("COORDS");  // capitals fold to lower case
  EXPECT_EQ(game_settings.show_coordinates, 1);
  type_cheat("keys");
  EXPECT_EQ(me().key_cards, 7);
  EXPECT_EQ(me().quote_number, 121);
  type_cheat("weapons");
  EXPECT_EQ(me().has_weapon[11], 1);
  EXPECT_EQ(me().ammo[3], 30);
  EXPECT_EQ(me().ammo[11], 110);
  type_cheat("inventory");
  EXPECT_EQ(me().jetpack_charge, 1600);
  EXPECT_EQ(me().medkit_charge, 100);
  EXPECT_EQ(me().quote_number, 120);
  type_cheat("hyper");
  EXPECT_EQ(me().steroids_charge, 399);
  type_cheat("clip");
  EXPECT_EQ(game_settings.no_clip, 1);
  EXPECT_EQ(me().quote_number, 113);
  type_cheat("debug");
  EXPECT_EQ(cache_debug_on, 1);
  type_cheat("rate");
  EXPECT_EQ(game_settings.show_frame_rate, 1);
  // SetUp leaves the mode at 0. Each word steps it on by one, and after 3 it wraps to 1, not back
  // to 0.
  for (uint8_t expected : {1, 2, 3, 1}) {
    type_cheat("monsters");
    EXPECT_EQ(enemy_cheat_mode, expected);
  }
  // The lock is held while a word is being typed, so a zero here shows that the last finished word
  // released it.
  EXPECT_EQ(me().input_lock, 0);
}

TEST_F(GameKeys, StuffGivesEverythingAndAFixedGrowerLoad) {
  type_cheat("stuff");
  EXPECT_EQ(me().has_weapon[1], 1);
  EXPECT_EQ(me().ammo[10], 100);
  // Weapon 10 is filled to its limit of 100, but weapon 11 gets 50 although its limit here is 110.
  EXPECT_EQ(me().ammo[11], 50);
  EXPECT_EQ(me().armor, 100);
  EXPECT_EQ(me().key_cards, 7);
  EXPECT_EQ(me().selected_item, ITEM_MEDKIT);
  EXPECT_EQ(me().quote_number, 5);
}

TEST_F(GameKeys, InvulnerabilityRestoresHealthBothWays) {
  type_cheat("cornholio");
  EXPECT_EQ(game_settings.invulnerable, 1);
  EXPECT_EQ(sprites[me().sprite].extra, 100);
  EXPECT_EQ(sprites[me().sprite].cstat, 257);
  EXPECT_EQ(me().quote_number, 17);
  type_cheat("vorn");
  // The second word switches the mode off again, yet health still ends full and pending damage is
  // cleared, so the player does not lose health the moment protection ends.
  EXPECT_EQ(game_settings.invulnerable, 0);
  EXPECT_EQ(me().last_health, 100);
  EXPECT_EQ(actor_states[me().sprite].hit_damage, 0);
  EXPECT_EQ(me().quote_number, 18);
}

// One warp attempt. The first digit is the episode and the last two the level, both typed from one
// and stored from zero: "211" gives episode 1 and level 10. For a refused warp the expected
// numbers are the zeros set before typing.
struct WarpCase {
  const char* digits;
  bool taken;
  int32_t episode, level;
};

TEST_F(GameKeys, WarpTakesOnlyLevelsOfTheEpisode) {
  // The cases sit on both sides of each bound: 106 is taken and 107 refused in the first episode,
  // 211 taken and 212 refused in the second. An episode of 5 or 0 and a level of 00 are refused
  // too.
  const WarpCase cases[] = {{"107", false, 0, 0}, {"106", true, 0, 5}, {"211", true, 1, 10}, {"212", false, 0, 0},
                            {"501", false, 0, 0}, {"100", false, 0, 0}, {"001", false, 0, 0}, {"401", true, 3, 0}};
  for (const WarpCase& c : cases) {
    // Reset for each case, or the numbers of an earlier accepted warp would look like the result
    // of a refused one.
    game_settings.episode = game_settings.level = game_settings.level_choice = 0;
    me().flow_flags = FLOW_IN_GAME;
    type_cheat(std::string("scotty") + c.digits);
    SCOPED_TRACE(c.digits);
    EXPECT_EQ((me().flow_flags & FLOW_RESTART) != 0, c.taken);
    EXPECT_EQ(game_settings.episode, c.episode);
    EXPECT_EQ(game_settings.level_choice, c.level);
    EXPECT_EQ(me().input_lock, 0);
  }
}

TEST_F(GameKeys, SkillWordRestartsOnValidDigitsOnly) {
  // The digit counts from one and the setting from zero, so 3 is stored as 2. A 0 has no skill to
  // stand for and leaves the setting alone.
  type_cheat("skill3");
  EXPECT_EQ(game_settings.skill, 2);
  EXPECT_TRUE(me().flow_flags & FLOW_RESTART);
  // Drops the restart asked for by the first word, so that the check below sees only what the
  // second one did.
  me().flow_flags = FLOW_IN_GAME;
  type_cheat("skill0");
  EXPECT_EQ(game_settings.skill, 2);
  EXPECT_FALSE(me().flow_flags & FLOW_RESTART);
}

TEST_F(GameKeys, CheatsAreRefusedInNetworkGamesDemosAndOnTheHardestSkill) {
  game_settings.demo_state = DEMO_RECORDING;
  type_cheat("coords");
  EXPECT_EQ(game_settings.show_coordinates, 0);
  // Each condition is undone before the next is set, so every refusal has a single cause.
  game_settings.demo_state = 0;
  // Two machines connected: refused.
  connection_list[0] = 2;
  type_cheat("coords");
  EXPECT_EQ(game_settings.show_coordinates, 0);
  connection_list[0] = 1;
  game_settings.skill = 4;
  type_cheat("coords");
  EXPECT_EQ(game_settings.show_coordinates, 0);
  EXPECT_EQ(me().quote_number, 22);
}

// Computer players on one machine ("/q2 /a") leave this machine the only
// one connected: the words work.
TEST_F(GameKeys, CheatsWorkWithComputerPlayersOnOneMachine) {
  game_settings.player_count = 2;
  game_settings.computer_opponents = 1;
  // Guards the premise: two players are in the game but one machine is connected, and it is the
  // machines that decide whether cheats work.
  ASSERT_EQ(connection_list[0], 1);
  type_cheat("coords");
  EXPECT_EQ(game_settings.show_coordinates, 1);
}

TEST_F(GameKeys, AWordIsTakenOneCharacterPerFrameAndAMismatchEndsIt) {
  key_down[SCAN_B] = 1;
  process_cheat_keys();
  key_down[SCAN_Z] = 1;
  process_cheat_keys();
  key_down[SCAN_B] = key_down[SCAN_Z] = 0;
  for (char c : std::string("keys")) push_key_char(static_cast<uint8_t>(c));
  // One frame takes only the "k", so the count is 1 and "eys" is still waiting.
  process_cheat_keys();
  EXPECT_EQ(me().input_lock, 1);
  EXPECT_EQ(cheat_typed_count, 1);
  EXPECT_TRUE(key_char_waiting());
  // Throws away the rest of the good word so that the "x" is what follows the "k".
  flush_key_chars();
  push_key_char('x');
  process_cheat_keys();
  EXPECT_EQ(me().input_lock, 0);
  EXPECT_EQ(me().key_cards, 0);
}

TEST_F(GameKeys, ShowmapOffClearsWhatWasExplored) {
  // Marks a wall as explored before the cheat is used. Switching the cheat off clears this mark
  // too, not just those the cheat added.
  automap_walls_seen[3] = 0x10;
  type_cheat("showmap");
  EXPECT_EQ(automap_sectors_seen[127], 0xff);
  type_cheat("showmap");
  EXPECT_EQ(automap_walls_seen[3], 0);
  EXPECT_EQ(me().quote_number, 1);
}

// Sets a function's bit as its bound key would. The number is split into a word and a bit: 39
// becomes bit 7 of word 1, which is the bit the view size test checks afterwards.
void hold_function(int32_t f) { function_bits[f >> 5] |= 1u << (f & 31); }

TEST_F(GameKeys, ViewSizeStaysWithinItsRange) {
  // A larger number means a smaller view, so shrinking stops at 64, while enlarging goes down in
  // steps of 4, here from 8 to 4.
  game_settings.view_size = 64;
  hold_function(39);  // Shrink_Screen
  handle_function_keys();
  EXPECT_EQ(game_settings.view_size, 64);
  // The handler clears the bit once it has acted, so one press is not counted again in the next
  // frame.
  EXPECT_EQ(function_bits[1] & (1u << 7), 0u);
  game_settings.view_size = 8;
  hold_function(40);  // Enlarge_Screen
  handle_function_keys();
  EXPECT_EQ(game_settings.view_size, 4);
}

TEST_F(GameKeys, MapKeyCyclesAndEscapeRemembersTheMode) {
  const uint8_t expected[] = {1, 2, 0, 1, 2};
  for (uint8_t mode : expected) {
    hold_function(38);
    handle_function_keys();
    EXPECT_EQ(game_settings.map_mode, mode);
  }
  // No camera is being looked through, so Escape acts on the map.
  me().camera_sprite = -1;
  key_down[1] = 1;
  handle_function_keys();
  EXPECT_EQ(game_settings.map_mode, 0);
  // The cycle alone would go from 0 to 1. Getting 2 shows that the mode closed by Escape was kept
  // and brought back.
  hold_function(38);
  handle_function_keys();
  EXPECT_EQ(game_settings.map_mode, 2);
}

TEST_F(GameKeys, BrightnessWrapsBothWays) {
  // Static because the player record keeps a pointer to it and outlives this test.
  static uint8_t palette[768] = {};
  me().screen_palette = palette;
  game_settings.gamma_level = 28;
  key_down[87] = 1;
  handle_function_keys();
  EXPECT_EQ(game_settings.gamma_level, 0);
  EXPECT_EQ(me().quote_number, 29);
  // The key is pressed again, this time with Shift (42), which steps the other way: 0 wraps back
  // to 28.
  key_down[87] = 1;
  key_down[42] = 1;
  handle_function_keys();
  EXPECT_EQ(game_settings.gamma_level, 28);
  EXPECT_EQ(me().quote_number, 98);
}

TEST_F(GameKeys, MessageSwitchStillShowsItsOffQuote) {
  key_down[66] = 1;
  handle_function_keys();
  EXPECT_EQ(game_settings.show_messages, 0);
  // The quote is set even though messages have just been switched off, or the player would get no
  // answer to the key.
  EXPECT_EQ(me().quote_number, 24);
  key_down[66] = 1;
  handle_function_keys();
  EXPECT_EQ(game_settings.show_messages, 1);
  EXPECT_EQ(me().quote_number, 23);
}

TEST_F(GameKeys, ShiftFunctionKeyPutsItsChatMacroInTheLog) {
  // Macros are indexed from F1, whose scan code is 59, so F8 at 66 uses entry 7.
  std::strcpy(game_settings.chat_macros[7], "WATCH OUT");
  key_down[42] = 1;
  key_down[65] = 1;  // F7
  key_down[66] = 1;  // F8: the higher one wins
  handle_function_keys();
  EXPECT_STREQ(message_lines[0], "WATCH OUT");
  // F7 is used up as well, although its macro was not sent, so it cannot act in a later frame.
  EXPECT_EQ(key_down[65], 0);
  EXPECT_EQ(game_settings.show_messages, 1);  // F8 went to the macro
}

TEST_F(GameKeys, ThirdPersonKeyTogglesTheViewWithItsQuote) {
  key_down[65] = 1;
  handle_function_keys();
  EXPECT_EQ(me().behind_view, 1);
  EXPECT_EQ(me().quote_number, 110);
}

TEST_F(GameKeys, QuickSaveBeforeAnySaveOpensTheSaveMenu) {
  // Minus one means that nothing has been saved yet, so a quick save has no slot to write to and
  // must ask for one.
  last_save_slot = -1;
  key_down[64] = 1;
  handle_function_keys();
  EXPECT_TRUE(me().flow_flags & FLOW_MENU);
  EXPECT_EQ(menu_page, 350);
  me().flow_flags = FLOW_IN_GAME;
  // With no health left the save key (F2) opens no menu and only shows a quote.
  sprites[me().sprite].extra = 0;
  key_down[60] = 1;
  handle_function_keys();
  EXPECT_FALSE(me().flow_flags & FLOW_MENU);
  EXPECT_EQ(me().quote_number, 118);
}

// F12 writes the picture under the next free number; on a full disk it
// leaves no file, cut or temporary, and the message line says so.
TEST_F(GameKeys, ScreenshotKeyAndAFullDisk) {
  // Static, so the engine is started once per process even if the test is repeated. The chain
  // stops at the first step that fails.
  static bool ready = group_add_archive(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP") >= 0 && start_engine() == 0 &&
                      set_video_mode(1, 320, 200) == 0;
  ASSERT_TRUE(ready);
  testsupport::TempDir dir;
  // The picture is written under a bare file name, so the working directory has to be the
  // temporary one. Declared after it, this is undone first.
  testsupport::ScopedCwd here(dir.path());
  capture_number = 0;
  key_down[SCAN_F12] = 1;
  handle_function_keys();
  EXPECT_EQ(key_down[SCAN_F12], 0);
  EXPECT_EQ(me().quote_number, 103);
  EXPECT_TRUE(std::filesystem::exists(dir.file("brax0000.pcx")));

  // Cleared so that the quote checked below can only come from the second press.
  me().quote_number = 0;
  key_down[SCAN_F12] = 1;
  testing::internal::CaptureStdout();
  {
    // The limit lasts just for this block and is lifted before the captured output is read back.
    testsupport::FileSizeLimit full(1000);
    handle_function_keys();
  }
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(me().quote_number, 122);
  EXPECT_STREQ(quote_texts[122], "SCREENSHOT NOT SAVED");
  EXPECT_EQ(printed, "brax0001.pcx: cannot write: File too large\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"brax0000.pcx"});
}

TEST_F(GameKeys, KeysWaitWhileAMessageIsTyped) {
  me().flow_flags |= FLOW_MESSAGE_ENTRY;
  key_down[66] = 1;
  handle_function_keys();
  EXPECT_EQ(game_settings.show_messages, 1);
  type_cheat("keys");
  EXPECT_EQ(me().key_cards, 0);
}

TEST_F(GameKeys, EditorStoresUpperCaseAndHandlesBackspaceAndEnter) {
  char text[8] = {};
  typing_message = 0;
  // All taken in one call with a limit of 4 characters: the first backspace finds nothing to
  // delete, 1 and 200 are ignored, "abcd" fills the line, "e" and "f" are dropped, and the last
  // backspace removes the "D".
  for (int c : std::initializer_list<int>{8, 'a', 'b', 1, 200, 'c', 'd', 'e', 'f', 8}) push_key_char(static_cast<uint8_t>(c));
  EXPECT_EQ(edit_text_line(160, 100, text, 4, EDIT_NOT_DRAWN), 0);
  EXPECT_STREQ(text, "ABC");
  EXPECT_EQ(typing_message, 3);
  // A zero announces a key sent as two characters. The 104 after it therefore counts as Enter and
  // not as the letter "h".
  push_key_char(0);
  push_key_char(104);
  EXPECT_EQ(edit_text_line(160, 100, text, 4, EDIT_NOT_DRAWN), 1);
  push_key_char(27);
  EXPECT_EQ(edit_text_line(160, 100, text, 4, EDIT_NOT_DRAWN), -1);
}

TEST_F(GameKeys, ChatLineGoesToTheLogWithTwoPlayers) {
  start(2);
  players[0].flow_flags = FLOW_IN_GAME;
  std::strcpy(game_settings.player_names[0], "ANN");
  hold_function(37);  // SendMessage
  handle_function_keys();
  ASSERT_TRUE(players[0].flow_flags & FLOW_MESSAGE_ENTRY);
  for (int c : std::initializer_list<int>{'h', 'i', 13}) push_key_char(static_cast<uint8_t>(c));
  enter_chat_message();
  EXPECT_TRUE(players[0].flow_flags & FLOW_CHOOSE_RECIPIENT);
  // With two players there is only one possible recipient, so this call sends the line without
  // waiting for a key.
  enter_chat_message();
  EXPECT_STREQ(message_lines[0], "ANN: HI");
  EXPECT_FALSE(players[0].flow_flags & (FLOW_MESSAGE_ENTRY | FLOW_CHOOSE_RECIPIENT));
}

TEST_F(GameKeys, WithThreePlayersAChosenRecipientLeavesTheOwnLogAlone) {
  start(3);
  players[0].flow_flags = FLOW_IN_GAME | FLOW_MESSAGE_ENTRY | FLOW_CHOOSE_RECIPIENT;
  std::strcpy(chat_text, "X");
  push_key_char('2');
  enter_chat_message();
  // Players are typed from one and stored from zero. The first call picks the recipient and the
  // second sends.
  EXPECT_EQ(chat_recipient, 1);
  enter_chat_message();
  EXPECT_STREQ(message_lines[0], "");
  // Sending cleared these flags, so they are set again. The text is not, because chat_text still
  // holds the "X".
  players[0].flow_flags = FLOW_IN_GAME | FLOW_MESSAGE_ENTRY | FLOW_CHOOSE_RECIPIENT;
  // There is no ninth player, so the line goes to everybody and also appears in the sender's own
  // log.
  push_key_char('9');
  enter_chat_message();
  enter_chat_message();
  EXPECT_EQ(std::string(message_lines[0]).substr(std::strlen(message_lines[0]) - 3), ": X");
}

}  // namespace

// The title loop of a demo of two players: T opens the message entry from
// the menus, Escape closes it back to the menus; with one player T is only a
// key of the menus.
TEST_F(GameKeys, TheTitleLoopOpensAndClosesTheMessageEntry) {
  constexpr int32_t SEND_MESSAGE = 37;
  reset_controls();
  bind_function_key(SEND_MESSAGE, SCAN_T, 0);
  for (int32_t players_in_demo : {1, 2}) {
    SCOPED_TRACE(players_in_demo);
    start(players_in_demo);
    game_settings.player_count = players_in_demo;
    me().flow_flags = FLOW_MENU;
    // Leftover text, to show that opening the entry empties the line.
    std::strcpy(chat_text, "OLD");
    key_down[SCAN_T] = 1;
    title_menus_or_message();
    if (players_in_demo == 1) {
      EXPECT_FALSE(me().flow_flags & FLOW_MESSAGE_ENTRY);
      continue;
    }
    // An exact comparison: the menu flag must be gone while the message is typed, and Escape puts
    // it back.
    EXPECT_EQ(me().flow_flags, FLOW_MESSAGE_ENTRY);
    EXPECT_STREQ(chat_text, "");
    EXPECT_EQ(key_down[SCAN_T], 0) << "the key is let go of";
    push_key_char(27);
    title_menus_or_message();
    EXPECT_EQ(me().flow_flags, FLOW_MENU) << "back to the menus";
  }
  // The bindings are global, so the T key must not stay bound for later tests.
  reset_controls();
}
