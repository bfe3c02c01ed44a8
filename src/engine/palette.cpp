/*
 * Loads the game palette with its shade and translucency tables, finds the nearest palette colour
 * to a given one, builds remapped or fogged shade sets and sends colours to the display.
 * load_palette_file comes first: it fills base_palette, shade set 0 and the colour grid on which
 * build_palette_remap and nearest_palette_colour depend. Display colours take a separate path,
 * where apply_brightness or write_display_palette fills display_palette and then uploads it.
 * release_palette_tables frees the tables and allows another load.
 */
#include "palette.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "art_format.h"
#include "pixel_loops.h"
#include "platform/present.h"
#include "runtime/cache.h"
#include "runtime/grp.h"
#include "tables.h"
#include "video.h"

namespace tolmar {

// Red, green and blue for each colour, 0..63 after a load.
uint8_t base_palette[PALETTE_BYTES];
int16_t shade_table_count;
uint8_t* shade_tables[256];
uint8_t* translucency_table;
uint8_t palette_loaded;
uint8_t brightness_level;
// Each entry is blue, green, red and 0, the reverse of base_palette's order.
uint8_t display_palette[256][4];

// One bit per grid cell, 125 * 8 = 1000 cells. An empty cell's head is 0, which is also a valid
// colour, so this bit must be tested before the head is used.
uint8_t colour_cell_used[125];
uint8_t colour_cell_head[1000];
int16_t colour_cell_next[256];
// Weighted squares of a component difference d, stored at 64 + d so that negative differences can
// index the table.
int32_t colour_weight_red[129];
int32_t colour_weight_green[129];
int32_t colour_weight_blue[129];
// Ascending, except that 0 and 73 changed places: walked from the end, the
// colour's own cell comes first.
const int32_t colour_cell_offsets[27] = {-73, -72, -71, -65, -64, -63, -57, -56, -55, -9, -8, -7, -1, 73,
                                         1,   7,   8,   9,   55,  56,  57,  63,  64,  65,  71, 72, 0};

namespace {

constexpr int32_t NO_COLOUR = -1;

// Blocks that had to come from the cache (the system had no memory) are
// pinned there and must not go back to the system.
uint8_t shade_set_locks[256];
bool shade_set_from_cache[256];
uint8_t translucency_lock;
bool translucency_from_cache;

void allocate_table(uint8_t** slot, size_t bytes, uint8_t* lock, bool* from_cache) {
  *slot = static_cast<uint8_t*>(std::malloc(bytes));
  *from_cache = *slot == nullptr;
  // The lock is set before the cache is asked for the block, so the block is pinned from the
  // start.
  if (*from_cache) {
    *lock = 255;
    cache_allocate(slot, static_cast<uint32_t>(bytes), lock);
  }
}

// Returns the block to whichever allocator supplied it. The slot becomes null, so a second call
// does nothing.
void free_table(uint8_t** slot, bool from_cache) {
  if (!*slot) return;
  if (from_cache) {
    cache_remove_object(*slot);
  } else {
    std::free(*slot);
  }
  *slot = nullptr;
}

void free_shade_set(int32_t number) { free_table(&shade_tables[number], shade_set_from_cache[number]); }

// The size follows shade_table_count, which must therefore be set before the first allocation.
void allocate_shade_set(int32_t number) {
  allocate_table(&shade_tables[number], static_cast<size_t>(shade_table_count) * SHADE_ROW_BYTES,
                 &shade_set_locks[number], &shade_set_from_cache[number]);
}

int32_t clamp_component(int32_t c) { return std::clamp(c, 0, MAX_COLOUR_COMPONENT); }

// Empty text when the file's bytes are a sound palette file, else why not.
std::string check_palette_bytes(const std::vector<uint8_t>& bytes, int32_t& rows) {
  std::optional<PaletteFileHeader> header = read_palette_file_header(bytes);
  if (!header) return "shorter than its header";
  for (int32_t i = 0; i < PALETTE_BYTES; ++i) {
    if (header->colours[i] > MAX_COLOUR_COMPONENT) return "colour component above 63 at byte " + std::to_string(i);
  }
  // The count is signed here: the table of shade rows holds at most 32767.
  rows = static_cast<int16_t>(header->shade_rows);
  // A stored count of 40000 reads as -25536 and is refused here.
  if (rows < 1) return "shade row count " + std::to_string(rows) + " is below 1";
  // Bytes after the translucency table are tolerated; only a shorter file fails.
  size_t need = PALETTE_FILE_HEADER_BYTES + static_cast<size_t>(rows) * SHADE_ROW_BYTES + TRANSLUCENCY_BYTES;
  if (bytes.size() < need) {
    return "holds " + std::to_string(bytes.size()) + " bytes, needs " + std::to_string(need);
  }
  return {};
}

// False only when the file cannot be opened. After a short read the vector shrinks to the bytes
// received, so the caller's size check catches it.
bool read_whole_group_file(const char* name, std::vector<uint8_t>& bytes) {
  int32_t handle = group_open_file(name, 0);
  if (handle < 0) return false;
  int32_t length = group_file_length(handle);
  bytes.resize(static_cast<size_t>(std::max(length, 0)));
  int32_t got = length > 0 ? group_read(handle, bytes.data(), length) : 0;
  group_close_file(handle);
  bytes.resize(static_cast<size_t>(std::max(got, 0)));
  return true;
}

// Weighted squared distance with the early exits of the search: the sum
// stops growing once it can no longer beat `best`.
int32_t partial_distance(int32_t colour, int32_t r, int32_t g, int32_t b, int32_t best) {
  const uint8_t* p = &base_palette[3 * colour];
  // Both components are within 0..63, so the difference plus 64 stays within 1..127. A result of
  // `best` or more only means that the colour lost; it may not be the full distance.
  int32_t d = colour_weight_green[clamp_component(p[1]) - g + 64];
  if (d >= best) return d;
  d += colour_weight_red[clamp_component(p[0]) - r + 64];
  if (d >= best) return d;
  return d + colour_weight_blue[clamp_component(p[2]) - b + 64];
}

int32_t search_neighbour_cells(int32_t r, int32_t g, int32_t b) {
  static constexpr int32_t EDGE_MARGIN[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  // Starts from the least distance a colour outside the neighbouring cells can have. With r & 7 =
  // 5 the next unsearched cell above begins 16 - 5 = 11 away, which is entry 72 + 3 = 64 + 11. The
  // smallest of the three components counts, and the added 1 lets a colour at exactly that
  // distance qualify under the strict comparison.
  int32_t best_distance = std::min({colour_weight_red[72 + EDGE_MARGIN[r & 7]],
                                    colour_weight_green[72 + EDGE_MARGIN[g & 7]],
                                    colour_weight_blue[72 + EDGE_MARGIN[b & 7]]}) +
                          1;
  int32_t best = NO_COLOUR;
  int32_t own = colour_cell_of(r, g, b);
  for (int32_t k = 26; k >= 0; --k) {
    int32_t cell = own + colour_cell_offsets[k];
    if (!(colour_cell_used[cell >> 3] & (1 << (cell & 7)))) continue;
    for (int32_t i = colour_cell_head[cell]; i >= 0; i = colour_cell_next[i]) {
      int32_t d = partial_distance(i, r, g, b, best_distance);
      // The strict comparison keeps the first colour found on a tie, so the order in which cells
      // are visited matters.
      if (d < best_distance) {
        best_distance = d;
        best = i;
      }
    }
  }
  return best;
}

int32_t search_all_colours(int32_t r, int32_t g, int32_t b) {
  int32_t best_distance = INT32_MAX;
  int32_t best = 0;
  for (int32_t i = 255; i >= 0; --i) {
    int32_t d = partial_distance(i, r, g, b, best_distance);
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

// Blends each remapped colour towards the fog and looks up the nearest palette colour, without
// using shade set 0. Row 0 has no fog and the last row stops just short of full fog.
void build_fogged_rows(uint8_t* set, const uint8_t* map, int32_t fr, int32_t fg, int32_t fb) {
  int32_t n = shade_table_count;
  for (int32_t row = 0; row < n; ++row) {
    // The fog share in 16.16: row 16 of 32 gives 32768, so a component of 20 with fog 60 becomes
    // 20 + 20 = 40.
    int32_t f = (row << 16) / n;
    for (int32_t c = 0; c < 256; ++c) {
      const uint8_t* p = &base_palette[3 * map[c]];
      int32_t r = p[0] + ((f * (fr - p[0])) >> 16);
      int32_t g = p[1] + ((f * (fg - p[1])) >> 16);
      int32_t b = p[2] + ((f * (fb - p[2])) >> 16);
      set[row * SHADE_ROW_BYTES + c] = static_cast<uint8_t>(nearest_palette_colour(r, g, b));
    }
  }
}

void build_unfogged_rows(uint8_t* set, const uint8_t* map) {
  size_t bytes = static_cast<size_t>(shade_table_count) * SHADE_ROW_BYTES;
  // Remap 0 may be rebuilt from itself: read from a copy.
  std::vector<uint8_t> source(shade_tables[0], shade_tables[0] + bytes);
  for (int32_t row = 0; row < shade_table_count; ++row) {
    // The remap picks the column while the row stays the same, so the set darkens just as set 0
    // does.
    for (int32_t c = 0; c < 256; ++c) set[row * SHADE_ROW_BYTES + c] = source[row * SHADE_ROW_BYTES + map[c]];
  }
}

// The 16 grey levels of the grey stereo display; a set with fewer than 32
// rows gets the rows it has.
void build_grey_stereo_rows(uint8_t* set) {
  int32_t rows = std::min<int32_t>(GREY_STEREO_ROWS, shade_table_count);
  for (int32_t c = 0; c < 256; ++c) {
    const uint8_t* p = &base_palette[3 * c];
    // The weights add up to 10, so white (63, 63, 63) gives 630: row 0 reaches 19 and is cut to
    // 15, row 8 gives 24 * 630 >> 10 = 14.
    int32_t d = 3 * p[0] + 5 * p[1] + 2 * p[2];
    for (int32_t row = 0; row < rows; ++row) {
      set[row * SHADE_ROW_BYTES + c] = static_cast<uint8_t>(std::min(15, ((32 - row) * d) >> 10));
    }
  }
}

// Swaps the stored blue-green-red order back to red-green-blue. The caller must keep start and
// count inside the 256 entries.
void upload_display_entries(int32_t start, int32_t count) {
  uint8_t rgb[256 * 3];
  for (int32_t i = 0; i < count; ++i) {
    rgb[3 * i] = display_palette[start + i][2];
    rgb[3 * i + 1] = display_palette[start + i][1];
    rgb[3 * i + 2] = display_palette[start + i][0];
  }
  load_vga_palette_and_present(start, count, rgb);
}

// The pixel loops draw through shade set 0, row 0, and the translucency
// table until the drawing code says otherwise.
void point_loops_at_palette() {
  // The loops hold plain pointers, so this must run again whenever the tables are replaced or
  // freed.
  set_span_shade_base(shade_tables[0]);
  span_parameters.shade_row = shade_tables[0];
  set_loop_translucency_table(translucency_table);
}

// Entries start..start+count-1 that lie inside the 256, as a count.
int32_t entries_inside(int32_t start, int32_t count) {
  // Start 250 with count 10 gives 6; a start outside the table gives 0 and the callers then do
  // nothing.
  if (start < 0 || start > 255 || count < 1) return 0;
  return std::min(count, 256 - start);
}

}  // namespace

// The file is read and checked in full before anything is freed, so a missing or bad file leaves
// the present tables alone. Once loaded, further calls return 0 without reading.
int32_t load_palette_file() {
  if (palette_loaded) return 0;
  std::vector<uint8_t> bytes;
  if (!read_whole_group_file("palette.dat", bytes)) {
    std::printf("Cannot open palette.dat\n");
    return -1;
  }
  int32_t rows = 0;
  std::string fault = check_palette_bytes(bytes, rows);
  if (!fault.empty()) {
    std::printf("Bad palette file palette.dat: %s\n", fault.c_str());
    return -1;
  }
  free_shade_set(0);
  free_table(&translucency_table, translucency_from_cache);
  std::memcpy(base_palette, bytes.data(), PALETTE_BYTES);
  // Must precede allocate_shade_set, which takes its size from this count.
  shade_table_count = static_cast<int16_t>(rows);
  allocate_shade_set(0);
  allocate_table(&translucency_table, TRANSLUCENCY_BYTES, &translucency_lock, &translucency_from_cache);
  size_t shade_bytes = static_cast<size_t>(rows) * SHADE_ROW_BYTES;
  std::memcpy(shade_tables[0], bytes.data() + PALETTE_FILE_HEADER_BYTES, shade_bytes);
  std::memcpy(translucency_table, bytes.data() + PALETTE_FILE_HEADER_BYTES + shade_bytes, TRANSLUCENCY_BYTES);
  point_loops_at_palette();
  // Needs the new base_palette, whose colours it sorts into cells.
  build_colour_grid(COLOUR_WEIGHT_RED, COLOUR_WEIGHT_GREEN, COLOUR_WEIGHT_BLUE);
  palette_loaded = 1;
  return 0;
}

void build_colour_grid(int32_t weight_red, int32_t weight_green, int32_t weight_blue) {
  for (int32_t d = 0; d <= 64; ++d) {
    colour_weight_red[64 + d] = colour_weight_red[64 - d] = weight_red * d * d;
    colour_weight_green[64 + d] = colour_weight_green[64 - d] = weight_green * d * d;
    colour_weight_blue[64 + d] = colour_weight_blue[64 - d] = weight_blue * d * d;
  }
  std::memset(colour_cell_used, 0, sizeof colour_cell_used);
  std::memset(colour_cell_head, 0, sizeof colour_cell_head);
  // Each colour goes to the head of its cell's chain, so walking down from 255 leaves the chains
  // ascending: 200 is entered with no successor, then 9 in the same cell points to 200.
  for (int32_t i = 255; i >= 0; --i) {
    const uint8_t* p = &base_palette[3 * i];
    int32_t cell = colour_cell_of(clamp_component(p[0]), clamp_component(p[1]), clamp_component(p[2]));
    bool used = colour_cell_used[cell >> 3] & (1 << (cell & 7));
    colour_cell_next[i] = static_cast<int16_t>(used ? colour_cell_head[cell] : NO_COLOUR);
    colour_cell_head[cell] = static_cast<uint8_t>(i);
    colour_cell_used[cell >> 3] |= static_cast<uint8_t>(1 << (cell & 7));
  }
}

// Clamps first, since the weight tables and the grid cover only components 0..63.
int32_t nearest_palette_colour(int32_t r, int32_t g, int32_t b) {
  r = clamp_component(r);
  g = clamp_component(g);
  b = clamp_component(b);
  int32_t found = search_neighbour_cells(r, g, b);
  // Nothing close enough nearby: the full scan, where the highest index wins ties.
  return found != NO_COLOUR ? found : search_all_colours(r, g, b);
}

void build_palette_remap(int32_t remap_number, const uint8_t* colour_map, int32_t fog_red, int32_t fog_green,
                         int32_t fog_blue, int32_t build) {
  // Set 0 is the source for unfogged remaps, so nothing is built before a load.
  if (!palette_loaded || remap_number < 0 || remap_number > 255) return;
  if (!shade_tables[remap_number]) allocate_shade_set(remap_number);
  // As 63 has all six low bits set, the combined value exceeds it exactly when some component
  // does; a negative one turns into a huge unsigned number and is refused too.
  uint32_t fog_bits = static_cast<uint32_t>(fog_red) | static_cast<uint32_t>(fog_green) |
                      static_cast<uint32_t>(fog_blue);
  if (!build || fog_bits > MAX_COLOUR_COMPONENT) return;
  uint8_t* set = shade_tables[remap_number];
  // Zero here means that all three components are 0, which stands for no fog.
  if (fog_bits == 0) {
    build_unfogged_rows(set, colour_map);
  } else {
    build_fogged_rows(set, colour_map, fog_red, fog_green, fog_blue);
  }
  // Comes last because it overwrites the first rows just built.
  if (video_option == 6 && video_mode_class == VIDEO_MODE_READY) build_grey_stereo_rows(set);
}

void apply_brightness(int32_t level, const uint8_t* palette) {
  // The level is cut to a byte before the limit applies: -1 becomes 255 and then 15, while 256
  // becomes 0.
  uint8_t applied = static_cast<uint8_t>(level);
  if (applied > 15) applied = 15;
  brightness_level = applied;
  const uint8_t* t = brightness_table[applied];
  // Table values come from "tables.dat": the display gets 6-bit components only.
  auto out = [t](int32_t component) {
    return static_cast<uint8_t>(std::min<int32_t>(t[clamp_component(component)], MAX_COLOUR_COMPONENT));
  };
  for (int32_t c = 0; c < 256; ++c) {
    uint8_t* e = display_palette[c];
    if (video_option == 6) {
      // High nibble: blue intensity, low nibble: red intensity.
      e[0] = out(4 * (c >> 4));
      e[1] = 0;
      // Four times a nibble spans 0..60, within the component range: colour 0x5A shows blue 20 and
      // red 40 before brightness.
      e[2] = out(4 * (c & 15));
    } else {
      e[0] = out(palette[3 * c + 2]);
      e[1] = out(palette[3 * c + 1]);
      e[2] = out(palette[3 * c]);
    }
    e[3] = 0;
  }
  upload_display_entries(0, 256);
}

// The value counts rows in 1/256: 2560 with offset 3 gives row 13. The lower limit is applied
// last, so a shade_table_count of 0 still gives row 0.
int32_t shade_row_for(int32_t value, int32_t offset) {
  int32_t row = offset + (value >> 8);
  if (row > shade_table_count - 1) row = shade_table_count - 1;
  return row < 0 ? 0 : row;
}

void read_display_palette(int32_t start, int32_t count, uint8_t* out) {
  int32_t n = entries_inside(start, count);
  if (n > 0) std::memcpy(out, display_palette[start], static_cast<size_t>(n) * 4);
}

// Takes entries in display_palette's own layout, limits the three colours to 63 and stores 0 as
// the fourth byte whatever was passed.
void write_display_palette(int32_t start, int32_t count, const uint8_t* entries) {
  int32_t n = entries_inside(start, count);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = 0; k < 3; ++k) {
      display_palette[start + i][k] = static_cast<uint8_t>(std::min<int32_t>(entries[4 * i + k], MAX_COLOUR_COMPONENT));
    }
    display_palette[start + i][3] = 0;
  }
  if (n > 0) upload_display_entries(start, n);
}

void release_palette_tables() {
  free_table(&translucency_table, translucency_from_cache);
  for (int32_t i = 0; i < 256; ++i) free_shade_set(i);
  // Runs after the frees, so the pixel loops receive null instead of pointers to freed tables.
  point_loops_at_palette();
  // Remap builds need set 0, which is gone now.
  palette_loaded = 0;
}

}  // namespace tolmar
