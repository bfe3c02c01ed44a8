#pragma once
// Saved games: ten slots, each a file of the whole simulation of a level in
// play, written whole or not at all and loaded only after the whole file has
// been read and checked. In a network game every machine saves and loads its
// own copy at the same tick and meets the others before and after. Main
// thread only.
#include <cstdint>
#include <string>

namespace tolmar {

// The slot last saved or loaded, -1 for none.
extern int32_t last_save_slot;

// The text in the message line of the local player ("GAME SAVED", "GAME NOT
// SAVED", a screenshot that could not be written), through quote 122.
void show_save_message(const char* text);

// The slot's file: "game" + the digit + ".sav"; in a network game, for a
// save or load another player asked for, "game" + the letter 'A' + slot +
// "_" + his number in two digits + ".sav".
std::string save_file_name(uint8_t slot);

// 0 when written, -1 when it could not be (the old file is kept). A slot
// with bit 7 set is a request through the input records for the slot's
// complement: nothing is written now.
int32_t save_game(uint8_t slot);
// 0 when loaded, 1 when the file was refused (version, player count, a
// damaged file), -1 when it is missing; the game goes on unchanged unless
// 0. A slot with bit 7 set asks for the load through the input (-1).
int32_t load_saved_game(uint8_t slot);
// The header of "game" + digit + ".sav" for the load page: the values and
// the picture (into picture 6141, pinned). 0, 1 (another version or a
// damaged header: quote 114) or -1 (missing).
int32_t read_save_header(uint8_t slot, int32_t* player_count, int32_t* episode, int32_t* level, int32_t* skill);
// Creates or replaces the file (named as the data folder has it, whatever
// the case) with the block: the one writer of the saves and the save-screen
// file. 0, or -1 when it could not be written whole; the old file is then
// kept as it was.
int32_t write_file_block(const char* name, const void* block, int32_t length);

}  // namespace tolmar
