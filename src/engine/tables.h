#pragma once
// The engine's fixed tables, read from "tables.dat" (or built) once at start-up.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t FULL_TURN = 2048;
inline constexpr int32_t TABLES_FILE_BYTES = 8448;

extern int16_t sine_by_angle[2048];     // 16384 = 1.0
extern int16_t atan_table[1280];        // indexed 640 + q, angle units times 64
extern int32_t reciprocal_table[2048];  // 2^41 / (2048 + i)
extern uint8_t font_8x8[128][8];
extern uint8_t font_small[128][8];
extern uint8_t brightness_table[16][64];
extern uint8_t tables_loaded;

// Once per run: builds the square-root and reciprocal tables and reads "tables.dat"; a missing
// or short file leaves the file's tables zero.
void load_tables_file();

}  // namespace tolmar
