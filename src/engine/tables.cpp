#include "tables.h"

namespace tolmar {

int16_t sine_by_angle[2048];
int16_t atan_table[1280];
int32_t reciprocal_table[2048];
uint8_t font_8x8[128][8];
uint8_t font_small[128][8];
uint8_t brightness_table[16][64];
uint8_t tables_loaded;

}  // namespace tolmar
