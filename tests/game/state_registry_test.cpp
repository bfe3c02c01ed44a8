// The one table of the simulation's state: every entry is saved in a row of
// the file or derived with a note, every row of the file is named by one
// entry of its size, the state log hashes what the table says, and a level's
// entry sets what the table says.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "actors/spawn.h"
#include "actors/tick_state.h"
#include "engine/engine_math.h"
#include "game/player_resets.h"
#include "game/save_file.h"
#include "game/state_log.h"
#include "game/state_registry.h"
#include "player/sector.h"
#include "tick_fixture.h"

namespace {

using namespace tolmar;

using Entries = std::vector<StateEntry>;

Entries table_copy() {
  auto table = state_registry();
  return Entries(table.begin(), table.end());
}

int32_t spare = 0;

StateEntry& named(Entries& t, std::string_view name) {
  auto at = std::find_if(t.begin(), t.end(), [&](const StateEntry& e) { return e.name == name; });
  if (at != t.end()) return *at;
  ADD_FAILURE() << "no entry " << name;
  static StateEntry none{};
  return none;
}

// An entry of its own storage, described as the table describes a field the
// file keeps in no row.
StateEntry planted(Saved saved, std::string_view note) {
  return StateEntry{"planted", &spare, sizeof spare, saved, 0, Hashed::bytes, nullptr, LevelEntry::kept, 0, nullptr,
                    note};
}

TEST(StateRegistry, EveryEntryIsSavedOrDerivedAndEveryRowNamedOnce) {
  EXPECT_EQ(check_state_registry(state_registry()), "");
  EXPECT_EQ(check_saved_game_rows(state_registry()), "");
  EXPECT_EQ(saved_game_row_count(), SAVED_GAME_ROWS);
}

// A copy of the table with one fault planted: the checks name it.
TEST(StateRegistry, AFieldNeitherSavedNorDocumentedFailsTheCheck) {
  struct Case {
    const char* what;
    std::function<void(Entries&)> plant;
    const char* named;
  };
  const Case cases[] = {
      {"neither saved nor derived", [](Entries& t) { t.push_back(planted(Saved::no, "kept nowhere")); }, "planted"},
      {"derived without a note", [](Entries& t) { t.push_back(planted(Saved::derived, "")); }, "planted"},
      {"in row 0", [](Entries& t) { t.push_back(planted(Saved::row, "")); }, "planted"},
      {"in a row past the last",
       [](Entries& t) {
         StateEntry e = planted(Saved::row, "");
         e.row = SAVED_GAME_ROWS + 1;
         t.push_back(e);
       },
       "planted"},
      {"not hashed without a note",
       [](Entries& t) {
         StateEntry e = planted(Saved::row, "");
         e.row = 43;
         e.hashed = Hashed::no;
         t.push_back(e);
       },
       "planted"},
      {"hashed by a rule it lacks",
       [](Entries& t) {
         StateEntry e = planted(Saved::derived, "started afresh");
         e.hashed = Hashed::by_rule;
         t.push_back(e);
       },
       "planted"},
      {"a name given twice", [](Entries& t) { t.push_back(t.front()); }, "random_state"},
      {"a level's value on a table",
       [](Entries& t) {
         named(t, "sectors").level_entry = LevelEntry::zeroed;
       },
       "sectors"},
      {"a row's entry turned derived without a note",
       [](Entries& t) {
         StateEntry& e = named(t, "quake_timer");
         e.saved = Saved::derived, e.row = 0, e.note = {};
       },
       "quake_timer"},
  };
  for (const Case& c : cases) {
    Entries t = table_copy();
    c.plant(t);
    std::string fault = check_state_registry(t);
    EXPECT_NE(fault.find(c.named), std::string::npos) << c.what << ": " << fault;
  }
}

// A copy of the table whose rows no longer match the file: the row check
// names the row.
TEST(StateRegistry, ARowNamedTwiceOrByNoneOrOfAnotherSizeFailsTheCheck) {
  struct Case {
    const char* what;
    std::function<void(Entries&)> plant;
    const char* row;
  };
  const Case cases[] = {
      {"a row named by none",
       [](Entries& t) {
         StateEntry& e = named(t, "tic_random");
         e.saved = Saved::derived, e.row = 0, e.note = "given afresh";
       },
       "row 74:"},
      {"a row named twice",
       [](Entries& t) {
         StateEntry e = planted(Saved::row, "");
         e.row = 74;
         e.size = sizeof(uint16_t);
         t.push_back(e);
       },
       "row 74: named by tic_random and planted"},
      {"an entry of another size",
       [](Entries& t) {
         named(t, "sky_y_scale").size = 2;
       },
       "row 75:"},
      {"the file's own row named",
       [](Entries& t) {
         StateEntry e = planted(Saved::row, "");
         e.row = 43;
         t.push_back(e);
       },
       "row 43:"},
      {"a narrower row kept by a wider member",
       [](Entries& t) {
         named(t, "mirrors_in_level").size = 8;
       },
       "row 30:"},
  };
  for (const Case& c : cases) {
    Entries t = table_copy();
    c.plant(t);
    std::string fault = check_saved_game_rows(t);
    EXPECT_EQ(fault.rfind(c.row, 0), 0u) << c.what << ": " << fault;
  }
}

using RegisteredState = TickFixture;

// Each entry the log takes whole changes the hash with any byte of it.
TEST_F(RegisteredState, EveryEntryHashedWholeCountsInTheLog) {
  for (const StateEntry& e : state_registry()) {
    if (e.hashed != Hashed::bytes) continue;
    auto* bytes = static_cast<uint8_t*>(e.address);
    for (size_t at : {size_t{0}, e.size - 1}) {
      uint64_t before = simulation_state_hash();
      bytes[at] ^= 0x21;
      EXPECT_NE(simulation_state_hash(), before) << e.name << " byte " << at;
      bytes[at] ^= 0x21;
      EXPECT_EQ(simulation_state_hash(), before) << e.name;
    }
  }
}

// A level's entry sets what the table says it zeroes or sets, the muted door
// sound among them.
TEST_F(RegisteredState, ALevelsEntrySetsEveryValueTheTableGives) {
  int32_t set = 0;
  for (const StateEntry& e : state_registry()) {
    if (e.level_entry != LevelEntry::zeroed && e.level_entry != LevelEntry::set) continue;
    std::memset(e.address, 0x3C, e.size);
    ++set;
  }
  ASSERT_GT(set, 0);
  reset_pre_level_state(0, 0);
  for (const StateEntry& e : state_registry()) {
    if (e.level_entry != LevelEntry::zeroed && e.level_entry != LevelEntry::set) continue;
    int64_t now = 0;
    switch (e.size) {
      case 1: now = *static_cast<int8_t*>(e.address); break;
      case 2: now = *static_cast<int16_t*>(e.address); break;
      case 4: now = *static_cast<int32_t*>(e.address); break;
      default: now = *static_cast<int64_t*>(e.address); break;
    }
    int64_t wanted = e.level_entry == LevelEntry::zeroed ? 0 : e.value;
    EXPECT_EQ(now, wanted) << e.name;
  }
  EXPECT_EQ(mute_next_sector_sound, 0);
  EXPECT_EQ(spawn_serial, 0);
  EXPECT_EQ(current_camera_sprite, -1);
}

}  // namespace
