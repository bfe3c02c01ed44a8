#pragma once
// Movement with clipping: a point with a square collision box slides along
// the walls and blocking sprites of the world, climbs small steps and ends
// in the right sector. The clip lists here are global scratch, shared with
// the probes; every call refills them. Main thread only, integer-exact.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_CLIP_LINES = 512;
inline constexpr int32_t MAX_CLIP_SECTORS = 512;
inline constexpr int32_t CLIP_TRACE_PASSES = 3;

// Hit words: what a collision query met, as a kind in the top two bits of
// 16 and an index below them.
inline constexpr int32_t HIT_SECTOR = 0x4000;
inline constexpr int32_t HIT_WALL = 0x8000;
inline constexpr int32_t HIT_SPRITE = 0xC000;

// Clip masks: the low half is tested against wall cstat, the high half
// against sprite cstat.
inline constexpr uint32_t CLIP_MASK_MOVEMENT = 0x00010001;
inline constexpr uint32_t CLIP_MASK_SHOTS = 0x01000040;
inline constexpr uint16_t clip_wall_mask(uint32_t cliptype) { return static_cast<uint16_t>(cliptype); }
inline constexpr uint16_t clip_sprite_mask(uint32_t cliptype) { return static_cast<uint16_t>(cliptype >> 16); }

// Whether both ends of a segment lie beyond one side of a box, the cheap
// test that rejects walls before any multiplication.
inline constexpr bool segment_outside_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xmin,
                                          int32_t ymin, int32_t xmax, int32_t ymax) {
  return (x1 < xmin && x2 < xmin) || (x1 > xmax && x2 > xmax) || (y1 < ymin && y2 < ymin) ||
         (y1 > ymax && y2 > ymax);
}

// A line that stops a point crossing it from its front, the side where
// (x2 - x1) * (py - y1) > (px - x1) * (y2 - y1).
struct ClipLine {
  int32_t x1, y1, x2, y2;
};

extern ClipLine clip_lines[MAX_CLIP_LINES];
extern int16_t clip_line_owner[MAX_CLIP_LINES];  // hit word of each line's obstacle
extern int16_t clip_line_count;
// Sectors reached from the start sector through portals; the first entry is the start.
extern int16_t clip_sectors[MAX_CLIP_SECTORS];
extern int16_t clip_sector_count;
// The clip line hit by each sliding pass (entries 1..CLIP_TRACE_PASSES).
extern int16_t trace_hit_lines[CLIP_TRACE_PASSES + 1];

enum class HitKind : int32_t { none = 0, sector = 1, wall = 2, sprite = 3 };
struct HitTarget {
  HitKind kind;
  int16_t index;  // -1 with HitKind::none
};
// Reads a hit word in any of its forms: the sign-extended result of
// move_with_clipping, the positive words of the probes, 0 or -1 for none.
HitTarget decode_hit_word(int32_t hit);

// Whether a sector number names a sector of the loaded world. The queries
// treat any other number as they treat a negative one.
bool sector_in_world(int32_t sector);

// Starts the sector work list with one sector; appends a sector unless it is
// listed (searching from the end). A full list takes no more.
void start_clip_sectors(int16_t sector);
void add_clip_sector(int16_t sector);

// Moves (x, y) by (xvect >> 14, yvect >> 14) with clipping and updates the
// sector; z is only read. The hit word of the first obstacle, as a signed
// 16-bit value widened (a wall w gives w - 32768, a sprite s gives s - 16384),
// or 0.
int32_t move_with_clipping(int32_t* x, int32_t* y, const int32_t* z, int16_t* sector, int32_t xvect,
                           int32_t yvect, int32_t walldist, int32_t ceildist, int32_t flordist,
                           uint32_t cliptype);

// Nudges a point out of the walls it overlaps; 0 when clear, -1 when still
// stuck after 32 pushes or when the sector is negative.
int32_t push_out_of_walls(int32_t* x, int32_t* y, int32_t z, int16_t* sector, int32_t walldist,
                          int32_t ceildist, int32_t flordist, uint32_t cliptype);

// The nearest clip line crossed on the way from (x, y) to the goal, with the
// goal moved onto it; -1 with the goal left when none is crossed.
int32_t trace_to_clip_lines(int32_t x, int32_t y, int32_t* goal_x, int32_t* goal_y);

// Steps (x, y) until it is strictly in front of the clip line.
void push_off_clip_line(int32_t* x, int32_t* y, int32_t line);

}  // namespace tolmar
