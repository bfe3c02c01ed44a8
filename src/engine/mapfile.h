#pragma once
// Map files: the player start and the sector, wall and sprite records of one
// level, little-endian in the records' own layout.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAP_VERSION = 7;

// The version last read by load_map, written first by save_map.
extern int32_t map_version;

// Reads and checks the map named (through the group layer) before the world
// changes: counts within the tables, every index naming a wall, sector or
// status list of the map (or none), each sector's loops closing within its
// own run. Bytes after the last sprite are ignored; empty sectors, runs in
// any order and portal links that do not name each other back are kept.
// A name whose last byte is 0xFF is looked up in the first archive only,
// and that byte is cleared in the caller's buffer. On success the world, the
// sprite lists and the automap bits describe the new level, the start is
// written out and the start sector corrected to the one that holds the start
// point (or -1); 0. A missing or malformed map gives -1 with the world and
// the outputs unchanged.
int32_t load_map(char* name, int32_t* x, int32_t* y, int32_t* z, int16_t* angle, int16_t* sector);

// Writes the world with the given start; sprites in status-list order, so a
// reload renumbers them. -1 when the file cannot be opened or fully written.
int32_t save_map(const char* name, const int32_t* x, const int32_t* y, const int32_t* z,
                 const int16_t* angle, const int16_t* sector);

}  // namespace tolmar
