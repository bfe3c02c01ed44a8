#pragma once
// Voxel models: the table of up to 512 models with five levels of detail
// each, kept in the cache, the loader of a model file, and the drawing that
// sprites with alignment 48 reach.
//
// A model file is a run of levels, each a signed 32-bit little-endian byte
// count and that many bytes, followed by a 768-byte palette that is not read.
// A level begins with six signed 32-bit values: its size in x, y and z and
// its pivot in x, y and z.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_VOXEL_MODELS = 512;
inline constexpr int32_t VOXEL_LEVELS = 5;
inline constexpr int32_t VOXEL_PALETTE_BYTES = 768;
inline constexpr int32_t VOXEL_LEVEL_HEADER_BYTES = 24;
// The cache never reclaims a voxel level.
inline constexpr uint8_t VOXEL_LEVEL_LOCK = 200;

extern uint8_t* voxel_levels[MAX_VOXEL_MODELS][VOXEL_LEVELS];
extern uint8_t voxel_level_lock[MAX_VOXEL_MODELS][VOXEL_LEVELS];

// No model loaded: every level none and every lock VOXEL_LEVEL_LOCK.
void reset_voxel_levels();
// Reads the model file (loose or from the archives) into the model's levels;
// the whole file is checked first, and a file that cannot be opened or is
// refused (with a message) changes nothing. Nothing in the game calls it.
void load_voxel_model(int32_t model, const char* file_name);
// Bytes of a loaded level (its count as the file gave it); 0 when absent.
int32_t voxel_level_bytes(int32_t model, int32_t level);
// The z pivot of the model's level 0; false when the model has none.
bool voxel_model_z_pivot(int32_t model, int32_t& pivot);
// The level of detail a model at distance d along the view is drawn with.
int32_t voxel_detail_level(int32_t distance, int32_t xrepeat, int32_t yrepeat);
// Draws the model within rows top_rows[x] .. bottom_rows[x] - 1 of each view
// column. Returns at once when the level of detail it needs is absent.
void draw_voxel_model(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t xrepeat, int32_t yrepeat,
                      int32_t model, int32_t shade, int32_t remap, const int32_t* top_rows,
                      const int32_t* bottom_rows);

}  // namespace tolmar
