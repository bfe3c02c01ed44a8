#pragma once
// A view of a map as the game draws it, without a window: the engine started
// on a data folder or group archive, a frame of a given size, a map and an
// eye. Shared by the view tool, its tests and the renderer's benchmark.
#include <cstdint>
#include <optional>
#include <string>

namespace viewscene {

struct Eye {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t angle = 0;
  int32_t horizon = 100;
  int16_t sector = 0;
};

// A group archive, or a data folder: its loose files first, then its
// TOLMAR.GRP when it has one. Changes the current folder to a data folder.
bool open_data(const std::string& path);
// The engine (re)started with its tables, palette and art, and a frame of
// the size; false with a message on standard error.
bool start_engine_with_frame(int32_t width, int32_t height);
// Sets the parallax sky as a level does: kind 0 and 2^tiles_log2 tiles
// following each other around the turn (or, one_piece, all the first tile),
// at the height y_scale (65536: its middle row on the horizon).
void set_level_sky(int32_t tiles_log2, bool one_piece = false, int32_t y_scale = 65536);
// Loads the map (first from the archives, then as a loose file); its start
// is the eye, or none with a message.
std::optional<Eye> load_map_start(const std::string& name);
// The view as the game draws it: the opaque pass, then the masked pass with
// the sprites and the see-through walls.
void render(const Eye& eye);
// The opaque pass alone: walls, ceilings, floors and skies.
void render_opaque(const Eye& eye);
// The reflection the game draws for a mirror wall seen from the eye: the
// reflected view through the wall's far sector, flipped; false when the wall
// is no portal or has no length.
bool render_mirror(const Eye& eye, int16_t wall);
// The view rendered into a tile of w x h (so h columns by w rows) and copied
// back upright into the frame's top-left corner, the rest black; false when
// the tile cannot take the view.
bool render_into_tile(const Eye& eye, int32_t w, int32_t h);
// The textured overhead map around the eye with every sector shown, and the
// solid walls drawn over it as lines.
void render_overhead_map(const Eye& eye, int32_t zoom);
// FNV-1a of the frame's pixels, row by row.
uint64_t frame_hash();

}  // namespace viewscene
