// The multiplayer game set-up page: the game type, the episode and level,
// the monsters and the rules, and the start that tells every other player.
#include <algorithm>
#include <cstdio>
#include <string>

#include "actors/actor_services.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "view/fonts.h"
#include "view/menu_services.h"
#include "view/menus.h"
#include "view/net_setup.h"
#include "view/screen_calls.h"
#include "view/status_bar.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

// Runs one frame of a set-up page whose state lives in the choice fields of game_settings.
// run_net_setup_page probes the cursor, changes the setting of the chosen row and draws values and
// labels afterwards, so a change shows in the same frame. The stepping functions keep the level
// within the range of its episode. A start row packs the choices into one message, sends it along
// the player chain and then starts the same game locally.
constexpr int16_t TITLE_BAR = 2457;
constexpr int32_t USER_MAP_LEVEL = 7;
constexpr int32_t LAST_LEVEL = 10;
constexpr int32_t FIRST_EPISODE_LAST_LEVEL = 6;
constexpr uint8_t BEGIN_NEW_LEVEL = 4;
constexpr int32_t VALUE_X = 150;

const char* game_type_text(int32_t mode) {
  if (mode == 1) return "COOPERATIVE PLAY";
  if (mode == 2) return "BRAXMATCH (NO SPAWN)";
  return "BRAXMATCH (SPAWN)";
}

// Values sit 16 apart from y 41, so row 4 is at 41 + 16 * 4 = 105. Markers and friendly fire draw
// a value just in the mode that uses them, 0 and 1.
void draw_values() {
  const GameSettings& g = game_settings;
  draw_proportional_text(VALUE_X, 41, game_type_text(g.game_mode_choice), 0, TEXT_FLAGS);
  const int32_t episode = std::clamp(g.episode_choice, 0, VOLUME_COUNT - 1);
  const int32_t level = std::clamp(g.level_choice, 0, LEVELS_PER_VOLUME - 1);
  draw_proportional_text(VALUE_X, 57, table_text(episode_titles[episode], TITLE_BYTES).c_str(), 0, TEXT_FLAGS);
  const std::string level_title = table_text(level_titles[episode * LEVELS_PER_VOLUME + level], TITLE_BYTES);
  if (level_title.size() >= 15)
    draw_small_text(VALUE_X, 75, level_title.c_str(), 0, TEXT_FLAGS);
  else
    draw_proportional_text(VALUE_X, 73, level_title.c_str(), 0, TEXT_FLAGS);
  // Both tests are needed: the flag together with a skill above 0 still shows that skill's title.
  const bool none = g.skill_choice <= 0 && g.no_enemies_choice;
  const int32_t skill = std::clamp(g.skill_choice, 0, SKILL_COUNT - 1);
  draw_proportional_text(VALUE_X, 89, none ? "NONE" : table_text(skill_titles[skill], TITLE_BYTES).c_str(), 0,
                         TEXT_FLAGS);
  if (g.game_mode_choice == 0) draw_proportional_text(VALUE_X, 105, g.show_markers_choice ? "ON" : "OFF", 0, TEXT_FLAGS);
  if (g.game_mode_choice == 1) draw_proportional_text(VALUE_X, 121, g.friendly_fire_choice ? "ON" : "OFF", 0, TEXT_FLAGS);
}

// Episode and level are counted from zero in the settings, so 0 shows as EPISODE 1. The greyed
// array must match the row tests in run_net_setup_page: what is grey here does nothing there.
void draw_labels(bool user_map) {
  const GameSettings& g = game_settings;
  char episode[16], level[16];
  std::snprintf(episode, sizeof episode, "EPISODE %d", g.episode_choice + 1);
  std::snprintf(level, sizeof level, "LEVEL %d", g.level_choice + 1);
  const char* const labels[NET_SETUP_ROWS] = {"GAME TYPE", episode, level, "MONSTERS", "MARKERS", "FR. FIRE",
                                              "USER MAP", "START GAME"};
  const uint8_t greyed[NET_SETUP_ROWS] = {0, 0, 0, 0, static_cast<uint8_t>(g.game_mode_choice != 0),
                                          static_cast<uint8_t>(g.game_mode_choice != 1),
                                          static_cast<uint8_t>(!user_map), 0};
  for (int32_t row = 0; row < NET_SETUP_ROWS; ++row) draw_big_font_text(36, 48 + 16 * row, 0, greyed[row], labels[row]);
}

}  // namespace

// Cycles through skills 0, 1, 2 and 3, then none, which is stored as skill 0 with
// no_enemies_choice set. Leaving none clears the flag and stops at skill 0; without that return
// the first skill would be skipped.
void next_net_monsters() {
  GameSettings& g = game_settings;
  if (g.no_enemies_choice) {
    g.no_enemies_choice = 0;
    if (g.skill_choice <= 0) return;
  }
  g.skill_choice = g.skill_choice + 1;
  if (g.skill_choice >= 4) {
    g.skill_choice = 0;
    g.no_enemies_choice = 1;
  }
}

// Wraps from the last episode to 0. Level 8 is too high for episode 0 and becomes 0 on the wrap,
// while level 5 is kept.
void next_net_episode() {
  GameSettings& g = game_settings;
  g.episode_choice = g.episode_choice >= VOLUME_COUNT - 1 ? 0 : g.episode_choice + 1;
  if ((g.episode_choice == 0 && g.level_choice > FIRST_EPISODE_LAST_LEVEL) || g.level_choice > LAST_LEVEL)
    g.level_choice = 0;
}

// Episode 0 wraps after level 6, the others after level 10.
void next_net_level() {
  GameSettings& g = game_settings;
  if (g.episode_choice == 0 && g.level_choice >= FIRST_EPISODE_LAST_LEVEL)
    g.level_choice = 0;
  else
    g.level_choice = g.level_choice + 1;
  if (g.level_choice > LAST_LEVEL || g.level_choice < 0) g.level_choice = 0;
}

// The receiver depends on this byte order: level comes before episode, the reverse of
// start_new_game's arguments. Skill is sent counted from one, so choice 3 goes out as 4 and also
// sets the enemy respawn byte.
std::array<uint8_t, NEW_GAME_MESSAGE_BYTES> new_game_message(bool user_map) {
  const GameSettings& g = game_settings;
  return {NEW_GAME_MESSAGE_TYPE,
          static_cast<uint8_t>(user_map ? USER_MAP_LEVEL : g.level_choice),
          static_cast<uint8_t>(user_map ? 0 : g.episode_choice),
          static_cast<uint8_t>(g.skill_choice + 1),
          static_cast<uint8_t>(g.no_enemies_choice),
          static_cast<uint8_t>(g.skill_choice == 3 ? 1 : 0),
          static_cast<uint8_t>(g.game_mode_choice == 0 ? 1 : 0),
          1,
          static_cast<uint8_t>(g.game_mode_choice),
          static_cast<uint8_t>(g.show_markers_choice),
          static_cast<uint8_t>(g.friendly_fire_choice)};
}

void start_net_game(bool user_map) {
  GameSettings& g = game_settings;
  // Built before the settings below change; it agrees with them because it takes user_map as an
  // argument and derives the respawn bytes by the same tests.
  const auto message = new_game_message(user_map);
  g.enemy_respawn_choice = g.skill_choice == 3 ? 1 : 0;
  g.item_respawn_choice = g.game_mode_choice == 0 ? 1 : 0;
  g.inventory_respawn_choice = 1;
  if (user_map) {
    g.level_choice = g.level = USER_MAP_LEVEL;
    g.episode_choice = g.episode = 0;
  }
  // A negative number ends the chain. The local player is reset like the others but gets no
  // packet, as the calls below start the game here.
  for (int16_t p = first_player; p >= 0; p = next_player_in_chain(p)) {
    actor_services().reset_player_weapons(p);
    actor_services().reset_player_inventory(p);
    if (p != local_player) menu_services().send_packet(p, message.data(), NEW_GAME_MESSAGE_BYTES);
  }
  menu_services().start_new_game(static_cast<uint8_t>(g.episode_choice), static_cast<uint8_t>(g.level_choice),
                                 static_cast<uint8_t>(g.skill_choice + 1));
  menu_services().begin_level(BEGIN_NEW_LEVEL);
}

// Long: one case per row of the page.
void run_net_setup_page() {
  if (!in_level()) draw_frag_bar();
  put_tile(160, 26, TITLE_BAR, 16, 0, 10, whole_frame());
  const int32_t me = std::clamp<int32_t>(local_player, 0, SETTINGS_PLAYER_ROWS - 1);
  draw_big_font_text(SCREEN_CENTRE_X, 31, 0, 0, table_text(game_settings.player_names[me], PLAYER_NAME_SIZE).c_str());
  const int16_t chosen = probe_menu_cursor(40, 49, 16, NET_SETUP_ROWS);
  const bool user_map = menu_services().user_map_name()[0] != 0;
  GameSettings& g = game_settings;
  switch (chosen) {
    case 0: g.game_mode_choice = g.game_mode_choice >= 2 ? 0 : g.game_mode_choice + 1; break;
    case 1: next_net_episode(); break;
    case 2: next_net_level(); break;
    case 3: next_net_monsters(); break;
    case 4:
      if (g.game_mode_choice == 0) g.show_markers_choice = !g.show_markers_choice;
      break;
    case 5:
      if (g.game_mode_choice == 1) g.friendly_fire_choice = !g.friendly_fire_choice;
      break;
    case 6:
      // Returning skips the value and label drawing, since the game has been started.
      if (user_map) return start_net_game(true);
      break;
    case 7: return start_net_game(false);
    case -1:
      // Leaving the page drops a pending demo request.
      g.record_demo_requested = 0;
      back_to_main_menu();
      break;
    default: break;
  }
  draw_values();
  draw_labels(user_map);
}

}  // namespace tolmar
