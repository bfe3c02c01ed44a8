#pragma once
// Saved games. Until they come, no slot can be written or read: every save
// and load answers that its file could not be made or found. Main thread
// only.
#include <cstdint>

namespace tolmar {

// The slot last saved or loaded, -1 for none.
extern int32_t last_save_slot;

// 0 when written, -1 when the file could not be created.
int32_t save_game(uint8_t slot);
// 0 when loaded, 1 when the file was refused, -1 when it is missing.
int32_t load_saved_game(uint8_t slot);
// The episode, level, skill and player count in a slot's file, and its
// picture into the preview tile: 0 when read, non-zero for a missing file or
// another version.
int32_t read_save_header(int32_t slot, int32_t* episode, int32_t* level, int32_t* skill, int32_t* players);

}  // namespace tolmar
