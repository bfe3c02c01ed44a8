#pragma once
// Palettes: the base palette, the shade tables of every colour remap, the
// translucency table, the nearest-colour search that builds remaps, and the
// brightness that turns a palette into the display palette.
#include <cstdint>

#include "art_format.h"

namespace tolmar {

inline constexpr int32_t TRANSLUCENCY_BYTES = 65536;
inline constexpr int32_t MAX_COLOUR_COMPONENT = 63;
inline constexpr int32_t GREY_STEREO_ROWS = 32;
inline constexpr int32_t COLOUR_WEIGHT_RED = 30;
inline constexpr int32_t COLOUR_WEIGHT_GREEN = 59;
inline constexpr int32_t COLOUR_WEIGHT_BLUE = 11;

extern uint8_t base_palette[PALETTE_BYTES];  // 256 x (red, green, blue), 0..63
extern int16_t shade_table_count;            // shade rows per set
extern uint8_t* shade_tables[256];           // per remap: rows of 256 bytes
extern uint8_t* translucency_table;          // [a * 256 + b] = a mixed with b
extern uint8_t palette_loaded;
extern uint8_t brightness_level;
extern uint8_t display_palette[256][4];  // blue, green, red, 0 (6-bit)

// The colour search grid: 8 x 8 x 8 cells of the 6-bit colour cube.
extern uint8_t colour_cell_used[125];
extern uint8_t colour_cell_head[1000];
extern int16_t colour_cell_next[256];
extern int32_t colour_weight_red[129];
extern int32_t colour_weight_green[129];
extern int32_t colour_weight_blue[129];
extern const int32_t colour_cell_offsets[27];

inline constexpr int32_t colour_cell_of(int32_t r, int32_t g, int32_t b) {
  return (r >> 3) * 64 + (g >> 3) * 8 + (b >> 3) + 73;
}

// Reads "palette.dat" once; 0, or -1 when it is missing or refused.
int32_t load_palette_file();
void build_colour_grid(int32_t weight_red, int32_t weight_green, int32_t weight_blue);
int32_t nearest_palette_colour(int32_t r, int32_t g, int32_t b);
void build_palette_remap(int32_t remap_number, const uint8_t* colour_map, int32_t fog_red, int32_t fog_green,
                         int32_t fog_blue, int32_t build);
void apply_brightness(int32_t level, const uint8_t* palette);
int32_t shade_row_for(int32_t value, int32_t offset);
void read_display_palette(int32_t start, int32_t count, uint8_t* out);
void write_display_palette(int32_t start, int32_t count, const uint8_t* entries);
// Frees the translucency table and every shade set (engine shut-down).
void release_palette_tables();

}  // namespace tolmar
