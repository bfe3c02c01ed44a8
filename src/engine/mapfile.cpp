#include "mapfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "automap_bits.h"
#include "geometry.h"
#include "runtime/bytes.h"
#include "runtime/grp.h"
#include "runtime/rt.h"
#include "world.h"
#include "world_fields.h"

namespace tolmar {

int32_t map_version = MAP_VERSION;

namespace {

constexpr int32_t SECTOR_BYTES = 40;
constexpr int32_t WALL_BYTES = 32;
constexpr int32_t SPRITE_BYTES = 44;
constexpr int32_t LARGEST_MAP_BYTES =
    26 + SECTOR_BYTES * MAX_SECTORS + WALL_BYTES * MAX_WALLS + SPRITE_BYTES * MAX_SPRITES;

// Little-endian fields from a byte block; reading past the end gives zeros
// and marks the reader as overrun.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t remaining() const { return overrun_ ? 0 : bytes_.size() - pos_; }
  bool overrun() const { return overrun_; }
  template <class T>
  void field(T& v) {
    v = static_cast<T>(take(sizeof(T)));
  }
  template <class T>
  T next() {
    T v;
    field(v);
    return v;
  }

 private:
  uint32_t take(size_t n) {
    if (overrun_ || bytes_.size() - pos_ < n) {
      overrun_ = true;
      return 0;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += n;
    return v;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool overrun_ = false;
};

class ByteWriter {
 public:
  template <class T>
  void field(const T& v) {
    auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  std::vector<uint8_t> bytes;
};

template <class Record, void (*Fields)(ByteReader&, Record&)>
Record read_record(ByteReader& r) {
  Record record{};
  Fields(r, record);
  return record;
}

// A whole map as read, before it replaces the world.
struct MapImage {
  int32_t start_x = 0, start_y = 0, start_z = 0;
  int16_t start_angle = 0, start_sector = 0;
  std::vector<Sector> sectors;
  std::vector<Wall> walls;
  std::vector<SpriteRecord> sprites;
};

template <class... Args>
std::string text_of(const char* format, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Reads a count and that many records; "" or what is wrong.
template <class Record>
std::string read_block(ByteReader& r, std::vector<Record>& out, int32_t limit, size_t record_bytes,
                       Record (*read_record)(ByteReader&), const char* kind) {
  auto count = r.next<int16_t>();
  if (r.overrun()) return text_of("it ends before its %s count", kind);
  if (count < 0 || count > limit) return text_of("it holds %d %s (0..%d allowed)", count, kind, limit);
  if (r.remaining() < count * record_bytes) return text_of("it ends inside its %s", kind);
  out.reserve(count);
  for (int32_t i = 0; i < count; ++i) out.push_back(read_record(r));
  return "";
}

std::string parse_map(std::span<const uint8_t> bytes, MapImage& map) {
  ByteReader r(bytes);
  r.next<int32_t>();  // the version, checked by the caller
  r.field(map.start_x);
  r.field(map.start_y);
  r.field(map.start_z);
  r.field(map.start_angle);
  r.field(map.start_sector);
  std::string error = read_block(r, map.sectors, MAX_SECTORS, SECTOR_BYTES, read_record<Sector, sector_fields>, "sectors");
  if (error.empty()) error = read_block(r, map.walls, MAX_WALLS, WALL_BYTES, read_record<Wall, wall_fields>, "walls");
  if (error.empty()) {
    error = read_block(r, map.sprites, MAX_SPRITES, SPRITE_BYTES, read_record<SpriteRecord, sprite_fields>,
                       "sprites");
  }
  // Editors have left their own data after the last sprite; it is not ours to read.
  return error;
}

// Each sector's run of walls lies within the walls. Runs may come in any
// order, leave walls out or be empty: maps from other editors have all three.
std::string check_sector_runs(const MapImage& map) {
  const int32_t walls_total = static_cast<int32_t>(map.walls.size());
  for (size_t s = 0; s < map.sectors.size(); ++s) {
    const Sector& sec = map.sectors[s];
    if (sec.first_wall < 0 || sec.wall_count < 0 || sec.first_wall + sec.wall_count > walls_total) {
      return text_of("sector %d has walls %d+%d of its %d walls", static_cast<int32_t>(s), sec.first_wall,
                     sec.wall_count, walls_total);
    }
  }
  return "";
}

// Each loop is a run of walls whose last wall leads back to the run's first.
std::string check_loops(const MapImage& map, const Sector& sec) {
  int32_t end = sec.first_wall + sec.wall_count;
  int32_t loop_start = sec.first_wall;
  for (int32_t w = sec.first_wall; w < end; ++w) {
    int32_t next = map.walls[w].next_point;
    if (next == loop_start) {
      loop_start = w + 1;
    } else if (next != w + 1 || next == end) {
      return text_of("wall %d leads to wall %d, not along its loop", w, next);
    }
  }
  return "";
}

// Every index a wall holds names a wall or sector of the map, or none (-1).
// Portal links need not name each other: the walks that follow them are bounded.
std::string check_wall_indices(const MapImage& map, int32_t w) {
  const Wall& wall = map.walls[w];
  const int32_t walls_total = static_cast<int32_t>(map.walls.size());
  const int32_t sectors_total = static_cast<int32_t>(map.sectors.size());
  if (wall.next_point < 0 || wall.next_point >= walls_total) {
    return text_of("wall %d leads to wall %d of its %d walls", w, wall.next_point, walls_total);
  }
  if (wall.other_wall < -1 || wall.other_wall >= walls_total || wall.other_sector < -1 ||
      wall.other_sector >= sectors_total) {
    return text_of("wall %d names wall %d of sector %d", w, wall.other_wall, wall.other_sector);
  }
  return "";
}

std::string check_walls(const MapImage& map) {
  for (int32_t w = 0; w < static_cast<int32_t>(map.walls.size()); ++w) {
    std::string error = check_wall_indices(map, w);
    if (!error.empty()) return error;
  }
  for (const Sector& sec : map.sectors) {
    std::string error = check_loops(map, sec);
    if (!error.empty()) return error;
  }
  return "";
}

std::string check_sprites(const MapImage& map) {
  for (size_t i = 0; i < map.sprites.size(); ++i) {
    const SpriteRecord& s = map.sprites[i];
    if (s.sector_index < 0 || s.sector_index >= static_cast<int32_t>(map.sectors.size()) ||
        s.statnum < 0 || s.statnum >= MAX_STATUS) {
      return text_of("sprite %d has sector %d and status %d", static_cast<int32_t>(i),
                     s.sector_index, s.statnum);
    }
  }
  return "";
}

std::string check_map(const MapImage& map) {
  std::string error = check_sector_runs(map);
  if (error.empty()) error = check_walls(map);
  if (error.empty()) error = check_sprites(map);
  return error;
}

// Reads the member up to the largest map; "" or what is wrong. map_version
// takes the version read.
std::string read_map_file(int32_t handle, std::vector<uint8_t>& bytes) {
  int32_t length = group_file_length(handle);
  if (length < 4) return "it is too short to hold a version";
  uint8_t head[4];
  if (group_read(handle, head, 4) != 4) return "its version cannot be read";
  map_version = read_le32(head);
  if (map_version != MAP_VERSION) return text_of("its version is %d, not %d", map_version, MAP_VERSION);
  // Bytes past the largest map could only follow its last sprite: not read.
  const int32_t wanted = std::min(length, LARGEST_MAP_BYTES);
  bytes.assign(head, head + 4);
  bytes.resize(wanted);
  if (group_read(handle, bytes.data() + 4, wanted - 4) != wanted - 4) return "it cannot be read whole";
  return "";
}

// Replaces the world by a checked map: the lists rebuilt in file order, so
// each sprite keeps its file position and each list runs last-in-file first.
void install_map(const MapImage& map) {
  reset_sprite_lists();
  clear_automap_bits();
  sector_count = static_cast<int16_t>(map.sectors.size());
  std::copy(map.sectors.begin(), map.sectors.end(), sectors);
  wall_count_total = static_cast<int16_t>(map.walls.size());
  std::copy(map.walls.begin(), map.walls.end(), walls);
  std::copy(map.sprites.begin(), map.sprites.end(), sprites);
  for (const SpriteRecord& s : map.sprites) {
    link_sprite_status(s.statnum);
    link_sprite_sector(s.sector_index);
  }
}

}  // namespace

int32_t load_map(char* name, int32_t* x, int32_t* y, int32_t* z, int16_t* angle, int16_t* sector) {
  if (!name) return -1;
  size_t length = std::strlen(name);
  uint8_t archives_only = 0;
  if (length > 0 && static_cast<uint8_t>(name[length - 1]) == 0xFF) {
    name[length - 1] = '\0';
    archives_only = 1;
  }
  int32_t handle = group_open_file(name, archives_only);
  if (handle < 0) {
    map_version = MAP_VERSION;
    return -1;
  }
  std::vector<uint8_t> bytes;
  MapImage map;
  std::string error = read_map_file(handle, bytes);
  group_close_file(handle);
  if (error.empty()) error = parse_map(bytes, map);
  if (error.empty()) error = check_map(map);
  if (!error.empty()) {
    std::fprintf(stderr, "Map %s refused: %s.\n", name, error.c_str());
    return -1;
  }
  install_map(map);
  *x = map.start_x;
  *y = map.start_y;
  *z = map.start_z;
  *angle = map.start_angle;
  *sector = map.start_sector;
  find_sector_of_point(*x, *y, sector);
  return 0;
}

namespace {

// The sprites on status lists 0..1023 in list order; false when the lists
// are broken (an index out of range or more entries than slots).
bool sprites_in_status_order(std::vector<int16_t>& order) {
  for (int32_t n = 0; n < MAX_STATUS; ++n) {
    for (int16_t s = status_list_head[n]; s >= 0; s = status_list_next[s]) {
      if (s >= MAX_SPRITES || order.size() >= static_cast<size_t>(MAX_SPRITES)) return false;
      order.push_back(s);
    }
  }
  return true;
}

}  // namespace

int32_t save_map(const char* name, const int32_t* x, const int32_t* y, const int32_t* z,
                 const int16_t* angle, const int16_t* sector) {
  if (sector_count < 0 || sector_count > MAX_SECTORS || wall_count_total < 0 ||
      wall_count_total > MAX_WALLS) {
    return -1;
  }
  std::vector<int16_t> order;
  if (!sprites_in_status_order(order)) return -1;
  ByteWriter w;
  w.field(map_version);
  w.field(*x);
  w.field(*y);
  w.field(*z);
  w.field(*angle);
  w.field(*sector);
  w.field(sector_count);
  for (int32_t i = 0; i < sector_count; ++i) sector_fields(w, sectors[i]);
  w.field(wall_count_total);
  for (int32_t i = 0; i < wall_count_total; ++i) wall_fields(w, walls[i]);
  w.field(static_cast<int16_t>(order.size()));
  for (int16_t s : order) sprite_fields(w, sprites[s]);

  int32_t fd = rt_open(name, RT_WRITE | RT_CREATE | RT_TRUNCATE);
  if (fd < 0) return -1;
  int32_t size = static_cast<int32_t>(w.bytes.size());
  bool written = rt_write(fd, w.bytes.data(), size) == size;
  bool closed = rt_close(fd) == 0;
  return written && closed ? 0 : -1;
}

}  // namespace tolmar
