#pragma once
// The one table of the simulation's state. Every piece of state the tick
// keeps has one entry: its name, its storage, its size, where a saved game
// keeps it (a row of the file, or derived at load by a rule), how the state
// log hashes it (its bytes whole, by a rule, or not at all) and what a
// level's entry does to it. The state log, the saved game's capture and
// install, and the level entry's resets walk this table instead of lists of
// their own. Main thread only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/state_hasher.h"

namespace tolmar {

// Where a saved game keeps an entry: in a row of the file (the entry's
// `row`), derived at load (the entry's `derive` rule or the load step its
// note names), or nowhere (never right in the table: the check refuses it).
enum class Saved : uint8_t { row, derived, no };
// How the state log takes an entry: its bytes whole, through its `hash`
// rule, or not at all (its note says why).
enum class Hashed : uint8_t { bytes, by_rule, no };
// What a level's entry does: keeps the value, zeroes it, sets it to the
// entry's `value`, or leaves it to the routine its note names.
enum class LevelEntry : uint8_t { kept, zeroed, set, by_rule };

struct StateEntry {
  std::string_view name;
  void* address;
  size_t size;
  Saved saved;
  uint8_t row;  // the saved game's row (1..SAVED_GAME_ROWS) when saved in one
  Hashed hashed;
  void (*hash)(StateHasher&);  // the rule, when hashed by rule
  LevelEntry level_entry;
  int64_t value;      // the value a level's entry sets
  void (*derive)();   // sets a derived entry after a load's rows are in place
  std::string_view note;
};

// The saved game's rows, header rows included.
inline constexpr uint8_t SAVED_GAME_ROWS = 75;
// The rows a load installs over the game's tables; the ones before are the
// file's header, which the load's own steps take.
inline constexpr uint8_t FIRST_INSTALLED_ROW = 8;

// The table, in the order the state log hashes it.
std::span<const StateEntry> state_registry();
// The entry of that name, null when there is none.
const StateEntry* find_state_entry(std::string_view name);

// Empty when every entry of the table is well described, else what is wrong
// with the first one that is not: an entry neither saved in a row nor
// derived with a note, a row out of range or named twice, an entry left out
// of the hash without a note, a rule missing, a name given twice, a value
// set at a level's entry on storage that is no whole number.
std::string check_state_registry(std::span<const StateEntry> entries);

// Hashes every entry of the table in its order.
void hash_registered_state(StateHasher& hasher);
// The sectors and walls in use, as the table hashes them.
void hash_world_state(StateHasher& hasher);
// Sets every entry that a level's entry zeroes or sets.
void apply_level_entry_values();
// Runs the rule of every derived entry that has one, in table order.
void derive_loaded_state();

}  // namespace tolmar
