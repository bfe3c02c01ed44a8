/*
 * Keeps the size, animation and file position of every tile and brings pixels into memory on
 * demand. load_art_files walks the numbered art files, copies their headers into the tables and
 * sizes one cache block from the totals; cache_tile_pixels later reads a single tile through that
 * cache. A null tile_pixels entry means the pixels must be loaded before use, and the copy and
 * transpose routines do so themselves. One art file is held open between reads, and its number,
 * handle and position must change together. Tiles made by make_fixed_tile live in the same cache
 * but have no file behind them.
 */
#include "tiles.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "art_format.h"
#include "engine_seams.h"
#include "runtime/cache.h"
#include "runtime/grp.h"

namespace tolmar {

int16_t tile_width[MAX_TILES];
int16_t tile_height[MAX_TILES];
int32_t tile_anim[MAX_TILES];
uint8_t* tile_pixels[MAX_TILES];
uint8_t tile_lock[MAX_TILES];
uint8_t tile_file_number[MAX_TILES];
int32_t tile_file_offset[MAX_TILES];
uint8_t tile_size_log2[MAX_TILES];
uint8_t tiles_drawn_bits[MAX_TILES / 8];

char art_file_name[ART_FILE_NAME_SIZE];
int32_t art_file_count;
int32_t art_file_handle = -1;
int32_t open_art_file_number = -1;
int32_t art_file_position;
uint8_t* art_cache_memory;
int32_t art_cache_size;
int32_t art_tiles_total;
uint8_t tile_load_trace;

int32_t view_clock;

namespace {

constexpr int32_t ART_DIGITS_AT = 5;
// Tile file numbers are bytes, and a name holds three digits.
constexpr int32_t MAX_ART_FILES = 256;
// The cache request starts at 1 MiB or more and shrinks by 64 KiB per failed attempt.
constexpr int64_t MIN_CACHE_BYTES = 1048576;
constexpr int64_t CACHE_STEP_BYTES = 65536;
// No tile's pixels come from a file (made by make_fixed_tile).
constexpr int32_t NO_FILE_OFFSET = -1;

// Overwrites three characters of the shared name in place: number 12 puts 0, 1, 2 at positions 5
// to 7. art_file_name must already hold a template long enough for this, which load_art_files
// checks.
void put_art_file_digits(int32_t number) {
  art_file_name[ART_DIGITS_AT] = static_cast<char>('0' + number / 100 % 10);
  art_file_name[ART_DIGITS_AT + 1] = static_cast<char>('0' + number / 10 % 10);
  art_file_name[ART_DIGITS_AT + 2] = static_cast<char>('0' + number % 10);
}

// One art file's header, read and checked whole before any table changes.
struct ArtHeader {
  int32_t first = 0;
  int32_t last = 0;
  int32_t tile_count = 0;
  std::vector<int16_t> widths, heights;
  std::vector<int32_t> anims;
};

// A short read counts as failure, just like an error result.
bool read_exact(int32_t handle, uint8_t* buffer, int32_t count) {
  return group_read(handle, buffer, count) == count;
}

// Empty text when the header is sound, else why it is not.
std::string read_art_header(int32_t handle, ArtHeader& h) {
  std::array<uint8_t, ART_HEADER_BYTES> head;
  if (!read_exact(handle, head.data(), ART_HEADER_BYTES)) return "truncated header";
  ArtFileHeader file = read_art_file_header(head);
  if (file.version != 1) return "version " + std::to_string(file.version) + " is not 1";
  h.tile_count = file.tile_count;
  h.first = file.first;
  h.last = file.last;
  // Must come before n is computed: it bounds n to 1..MAX_TILES, so the table size below cannot be
  // negative or huge.
  if (h.first < 0 || h.last >= MAX_TILES || h.last < h.first) {
    return "tile range " + std::to_string(h.first) + ".." + std::to_string(h.last) + " outside 0..6143";
  }
  int32_t n = h.last - h.first + 1;
  std::vector<uint8_t> table(static_cast<size_t>(n) * ART_ENTRY_BYTES);
  if (!read_exact(handle, table.data(), n * ART_ENTRY_BYTES)) return "truncated tile tables";
  int64_t pixel_bytes = 0;
  for (int32_t i = 0; i < n; ++i) {
    ArtTileEntry entry = read_art_tile_entry(table, n, i);
    // Sizes are signed in the tables: the top bit set is a fault.
    int16_t w = static_cast<int16_t>(entry.width);
    int16_t ht = static_cast<int16_t>(entry.height);
    if (w < 0 || ht < 0) return "negative size of tile " + std::to_string(h.first + i);
    h.widths.push_back(w);
    h.heights.push_back(ht);
    h.anims.push_back(entry.anim);
    // One product fits in 32 bits (at most 32767 * 32767), but the sum over a file may not.
    pixel_bytes += int64_t{w} * ht;
  }
  int64_t end = ART_HEADER_BYTES + int64_t{ART_ENTRY_BYTES} * n + pixel_bytes;
  int32_t length = group_file_length(handle);
  // The file length is a 32-bit value, so passing this test also proves that every pixel offset in
  // the file fits in 32 bits; apply_art_header relies on that.
  if (length < 0 || end > length) {
    return "pixels end at byte " + std::to_string(end) + ", past the end of the file (" + std::to_string(length) + ")";
  }
  return {};
}

// Puts one checked file's tiles into the tables; returns the pixel bytes the
// cache needs for them, each rounded to 16 as the cache rounds.
int64_t apply_art_header(const ArtHeader& h, int32_t file_number) {
  int32_t n = h.last - h.first + 1;
  int32_t offset = ART_HEADER_BYTES + ART_ENTRY_BYTES * n;
  int64_t cache_bytes = 0;
  // Each file overwrites this, so the count in the last file loaded stands.
  art_tiles_total = h.tile_count;
  for (int32_t i = 0; i < n; ++i) {
    int32_t t = h.first + i;
    int32_t size = int32_t{h.widths[i]} * h.heights[i];
    tile_width[t] = h.widths[i];
    tile_height[t] = h.heights[i];
    tile_anim[t] = h.anims[i];
    tile_file_number[t] = static_cast<uint8_t>(file_number);
    // Pixels lie back to back in tile order after the header and tables, so each offset is the
    // previous one plus the previous size. An empty tile adds nothing.
    tile_file_offset[t] = offset;
    offset += size;
    // A 10 x 10 tile has 100 bytes and counts as 112.
    cache_bytes += (int64_t{size} + 15) & ~int64_t{15};
  }
  return cache_bytes;
}

// A missing file is the normal end of the numbered series; a refused one exists but failed its
// checks.
enum class ArtFileResult { missing, loaded, refused };

// Uses a handle of its own and closes it before judging the header, so the file kept open for
// pixel reads is not involved. The tables, the byte total and the file count change only for a
// file that passed.
ArtFileResult load_one_art_file(int32_t number, int64_t& cache_bytes) {
  put_art_file_digits(number);
  int32_t handle = group_open_file(art_file_name, 0);
  if (handle < 0) return ArtFileResult::missing;
  ArtHeader header;
  std::string fault = read_art_header(handle, header);
  group_close_file(handle);
  if (!fault.empty()) {
    std::printf("Bad art file %s: %s\n", art_file_name, fault.c_str());
    return ArtFileResult::refused;
  }
  cache_bytes += apply_art_header(header, number);
  art_file_count += 1;
  return ArtFileResult::loaded;
}

// Takes the largest block the system will give, from the wanted size downwards. The start is a
// multiple of 16 and so is the step, so each size tried is one too. With the minimum of 1048576
// bytes there are 16 attempts, the last for 65536. On failure art_cache_memory is left null by the
// last malloc.
bool allocate_art_cache(int64_t wanted) {
  int64_t size = std::min<int64_t>(std::max(wanted, MIN_CACHE_BYTES), INT32_MAX & ~int64_t{15});
  for (; size >= CACHE_STEP_BYTES; size -= CACHE_STEP_BYTES) {
    art_cache_memory = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (art_cache_memory) {
      art_cache_size = static_cast<int32_t>(size);
      cache_init(art_cache_memory, art_cache_size);
      return true;
    }
  }
  art_cache_size = 0;
  return false;
}

// Resetting the number to -1 matters as much as closing: no tile has that file number, so the next
// read must open its file again.
void close_open_art_file() {
  if (art_file_handle >= 0) group_close_file(art_file_handle);
  art_file_handle = -1;
  open_art_file_number = -1;
  art_file_position = 0;
}

// Makes sure the tile's file is the open one, tracking the read position.
void open_art_file_of(int32_t tile) {
  if (open_art_file_number == tile_file_number[tile]) return;
  if (art_file_handle >= 0) group_close_file(art_file_handle);
  // Recorded even if the open below fails; the failed read in cache_tile_pixels then resets it, so
  // a later load tries the file again.
  open_art_file_number = tile_file_number[tile];
  art_file_position = 0;
  put_art_file_digits(open_art_file_number);
  art_file_handle = group_open_file(art_file_name, 0);
  sample_and_send_input_seam();
}

bool tile_is_valid(int32_t tile) { return tile >= 0 && tile < MAX_TILES; }

// Zero for a tile that no file supplied, since load_art_files clears the sizes. The product of two
// 16-bit sizes fits in 32 bits.
int32_t tile_bytes(int32_t tile) { return int32_t{tile_width[tile]} * tile_height[tile]; }

void ensure_tile_loaded(int32_t tile) {
  if (!tile_pixels[tile]) cache_tile_pixels(tile);
}

}  // namespace

// Searches down from 15, so 64 and 100 both give 6, while 0 to 3 give 1.
int32_t tile_size_class(int32_t v) {
  int32_t k = 15;
  while (k > 1 && v < (1 << k)) --k;
  return k;
}

int32_t load_art_files(const char* name_template) {
  // Runs first because the old pixel pointers and cache block must be gone before new ones are set
  // up. A bad template therefore also leaves no tiles cached.
  release_art_files();
  size_t length = std::strlen(name_template);
  // The name must reach past its three digits and leave room for the terminator, which the copy
  // below includes.
  if (length < ART_DIGITS_AT + 3 || length >= ART_FILE_NAME_SIZE) {
    std::printf("Bad art file name template %s\n", name_template);
    return -1;
  }
  std::memcpy(art_file_name, name_template, length + 1);
  // Tiles that no file covers keep zero size, which cache_tile_pixels and copy_tile_rectangle take
  // as nothing to load or copy.
  std::fill(std::begin(tile_width), std::end(tile_width), 0);
  std::fill(std::begin(tile_height), std::end(tile_height), 0);
  std::fill(std::begin(tile_anim), std::end(tile_anim), 0);
  art_file_count = 0;
  int64_t cache_bytes = 0;
  int32_t result = 0;
  for (int32_t k = 0; k < MAX_ART_FILES; ++k) {
    ArtFileResult r = load_one_art_file(k, cache_bytes);
    // The numbering may not have gaps: with files 0, 1 and 3 present, only 0 and 1 load. Finding
    // no file at all is not an error here and returns 0.
    if (r == ArtFileResult::missing) break;
    // A refused file ends the loading, but the files before it stay usable:
    // the cache and size classes are still set up below.
    if (r == ArtFileResult::refused) {
      result = -1;
      break;
    }
  }
  std::memset(tiles_drawn_bits, 0, sizeof tiles_drawn_bits);
  if (!allocate_art_cache(cache_bytes)) result = -1;
  for (int32_t t = 0; t < MAX_TILES; ++t) {
    // A 64 x 128 tile gets 6 | 7 << 4, which is 0x76; an empty one gets 0x11.
    tile_size_log2[t] = static_cast<uint8_t>(tile_size_class(tile_width[t]) | tile_size_class(tile_height[t]) << 4);
  }
  close_open_art_file();
  return result;
}

// Can be called repeatedly: each step accepts an already released state. Pixel pointers aim into
// the cache block, so they are cleared before it is freed, which makes later users load again.
void release_art_files() {
  close_open_art_file();
  std::fill(std::begin(tile_pixels), std::end(tile_pixels), nullptr);
  cache_init(nullptr, 0);  // the block goes back to the system below
  std::free(art_cache_memory);
  art_cache_memory = nullptr;
  art_cache_size = 0;
}

// Reads a tile's pixels into its cache block, allocating one if there is none; a tile already in
// memory is read again in place. Empty tiles and those without a file are left alone, so callers
// must still check tile_pixels for null.
void cache_tile_pixels(int32_t tile) {
  if (!tile_is_valid(tile) || tile_bytes(tile) < 1) return;
  if (tile_file_offset[tile] == NO_FILE_OFFSET) return;
  open_art_file_of(tile);
  if (tile_load_trace) std::printf("Tile:%d\n", tile);
  int32_t size = tile_bytes(tile);
  if (!tile_pixels[tile]) {
    tile_lock[tile] = TILE_LOCK_ON_DEMAND;
    cache_allocate(&tile_pixels[tile], static_cast<uint32_t>(size), &tile_lock[tile]);
  }
  if (tile_file_offset[tile] != art_file_position) {
    // The seek is relative to the tracked position: from 3000 to a tile at 5000 it moves 2000.
    // Tiles read in file order need none.
    group_seek(art_file_handle, tile_file_offset[tile] - art_file_position, 1);
    sample_and_send_input_seam();
  }
  int32_t got = art_file_handle >= 0 ? group_read(art_file_handle, tile_pixels[tile], size) : -1;
  sample_and_send_input_seam();
  art_file_position = tile_file_offset[tile] + size;
  // A failed read gives -1 and clears the whole tile; 30 bytes out of 100 clear bytes 30 to 99.
  if (got != size) {
    // The file went away or shrank since start-up: draw the tile black
    // rather than from stale memory, and reopen the file next time.
    std::memset(tile_pixels[tile] + std::max(got, 0), 0, static_cast<size_t>(size - std::max(got, 0)));
    std::printf("Tile %d: cannot read its pixels from %s\n", tile, art_file_name);
    close_open_art_file();
  }
}

// Returns what to add to the tile number for the current frame. The clock shift sets the pace: a
// shift of 4 steps once per 16 clock units.
int32_t tile_animation_offset(int32_t tile) {
  if (!tile_is_valid(tile)) return 0;
  int32_t word = tile_anim[tile];
  int32_t n = anim_frame_count(word);
  int32_t c = view_clock >> anim_speed(word);
  // Also keeps the oscillating case from dividing by zero.
  if (n == 0) return 0;
  switch (anim_kind(word)) {
    case TileAnimKind::oscillating: {
      // With n = 3 the offsets run 0, 1, 2, 3, 2, 1 and repeat, so the end frames show once per
      // cycle.
      int32_t m = c % (2 * n);
      return m < n ? m : 2 * n - m;
    }
    case TileAnimKind::forward:
      // n is the highest offset, so n = 3 cycles through four tiles, 0 to 3.
      return c % (n + 1);
    case TileAnimKind::backward:
      return -(c % (n + 1));
    case TileAnimKind::none:
      break;
  }
  return 0;
}

// Creates a zero-filled tile in the cache and returns its pixels, or null for a bad number or
// size. The size limits keep both dimensions within the 16-bit tables and the product within 32
// bits.
uint8_t* make_fixed_tile(int32_t tile, int32_t width, int32_t height) {
  if (!tile_is_valid(tile) || width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX) return nullptr;
  // An older cached block of this tile would later be evicted through the
  // same pointer variable, so it goes first.
  if (tile_pixels[tile]) cache_remove_object(tile_pixels[tile]);
  tile_lock[tile] = TILE_LOCK_FIXED;
  cache_allocate(&tile_pixels[tile], static_cast<uint32_t>(width * height), &tile_lock[tile]);
  std::memset(tile_pixels[tile], 0, static_cast<size_t>(width) * height);
  tile_width[tile] = static_cast<int16_t>(width);
  tile_height[tile] = static_cast<int16_t>(height);
  tile_anim[tile] = 0;
  // Makes cache_tile_pixels skip the tile, so its drawn contents are not replaced by file data.
  tile_file_offset[tile] = NO_FILE_OFFSET;
  tile_size_log2[tile] = static_cast<uint8_t>(tile_size_class(width) | tile_size_class(height) << 4);
  return tile_pixels[tile];
}

// Copies a rectangle, wrapping around the source tile and clipping at the destination's edges.
// From a source 4 columns wide, starting at column 3, the columns read are 3, 0, 1 and so on, so a
// small tile can fill a larger one. The start must lie inside the source, since the wrap only
// tests for reaching the far edge.
void copy_tile_rectangle(int32_t src_tile, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
                         int32_t dst_tile, int32_t dst_x, int32_t dst_y) {
  if (!tile_is_valid(src_tile) || !tile_is_valid(dst_tile) || width < 1 || height < 1) return;
  int32_t sw = tile_width[src_tile], sh = tile_height[src_tile];
  int32_t dw = tile_width[dst_tile], dh = tile_height[dst_tile];
  if (sw < 1 || sh < 1 || dw < 1 || dh < 1) return;
  if (src_x < 0 || src_x >= sw || src_y < 0 || src_y >= sh) return;
  ensure_tile_loaded(src_tile);
  // Pinned while the destination loads, so that load cannot evict it.
  uint8_t src_lock = tile_lock[src_tile];
  tile_lock[src_tile] = TILE_LOCK_FIXED;
  ensure_tile_loaded(dst_tile);
  tile_lock[src_tile] = src_lock;
  const uint8_t* src = tile_pixels[src_tile];
  uint8_t* dst = tile_pixels[dst_tile];
  if (!src || !dst) return;
  int32_t sx = src_x;
  for (int32_t i = 0; i < width; ++i) {
    int32_t x = dst_x + i;
    int32_t sy = src_y;
    for (int32_t j = 0; j < height; ++j) {
      int32_t y = dst_y + j;
      uint8_t colour = src[sx * sh + sy];
      // Clipping is tested per pixel, so the source position still advances across clipped parts
      // and the pattern stays aligned.
      if (colour != TRANSPARENT_COLOUR && x >= 0 && x < dw && y >= 0 && y < dh) dst[x * dh + y] = colour;
      if (++sy == sh) sy = 0;
    }
    if (++sx == sw) sx = 0;
  }
}

// Swaps rows and columns in place, which needs equal sides because one stride serves both. Only
// the copy in memory changes; a file tile loaded again has its original orientation.
void transpose_square_tile(int32_t tile) {
  if (!tile_is_valid(tile)) return;
  int32_t n = tile_width[tile];
  if (n < 1 || n != tile_height[tile]) return;
  ensure_tile_loaded(tile);
  uint8_t* p = tile_pixels[tile];
  if (!p) return;
  for (int32_t x = 0; x < n; ++x) {
    // Starting y at x + 1 swaps each pair once; a full range would swap it back. For n = 64, pixel
    // (2, 5) at 133 trades with (5, 2) at 322.
    for (int32_t y = x + 1; y < n; ++y) std::swap(p[x * n + y], p[y * n + x]);
  }
}

}  // namespace tolmar
