/*
 * Turns the program's arguments into game settings and a few globals, from left to right, so a
 * later switch overrides an earlier one that writes the same setting. read_command_line_end first
 * puts a group of settings back to their defaults, then hands a "/" argument to read_slash_switch,
 * which picks a case by one letter and gives the text after it to a helper. An empty Outcome lets
 * the walk go on; a filled one stops it at once and carries the exit code and text up.
 * read_command_line keeps the code alone, while parse_command_line announces the text and exits.
 */
#include "game/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "game/game_session.h"
#include "game/game_settings.h"
#include "runtime/grp.h"
#include "runtime/rt.h"
#include "runtime/util.h"

namespace tolmar {

uint8_t show_heap_size = 0;
uint8_t music_off = 0;
uint8_t sound_off = 0;
char demo_file_name[DEMO_FILE_NAME_SIZE] = {};
char main_script_name[SCRIPT_FILE_NAME_SIZE] = "GAME.CON";
int32_t extra_group_handle = -1;

namespace {

constexpr int32_t MAX_LEVEL_NUMBER = LEVELS_PER_VOLUME;
// "/q" takes its number modulo this before the range check: "/q17" gives 0 and is refused, "/q18"
// gives 1 and is taken.
constexpr int32_t PLAYER_COUNT_MODULUS = 17;
constexpr int32_t SKILL_MODULUS = SKILL_COUNT;
constexpr int32_t HARDEST_SKILL = SKILL_COUNT - 1;
constexpr int32_t DEFAULT_SKILL = 2;
constexpr const char* VERSION = "1.4";
constexpr int32_t DEFAULT_WEAPON_ORDER[WEAPON_CHOICE_COUNT] = {3, 4, 5, 7, 8, 6, 0, 2, 9, 1};
// A short order fills the rest up to entry 8 with this, and entry 9 with the next.
constexpr int32_t WEAPON_ORDER_FILL = 2;
constexpr int32_t WEAPON_ORDER_LAST = 1;

// Switches of the setup module whose value follows as its own argument: the
// value is a name, never a switch of ours (a path may begin with "/").
constexpr const char* VALUE_SWITCHES[] = {"-name", "-map", "-setupfile", "/map"};

constexpr const char* HELP_LINES[] = {
    " ?, /?         This help message",
    " /l##          Level (1-11)",
    " /v#           Volume (1-4)",
    " /s#           Skill (1-4)",
    " /r            Record demo",
    " /dFILE        Start to play demo FILE",
    " /m            No monsters",
    " /ns           No sound",
    " /nm           No music",
    " /t#           Respawn, 1 = Monsters, 2 = Items, 3 = Inventory, x = All",
    " /c#           MP mode, 1 = BraxMatch(spawn), 2 = Coop, 3 = Braxmatch(no spawn)",
    " /q#           Fake multiplayer (2-8 players)",
    " /a            Use player AI (fake multiplayer only)",
    " /i#           Network mode (1/0) (multiplayer only) (default == 1)",
    " /f#           Send fewer packets (1, 2, 4) (multiplayer only)",
    " /gFILE, /g... Use multiple group files (must be last on command line)",
    " /xFILE        Compile FILE (default GAME.CON)",
    " /u#########   User's favorite weapon order (default: 3425689071)",
    " /#            Load and run a game (slot 0-9)",
    " /z            Skip memory check",
    " -map FILE     Use a map FILE",
    " -name NAME    Foward NAME",
    " -net          Net mode game",
};

using Outcome = std::optional<CommandLineEnd>;

// The help, for a switch given a value it cannot take.
Outcome refused(char** argv) {
  print_command_line_help(argv);
  return CommandLineEnd{SWITCH_REFUSED_EXIT, ProcessEnd::Error, command_line_help_text(argv)};
}

// The help, asked for with "?" (and with "/?" or any switch it does not know,
// which end with code 0).
Outcome show_help(char** argv, int32_t code) {
  print_command_line_help(argv);
  return CommandLineEnd{code, ProcessEnd::Information, command_line_help_text(argv)};
}

// The leading digits as a number (0 when none), held below a billion so that
// a long run of digits cannot overflow.
int32_t leading_number(const char* text) {
  int32_t n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    // Digits are added until n has nine of them, so "1234567890" gives 123456789; the rest are
    // passed over.
    if (n < 100000000) n = n * 10 + (*text - '0');
  }
  return n;
}

// The cast matters: tolower is undefined for a negative char other than EOF.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The whole argument must match, in either letter case, so "-MAP" counts and "-mapfile" does not.
bool takes_following_value(const char* arg) {
  for (const char* name : VALUE_SWITCHES) {
    if (compare_text_ignoring_case(arg, name) == 0) return true;
  }
  return false;
}

// The hardest skill turns enemy respawn on, but no skill turns it off: a lower "/s" later on the
// line leaves it on.
void set_skill(int32_t skill) {
  game_settings.skill = game_settings.skill_choice = skill;
  if (skill == HARDEST_SKILL) game_settings.enemy_respawn = game_settings.enemy_respawn_choice = 1;
}

void choose_game_mode(char c) {
  static constexpr const char* NAMES[] = {"Braxmatch (spawn).", "Cooperative play.", "Braxmatch (no spawn)."};
  // '1' to '3' become modes 0 to 2; anything else, a missing digit included, is mode 0. The result
  // also indexes NAMES, so it must stay within 0..2.
  int32_t mode = c >= '1' && c <= '3' ? c - '1' : 0;
  game_settings.game_mode_choice = mode;
  std::printf("%s\n", NAMES[mode]);
}

void take_demo_name(const char* rest) {
  std::string name = rest;
  if (name.find('.') == std::string::npos) name += ".dmo";
  // Cut to leave room for the terminator, which the copy below takes along with its size() + 1.
  // "/dintro" ends up as "intro.dmo".
  name.resize(std::min<size_t>(name.size(), DEMO_FILE_NAME_SIZE - 1));
  std::memcpy(demo_file_name, name.c_str(), name.size() + 1);
  std::printf("Play demo %s.\n", demo_file_name);
}

void add_group_file(const char* rest) {
  if (*rest == '\0') return;
  std::string name = rest;
  if (name.find('.') == std::string::npos) name += ".grp";
  int32_t handle = group_add_archive(name.c_str());
  // An archive that does not open is reported and the game goes on, with any handle from an
  // earlier "/g" kept.
  if (handle < 0) {
    std::printf("Could not find group file %s.\n", name.c_str());
    return;
  }
  // With several "/g" switches this holds the last archive that opened.
  extra_group_handle = handle;
  std::printf("Using group file %s.\n", name.c_str());
}

void choose_topology(char c) {
  // Any other character keeps the present topology, which is then printed all the same.
  if (c == '0' || c == '1') net_topology = static_cast<uint8_t>(c - '0');
  std::printf("Network Mode %d\n", static_cast<int32_t>(static_cast<int8_t>(net_topology)));
}

void fake_multiplayer(const char* rest) {
  // A bare "/q" means one player. The result can be 0 to 16, so the caller must check it against
  // MAX_PLAYERS before the game uses it.
  game_settings.player_count = *rest == '\0' ? 1 : leading_number(rest) % PLAYER_COUNT_MODULUS;
  game_settings.game_mode_choice = game_settings.game_mode = 0;
  game_settings.show_markers_choice = game_settings.show_markers = 1;
  game_settings.enemy_respawn = game_settings.enemy_respawn_choice = 1;
  game_settings.item_respawn = game_settings.item_respawn_choice = 1;
  game_settings.inventory_respawn = game_settings.inventory_respawn_choice = 1;
}

// Writes the choice fields alone, unlike fake_multiplayer, which also sets the live ones. Anything
// but '1' to '3', such as "/tx" or a bare "/t", turns on all three kinds.
void choose_respawn(char c) {
  if (c == '1') {
    game_settings.enemy_respawn_choice = 1;
  } else if (c == '2') {
    game_settings.item_respawn_choice = 1;
  } else if (c == '3') {
    game_settings.inventory_respawn_choice = 1;
  } else {
    game_settings.enemy_respawn_choice = game_settings.item_respawn_choice = 1;
    game_settings.inventory_respawn_choice = 1;
  }
  std::printf("Respawn on.\n");
}

// False when the order holds anything but digits.
bool take_weapon_order(const char* rest) {
  // The order goes to row 0 of the table, whichever player is local.
  int32_t* order = game_settings.weapon_order[0];
  if (*rest == '\0') {
    std::copy(std::begin(DEFAULT_WEAPON_ORDER), std::end(DEFAULT_WEAPON_ORDER), order);
    std::printf("Using default weapon orders.\n");
    return true;
  }
  // The whole text is checked before the first entry is written, so a refused order leaves the old
  // one intact. Digits past the last entry are checked too, then ignored.
  for (const char* c = rest; *c; ++c) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  }
  int32_t given = static_cast<int32_t>(std::min<size_t>(std::strlen(rest), WEAPON_CHOICE_COUNT));
  for (int32_t i = 0; i < given; ++i) order[i] = rest[i] - '0';
  // "/u34" gives 3, 4, then 2 up to entry 8 and 1 in entry 9.
  for (int32_t i = given; i < WEAPON_CHOICE_COUNT - 1; ++i) order[i] = WEAPON_ORDER_FILL;
  if (given < WEAPON_CHOICE_COUNT) order[WEAPON_CHOICE_COUNT - 1] = WEAPON_ORDER_LAST;
  std::printf("Using favorite weapon order(s).\n");
  return true;
}

// The end of the program when the file is not in the data folder.
Outcome take_script_name(const char* rest) {
  if (*rest == '\0') return std::nullopt;
  // The length test keeps the copy below, terminator included, inside main_script_name: a name may
  // have at most SCRIPT_FILE_NAME_SIZE - 1 characters. On refusal the earlier name stays.
  if (std::strlen(rest) >= SCRIPT_FILE_NAME_SIZE || !runtime_file_exists(rest)) {
    std::string missing = "Could not find con file '" + std::string(rest) + "'.";
    std::printf("%s\n", missing.c_str());
    return CommandLineEnd{SWITCH_REFUSED_EXIT, ProcessEnd::Error, missing};
  }
  std::memcpy(main_script_name, rest, std::strlen(rest) + 1);
  std::printf("Using con file: '%s'\n", main_script_name);
  return std::nullopt;
}

// One "/" switch: its letter, then the rest. Long: one case per switch.
Outcome read_slash_switch(const char* arg, char** argv) {
  char letter = lower(arg[1]);
  // For a lone "/" there is nothing after the letter, so rest stays on the terminator instead of
  // stepping past it. The switch then falls to the default case and shows the help.
  const char* rest = letter == '\0' ? arg + 1 : arg + 2;
  int32_t n = leading_number(rest);
  if (letter >= '0' && letter <= '9') {
    // Values from 2 up stand for a saved game, slot 0 being 2 and slot 9 being 11, because 1
    // already means a start at a chosen level or episode.
    game_settings.start_mode = static_cast<uint8_t>(letter - '0' + 2);
    return std::nullopt;
  }
  switch (letter) {
    case 'a':
      game_settings.computer_opponents = 1;
      std::printf("Other player AI.\n");
      break;
    case 'c': choose_game_mode(rest[0]); break;
    case 'd': take_demo_name(rest); break;
    case 'f':
      // A value other than 1, 2 or 4 is passed over without a message, and the rate stays as it
      // was.
      if (rest[0] == '1' || rest[0] == '2' || rest[0] == '4') tics_per_packet = static_cast<uint8_t>(rest[0] - '0');
      break;
    case 'g': add_group_file(rest); break;
    case 'i': choose_topology(rest[0]); break;
    case 'j': {
      std::string version = "Brax Zolta 3D (FULL VERSION) v" + std::string(VERSION);
      std::printf("%s\n", version.c_str());
      return CommandLineEnd{SWITCH_VERSION_EXIT, ProcessEnd::Information, version};
    }
    case 'l': {
      // "rem" keeps the dividend's sign: level number 0 gives -1, refused.
      int32_t level = (n - 1) % MAX_LEVEL_NUMBER;
      // The number counts from 1 and wraps: "/l1" is level 0, and one past the level count is
      // level 0 again. A bare "/l" reads as 0 and is refused here.
      if (level < 0) return refused(argv);
      game_settings.start_mode = 1;
      game_settings.level = game_settings.level_choice = level;
      break;
    }
    case 'm':
      // An argument starting with "/ma" is passed over and does not turn the monsters off.
      if (lower(rest[0]) == 'a') break;
      game_settings.no_enemies_choice = 1;
      // This replaces the skill of an earlier "/s"; a "/s" after "/m" sets the skill again but
      // leaves the monsters off.
      game_settings.skill = game_settings.skill_choice = 0;
      std::printf("Monsters off.\n");
      break;
    case 'n':
      if (lower(rest[0]) == 'm') {
        music_off = 1;
        std::printf("Music off.\n");
      } else if (lower(rest[0]) == 's') {
        sound_off = 2;
        std::printf("Sound off.\n");
      } else {
        return refused(argv);
      }
      break;
    case 'q':
      std::printf("Fake multiplayer mode.\n");
      fake_multiplayer(rest);
      // The settings are already written at this point, which does no harm because the refusal
      // ends the reading.
      if (game_settings.player_count < 1 || game_settings.player_count > MAX_PLAYERS) return refused(argv);
      break;
    case 'r':
      game_settings.record_demo_requested = 1;
      std::printf("Demo record mode on.\n");
      break;
    case 's': set_skill(n % SKILL_MODULUS); break;
    case 't': choose_respawn(rest[0]); break;
    case 'u':
      if (!take_weapon_order(rest)) return refused(argv);
      break;
    case 'v':
      // Unlike the level, the episode does not wrap: 0, a missing number or one above VOLUME_COUNT
      // is refused.
      if (n < 1 || n > VOLUME_COUNT) return refused(argv);
      game_settings.start_mode = 1;
      game_settings.episode = game_settings.episode_choice = n - 1;
      break;
    case 'w': game_settings.show_coordinates = 1; break;
    case 'x': return take_script_name(rest);
    case 'z': show_heap_size = 1; break;
    default: return show_help(argv, SWITCH_UNKNOWN_EXIT);
  }
  return std::nullopt;
}

// Must run before the first switch is read, or it would wipe what the switches chose. Settings not
// listed here, such as no_enemies_choice, keep the value they had.
void clear_switch_settings() {
  game_settings.show_messages = 1;
  game_settings.invulnerable = 0;
  game_settings.item_respawn_choice = game_settings.enemy_respawn_choice = 0;
  game_settings.inventory_respawn_choice = 0;
  game_settings.start_mode = 0;
  game_settings.money_cheat = 0;
  game_settings.skill = game_settings.skill_choice = DEFAULT_SKILL;
}

}  // namespace

std::optional<CommandLineEnd> read_command_line_end(int32_t argc, char** argv) {
  clear_switch_settings();
  for (int32_t i = 1; i < argc && argv[i]; ++i) {
    const char* arg = argv[i];
    // Tested before the "/" branch, because "/map" would otherwise be read as "/m". The extra step
    // skips the value; if the switch is the last argument, i passes argc and the loop ends.
    if (takes_following_value(arg)) {
      ++i;
    } else if (arg[0] == '-') {
      if (arg[1] == '8') uart_8250 = 1;
    } else if (arg[0] == '?') {
      return show_help(argv, SWITCH_REFUSED_EXIT);
    } else if (arg[0] == '/') {
      if (Outcome end = read_slash_switch(arg, argv)) return end;
    }
  }
  return std::nullopt;
}

std::optional<int32_t> read_command_line(int32_t argc, char** argv) {
  std::optional<CommandLineEnd> end = read_command_line_end(argc, argv);
  if (!end) return std::nullopt;
  return end->code;
}

void parse_command_line(int32_t argc, char** argv) {
  if (std::optional<CommandLineEnd> end = read_command_line_end(argc, argv)) {
    // The printed lines go out before the end is announced, so the two keep their order.
    std::fflush(stdout);
    announce_process_end(end->kind, end->text);
    std::exit(end->code);
  }
}

std::string command_line_help_text(char** argv) {
  std::string text = "Command line help.  " + std::string(argv && argv[0] ? argv[0] : "") + " [/flags...]\n";
  for (const char* line : HELP_LINES) {
    text += line;
    // Compares addresses, not text, to find the last line; it gets no line feed.
    if (line != HELP_LINES[std::size(HELP_LINES) - 1]) text += "\n";
  }
  return text;
}

void print_command_line_help(char** argv) {
  std::fputs(command_line_help_text(argv).c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace tolmar
