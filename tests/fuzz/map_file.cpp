// Map files as the game loads them, by name through the group layer. A
// refused map leaves the world and the outputs as they were; an accepted one
// leaves a world whose sprite lists hold each sprite once, whose start
// sector holds the start, that the geometry can walk, and that saves and
// loads back (through the loader's own checks) as the same world.
#include <algorithm>
#include <cstring>

#include "engine/geometry.h"
#include "engine/mapfile.h"
#include "engine/tables.h"
#include "engine/world.h"
#include "fuzz_support.h"
#include "odd_maps.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr int32_t ITEMS_PROBED = 256;

// The world as the last accepted map left it.
struct WorldCopy {
  Sector sectors_[MAX_SECTORS];
  Wall walls_[MAX_WALLS];
  SpriteRecord sprites_[MAX_SPRITES];
  int16_t sector_count_, wall_count_;
  int16_t sector_heads[MAX_SECTORS + 1], sector_next[MAX_SPRITES], sector_prev[MAX_SPRITES];
  int16_t status_heads[MAX_STATUS + 1], status_next[MAX_SPRITES], status_prev[MAX_SPRITES];
};

template <class T, size_t N>
void copy(T (&to)[N], const T (&from)[N]) { std::memcpy(to, from, sizeof to); }

template <class T, size_t N>
bool same(const T (&a)[N], const T (&b)[N]) { return std::memcmp(a, b, sizeof a) == 0; }

void take(WorldCopy& c) {
  copy(c.sectors_, sectors), copy(c.walls_, walls), copy(c.sprites_, sprites);
  c.sector_count_ = sector_count, c.wall_count_ = wall_count_total;
  copy(c.sector_heads, sector_list_head), copy(c.sector_next, sector_list_next), copy(c.sector_prev, sector_list_prev);
  copy(c.status_heads, status_list_head), copy(c.status_next, status_list_next), copy(c.status_prev, status_list_prev);
}

bool unchanged(const WorldCopy& c) {
  return same(c.sectors_, sectors) && same(c.walls_, walls) && same(c.sprites_, sprites) &&
         c.sector_count_ == sector_count && c.wall_count_ == wall_count_total &&
         same(c.sector_heads, sector_list_head) && same(c.sector_next, sector_list_next) &&
         same(c.sector_prev, sector_list_prev) && same(c.status_heads, status_list_head) &&
         same(c.status_next, status_list_next) && same(c.status_prev, status_list_prev);
}

WorldCopy& last_world() {
  static WorldCopy* c = [] {
    load_tables_file();  // the square roots the slopes need
    reset_sprite_lists();
    auto* w = new WorldCopy;
    take(*w);
    return w;
  }();
  return *c;
}

struct Start {
  int32_t x = 11, y = 12, z = 13;
  int16_t angle = 14, sector = 15;
  bool operator==(const Start&) const = default;
};

// A name ending in byte 0xFF is looked up in the first archive only.
int32_t load(const char* file, Start& s, Placed where = Placed::loose_file) {
  char name[32];
  std::snprintf(name, sizeof name, where == Placed::archive_member ? "%s\xFF" : "%s", file);
  return load_map(name, &s.x, &s.y, &s.z, &s.angle, &s.sector);
}

// Walks one family of lists: each sprite in use is on the list its field
// names, once; the free list holds every other slot.
void check_lists(const int16_t* heads, const int16_t* next, const int16_t* prev, int32_t lists,
                 int16_t SpriteRecord::*number) {
  std::vector<uint8_t> seen(MAX_SPRITES, 0);
  for (int32_t n = 0; n <= lists; ++n) {
    int16_t before = -1;
    for (int16_t s = heads[n]; s >= 0; before = s, s = next[s]) {
      FUZZ_CHECK(s < MAX_SPRITES && !seen[s]);
      seen[s] = 1;
      FUZZ_CHECK(prev[s] == before);
      FUZZ_CHECK(sprites[s].*number == (n == lists ? FREE_LIST : n));
    }
  }
  FUZZ_CHECK(std::all_of(seen.begin(), seen.end(), [](uint8_t v) { return v == 1; }));
}

int32_t sprites_in_use() {
  return static_cast<int32_t>(std::count_if(std::begin(sprites), std::end(sprites),
                                            [](const SpriteRecord& s) { return s.statnum != FREE_LIST; }));
}

// The geometry over the new world: heights, neighbours and wall nearness.
void probe_geometry() {
  for (int16_t s = 0; s < std::min<int32_t>(sector_count, ITEMS_PROBED); ++s) {
    // A sector without walls is probed at the origin: it holds no point.
    const bool empty = sectors[s].wall_count == 0;
    const int32_t x = empty ? 0 : walls[sectors[s].first_wall].x, y = empty ? 0 : walls[sectors[s].first_wall].y;
    int32_t c = 0, f = 0;
    ceiling_and_floor_z_at(s, x, y, &c, &f);
    FUZZ_CHECK(c == ceiling_z_at(s, x, y) && f == floor_z_at(s, x, y));
    FUZZ_CHECK(empty ? point_in_sector(x, y, s) == 0 : point_in_sector(x, y, s) >= 0);
    int16_t n = find_neighbour_sector_by_height(s, sectors[s].floor_height, HeightOf::floors,
                                                HeightDirection::next_below);
    FUZZ_CHECK(n >= -1 && n < sector_count);
  }
  for (int16_t w = 0; w < std::min<int32_t>(wall_count_total, ITEMS_PROBED); ++w)
    FUZZ_CHECK(point_near_wall(walls[w].x, walls[w].y, w, 64) >= 0);
  for (int16_t i = 0; i < std::min<int32_t>(sprites_in_use(), ITEMS_PROBED); ++i) {
    int16_t s = sprites[i].sector_index;
    find_sector_of_point(sprites[i].x, sprites[i].y, &s);
    FUZZ_CHECK(s >= -1 && s < sector_count);
  }
}

std::vector<std::string> sprite_bytes() {
  std::vector<std::string> out;
  for (const SpriteRecord& s : sprites)
    if (s.statnum != FREE_LIST) out.emplace_back(reinterpret_cast<const char*>(&s), sizeof s);
  std::sort(out.begin(), out.end());
  return out;
}

// Saved and loaded again: the loader accepts it, and the level is the same
// (sprites renumbered in status-list order).
void check_save_and_reload(const Start& start) {
  const WorldCopy& before = last_world();
  std::vector<std::string> sprites_before = sprite_bytes();
  FUZZ_CHECK(save_map("again.map", &start.x, &start.y, &start.z, &start.angle, &start.sector) == 0);
  Start again;
  FUZZ_CHECK(load("again.map", again) == 0);
  FUZZ_CHECK(again.x == start.x && again.y == start.y && again.z == start.z && again.angle == start.angle);
  FUZZ_CHECK(sector_count == before.sector_count_ && wall_count_total == before.wall_count_);
  FUZZ_CHECK(std::memcmp(sectors, before.sectors_, sizeof(Sector) * sector_count) == 0);
  FUZZ_CHECK(std::memcmp(walls, before.walls_, sizeof(Wall) * wall_count_total) == 0);
  FUZZ_CHECK(sprite_bytes() == sprites_before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WorldCopy& world = last_world();
  const Placed where = place_input("fuzz.map", std::span(data, size));
  Start start;
  if (load("fuzz.map", start, where) != 0) {
    FUZZ_CHECK(start == Start{});
    FUZZ_CHECK(unchanged(world));
    return 0;
  }
  FUZZ_CHECK(sector_count >= 0 && sector_count <= MAX_SECTORS);
  FUZZ_CHECK(wall_count_total >= 0 && wall_count_total <= MAX_WALLS);
  FUZZ_CHECK(start.sector == -1 || point_in_sector(start.x, start.y, start.sector) == 1);
  check_lists(sector_list_head, sector_list_next, sector_list_prev, MAX_SECTORS, &SpriteRecord::sector_index);
  check_lists(status_list_head, status_list_next, status_list_prev, MAX_STATUS, &SpriteRecord::statnum);
  probe_geometry();
  take(world);
  check_save_and_reload(start);
  take(world);
  return 0;
}

// The sample maps, and each as other editors might have written it.
void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_sample_members(".MAP");
  struct Odd {
    const char* label;
    Bytes (*make)(const Bytes&);
  } odd[] = {{"trailing-bytes", oddmaps::with_trailing_bytes},
             {"one-sided-link", oddmaps::with_one_sided_link},
             {"empty-sector", oddmaps::with_empty_sector},
             {"runs-out-of-order", oddmaps::with_runs_out_of_order},
             {"wall-past-the-walls", oddmaps::with_wall_past_the_walls},
             {"portal-past-the-sectors", oddmaps::with_portal_past_the_sectors}};
  for (const auto& [name, map] : seeds.sample_members(".MAP")) {
    for (const Odd& o : odd) seeds.add(std::string(o.label) + "-" + name, o.make(map));
  }
}
