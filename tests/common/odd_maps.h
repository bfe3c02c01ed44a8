#pragma once
// Maps as other editors write them, made from a well-formed map file: bytes
// after the last sprite, a portal link the other side does not return, a
// sector without walls (entered through a portal and holding a sprite),
// sectors whose runs of walls are out of order; and maps with an index out
// of range, which must still be refused. Byte edits only, so that the tests
// and the fuzz seeds build the same files without the engine.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace oddmaps {

using Bytes = std::vector<uint8_t>;

// The records of a map file as byte blocks, and what follows them.
struct MapParts {
  Bytes head;  // the version and the start: 20 bytes
  std::vector<std::array<uint8_t, 40>> sectors;
  std::vector<std::array<uint8_t, 32>> walls;
  std::vector<std::array<uint8_t, 44>> sprites;
  Bytes tail;
};

// Field offsets within the records.
inline constexpr size_t SECTOR_FIRST_WALL = 0, SECTOR_WALL_COUNT = 2, SECTOR_CEILING_FLAGS = 12,
                        SECTOR_FLOOR_FLAGS = 14, SECTOR_FLOOR_SLOPE = 26;
inline constexpr size_t WALL_NEXT_POINT = 8, WALL_OTHER_WALL = 10, WALL_OTHER_SECTOR = 12;
inline constexpr size_t SPRITE_SECTOR = 24;

inline int16_t get16(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }
inline void put16(uint8_t* at, int32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
}

template <size_t N>
void read_records(const Bytes& file, size_t& at, std::vector<std::array<uint8_t, N>>& out) {
  if (at + 2 > file.size()) return;
  int32_t count = get16(&file[at]);
  at += 2;
  for (int32_t i = 0; i < count && at + N <= file.size(); ++i, at += N) {
    std::array<uint8_t, N> r;
    for (size_t k = 0; k < N; ++k) r[k] = file[at + k];
    out.push_back(r);
  }
}

template <size_t N>
void write_records(Bytes& out, const std::vector<std::array<uint8_t, N>>& records) {
  out.resize(out.size() + 2);
  put16(&out[out.size() - 2], static_cast<int32_t>(records.size()));
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
}

// A well-formed map file in parts; an empty head when it is too short.
inline MapParts split(const Bytes& file) {
  MapParts m;
  if (file.size() < 22) return m;
  m.head.assign(file.begin(), file.begin() + 20);
  size_t at = 20;
  read_records(file, at, m.sectors);
  read_records(file, at, m.walls);
  read_records(file, at, m.sprites);
  m.tail.assign(file.begin() + static_cast<std::ptrdiff_t>(std::min(at, file.size())), file.end());
  return m;
}

inline Bytes join(const MapParts& m) {
  Bytes out = m.head;
  write_records(out, m.sectors);
  write_records(out, m.walls);
  write_records(out, m.sprites);
  out.insert(out.end(), m.tail.begin(), m.tail.end());
  return out;
}

// The first wall whose portal names a wall that names it back; -1 for none.
inline int32_t first_mutual_portal(const MapParts& m) {
  for (size_t w = 0; w < m.walls.size(); ++w) {
    int32_t other = get16(&m.walls[w][WALL_OTHER_WALL]);
    if (other >= 0 && static_cast<size_t>(other) < m.walls.size() &&
        get16(&m.walls[other][WALL_OTHER_WALL]) == static_cast<int32_t>(w)) {
      return static_cast<int32_t>(w);
    }
  }
  return -1;
}

// Editor data after the last sprite.
inline Bytes with_trailing_bytes(const Bytes& file) {
  Bytes out = file;
  const std::string extra = "editor notes: nothing the game reads\n";
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// The file with its records changed by `edit`, which answers whether the
// map held what it changes; the file as it was when it did not.
template <class Edit>
Bytes edited(const Bytes& file, Edit edit) {
  MapParts m = split(file);
  return edit(m) ? join(m) : file;
}

// The first portal stays open one way: the wall it names becomes solid.
inline Bytes with_one_sided_link(const Bytes& file) {
  return edited(file, [](MapParts& m) {
    int32_t w = first_mutual_portal(m);
    if (w < 0) return false;
    auto& back = m.walls[get16(&m.walls[w][WALL_OTHER_WALL])];
    put16(&back[WALL_OTHER_WALL], -1);
    put16(&back[WALL_OTHER_SECTOR], -1);
    return true;
  });
}

// A sector without walls after the others, its floor sloped and aligned to
// a first wall it does not have; the first portal leads into it and the
// last sprite stands in it.
inline Bytes with_empty_sector(const Bytes& file) {
  return edited(file, [](MapParts& m) {
    if (m.sectors.empty()) return false;
    const int32_t empty = static_cast<int32_t>(m.sectors.size());
    std::array<uint8_t, 40> sector = m.sectors.front();
    put16(&sector[SECTOR_FIRST_WALL], static_cast<int32_t>(m.walls.size()));
    put16(&sector[SECTOR_WALL_COUNT], 0);
    put16(&sector[SECTOR_FLOOR_FLAGS], get16(&sector[SECTOR_FLOOR_FLAGS]) | 0x42);
    put16(&sector[SECTOR_CEILING_FLAGS], get16(&sector[SECTOR_CEILING_FLAGS]) | 0x02);
    put16(&sector[SECTOR_FLOOR_SLOPE], 512);
    m.sectors.push_back(sector);
    int32_t w = first_mutual_portal(m);
    if (w >= 0) put16(&m.walls[w][WALL_OTHER_SECTOR], empty);
    if (!m.sprites.empty()) put16(&m.sprites.back()[SPRITE_SECTOR], empty);
    return true;
  });
}

// The first sector's walls moved to the end: its run comes after the others'.
inline Bytes with_runs_out_of_order(const Bytes& file) {
  return edited(file, [](MapParts& m) {
    if (m.sectors.empty() || m.walls.empty()) return false;
    const int32_t n = static_cast<int32_t>(m.walls.size());
    const int32_t shift = get16(&m.sectors[0][SECTOR_WALL_COUNT]);
    auto moved = [&](int32_t w) { return ((w - shift) % n + n) % n; };
    std::vector<std::array<uint8_t, 32>> walls(m.walls.size());
    for (int32_t w = 0; w < n; ++w) {
      auto r = m.walls[w];
      put16(&r[WALL_NEXT_POINT], moved(get16(&r[WALL_NEXT_POINT])));
      int32_t other = get16(&r[WALL_OTHER_WALL]);
      if (other >= 0) put16(&r[WALL_OTHER_WALL], moved(other));
      walls[moved(w)] = r;
    }
    m.walls = walls;
    for (auto& s : m.sectors) {
      if (get16(&s[SECTOR_WALL_COUNT]) > 0) put16(&s[SECTOR_FIRST_WALL], moved(get16(&s[SECTOR_FIRST_WALL])));
    }
    return true;
  });
}

// Index fields set one past what the map holds: each must be refused.
inline Bytes with_wall_past_the_walls(const Bytes& file) {
  return edited(file, [](MapParts& m) {
    if (m.walls.empty()) return false;
    put16(&m.walls.back()[WALL_NEXT_POINT], static_cast<int32_t>(m.walls.size()));
    return true;
  });
}

inline Bytes with_portal_past_the_sectors(const Bytes& file) {
  return edited(file, [](MapParts& m) {
    int32_t w = first_mutual_portal(m);
    if (w < 0) return false;
    put16(&m.walls[w][WALL_OTHER_SECTOR], static_cast<int32_t>(m.sectors.size()));
    return true;
  });
}

inline Bytes with_sprite_past_the_sectors(const Bytes& file) {
  return edited(file, [](MapParts& m) {
    if (m.sprites.empty()) return false;
    put16(&m.sprites.front()[SPRITE_SECTOR], static_cast<int32_t>(m.sectors.size()));
    return true;
  });
}

inline Bytes with_sector_past_the_walls(const Bytes& file) {
  return edited(file, [](MapParts& m) {
    if (m.sectors.empty()) return false;
    auto& last = m.sectors.back();
    put16(&last[SECTOR_WALL_COUNT], get16(&last[SECTOR_WALL_COUNT]) + 1);
    return true;
  });
}

}  // namespace oddmaps
