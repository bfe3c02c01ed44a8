#include "world.h"

#include "geometry.h"

namespace tolmar {

Sector sectors[MAX_SECTORS];
Wall walls[MAX_WALLS];
SpriteRecord sprites[MAX_SPRITES];
int16_t sector_count;
int16_t wall_count_total;

int16_t sector_list_head[MAX_SECTORS + 1];
int16_t sector_list_prev[MAX_SPRITES];
int16_t sector_list_next[MAX_SPRITES];
int16_t status_list_head[MAX_STATUS + 1];
int16_t status_list_prev[MAX_SPRITES];
int16_t status_list_next[MAX_SPRITES];

namespace {

// One of the two list families: its arrays and the sprite field naming the list.
struct ListFamily {
  int16_t* head;
  int16_t* prev;
  int16_t* next;
  int16_t SpriteRecord::*number;
};

constexpr ListFamily SECTOR_LISTS{sector_list_head, sector_list_prev, sector_list_next,
                                  &SpriteRecord::sector_index};
constexpr ListFamily STATUS_LISTS{status_list_head, status_list_prev, status_list_next,
                                  &SpriteRecord::statnum};

bool valid_sprite(int16_t s) { return s >= 0 && s < MAX_SPRITES; }
bool valid_list(int32_t n) { return n >= 0 && n <= FREE_LIST; }

void unlink(const ListFamily& f, int16_t s, int16_t n) {
  if (f.head[n] == s) f.head[n] = f.next[s];
  if (f.prev[s] >= 0) f.next[f.prev[s]] = f.next[s];
  if (f.next[s] >= 0) f.prev[f.next[s]] = f.prev[s];
}

void link_at_head(const ListFamily& f, int16_t s, int16_t n) {
  f.prev[s] = -1;
  f.next[s] = f.head[n];
  if (f.head[n] >= 0) f.prev[f.head[n]] = s;
  f.head[n] = s;
}

// Takes the free list's head and links it at the head of list n (0..1023).
int16_t take_free_slot(const ListFamily& f, int16_t n) {
  int16_t s = f.head[FREE_LIST];
  if (s < 0) return -1;
  unlink(f, s, FREE_LIST);
  link_at_head(f, s, n);
  sprites[s].*f.number = n;
  return s;
}

// Moves s from its list to the head of the free list.
void release_slot(const ListFamily& f, int16_t s) {
  unlink(f, s, sprites[s].*f.number);
  link_at_head(f, s, FREE_LIST);
  sprites[s].*f.number = FREE_LIST;
}

int16_t link_sprite(const ListFamily& f, int16_t n) {
  if (n < 0 || n >= FREE_LIST) return -1;
  return take_free_slot(f, n);
}

int32_t unlink_sprite(const ListFamily& f, int16_t s) {
  if (!valid_sprite(s)) return -1;
  int16_t current = sprites[s].*f.number;
  if (current < 0 || current >= FREE_LIST) return -1;
  release_slot(f, s);
  return 0;
}

int32_t move_sprite(const ListFamily& f, int16_t s, int16_t n) {
  if (!valid_sprite(s) || !valid_list(n)) return -1;
  int16_t current = sprites[s].*f.number;
  if (n == current) return 0;
  if (current < 0 || current >= FREE_LIST) return -1;
  release_slot(f, s);
  if (n != FREE_LIST) take_free_slot(f, n);  // s heads the free list now
  return 0;
}

void reset_family(const ListFamily& f) {
  for (int32_t n = 0; n < FREE_LIST; ++n) f.head[n] = -1;
  f.head[FREE_LIST] = 0;
  for (int32_t i = 0; i < MAX_SPRITES; ++i) {
    f.prev[i] = static_cast<int16_t>(i - 1);
    f.next[i] = static_cast<int16_t>(i + 1 < MAX_SPRITES ? i + 1 : -1);
    sprites[i].*f.number = FREE_LIST;
  }
}

void set_wall_start(int16_t w, int32_t x, int32_t y) {
  walls[w].x = x;
  walls[w].y = y;
}

}  // namespace

void reset_sprite_lists() {
  reset_family(SECTOR_LISTS);
  reset_family(STATUS_LISTS);
}

int16_t allocate_sprite(int16_t sector, int16_t status) {
  // Both numbers are checked first so that a refused call changes nothing.
  if (sector < 0 || sector >= FREE_LIST || status < 0 || status >= FREE_LIST) return -1;
  if (status_list_head[FREE_LIST] < 0) return -1;
  int16_t s = take_free_slot(STATUS_LISTS, status);
  take_free_slot(SECTOR_LISTS, sector);  // both free lists hold the same slots in the same order
  return s;
}

int16_t link_sprite_sector(int16_t sector) { return link_sprite(SECTOR_LISTS, sector); }
int16_t link_sprite_status(int16_t status) { return link_sprite(STATUS_LISTS, status); }
int32_t unlink_sprite_sector(int16_t sprite) { return unlink_sprite(SECTOR_LISTS, sprite); }
int32_t unlink_sprite_status(int16_t sprite) { return unlink_sprite(STATUS_LISTS, sprite); }

int32_t move_sprite_to_sector(int16_t sprite, int16_t sector) {
  return move_sprite(SECTOR_LISTS, sprite, sector);
}

int32_t move_sprite_to_status(int16_t sprite, int16_t status) {
  return move_sprite(STATUS_LISTS, sprite, status);
}

int32_t remove_sprite(int16_t sprite) {
  if (!valid_sprite(sprite)) return -1;
  unlink_sprite(STATUS_LISTS, sprite);
  return unlink_sprite(SECTOR_LISTS, sprite);
}

int32_t set_sprite_position(int16_t sprite, int32_t x, int32_t y, int32_t z) {
  if (!valid_sprite(sprite)) return -1;
  SpriteRecord& s = sprites[sprite];
  s.x = x;
  s.y = y;
  s.z = z;
  int16_t old = s.sector_index;
  int16_t n = old;
  find_sector_of_point(x, y, &n);
  if (n < 0) return -1;
  if (old == FREE_LIST || n == old) return 0;
  move_sprite_to_sector(sprite, n);
  return 0;
}

void move_wall_point(int16_t wall, int32_t x, int32_t y) {
  set_wall_start(wall, x, y);
  // One step budget for the whole walk guards against broken portal links.
  int32_t budget = MAX_WALLS;
  int16_t current = wall;
  while (walls[current].other_wall >= 0) {
    current = walls[walls[current].other_wall].next_point;
    set_wall_start(current, x, y);
    if (current == wall || --budget <= 0) return;
  }
  // A one-sided wall ends the corner's fan: walk it the other way from the start.
  current = wall;
  while (budget > 0) {
    int16_t p = wall_ending_at(current);
    if (walls[p].other_wall < 0) return;
    current = walls[p].other_wall;
    set_wall_start(current, x, y);
    if (current == wall) return;
    --budget;
  }
}

int16_t wall_ending_at(int16_t wall) {
  if (wall > 0 && walls[wall - 1].next_point == wall) return static_cast<int16_t>(wall - 1);
  int16_t i = wall;
  for (int32_t step = 0; step < MAX_WALLS; ++step) {
    int16_t next = walls[i].next_point;
    if (next == wall) return i;
    if (next < 0 || next >= MAX_WALLS) break;
    i = next;
  }
  return wall;
}

int32_t wall_loop_index(int16_t sector, int16_t wall) {
  const Sector& sec = sectors[sector];
  if (sec.wall_count <= 0) return -1;
  int32_t loop = 0;
  for (int32_t i = sec.first_wall; i < sec.first_wall + sec.wall_count; ++i) {
    if (i == wall) return loop;
    if (walls[i].next_point < i) ++loop;
  }
  return -1;
}

int16_t sector_owning_wall(int16_t wall) {
  if (wall < 0 || wall >= wall_count_total) return -1;
  if (walls[wall].other_wall >= 0) return walls[walls[wall].other_wall].other_sector;
  if (sector_count <= 0) return -1;
  int32_t i = sector_count / 2;
  int32_t gap = i;
  while (gap > 1) {
    gap /= 2;
    i += sectors[i].first_wall < wall ? gap : -gap;
  }
  // The bounds only matter when the sectors' wall runs are out of order.
  while (i > 0 && sectors[i].first_wall > wall) --i;
  while (i < sector_count - 1 && sectors[i].first_wall + sectors[i].wall_count <= wall) ++i;
  return static_cast<int16_t>(i);
}

namespace {

// Copies n walls from `first` to the scratch slots and back rotated by `shift`
// positions, renumbering next_point modulo n relative to `first`.
void rotate_wall_run(int32_t first, int32_t n, int32_t shift) {
  int32_t scratch = wall_count_total;
  for (int32_t o = 0; o < n; ++o) walls[scratch + o] = walls[first + o];
  for (int32_t o = 0; o < n; ++o) {
    Wall w = walls[scratch + o];
    int32_t offset = ((w.next_point - first - shift) % n + n) % n;
    w.next_point = static_cast<int16_t>(first + offset);
    walls[first + (o - shift + n) % n] = w;
  }
}

}  // namespace

void make_first_wall(int16_t sector, int16_t wall) {
  const Sector& sec = sectors[sector];
  int32_t first = sec.first_wall, n = sec.wall_count;
  if (wall < first || wall >= first + n) return;
  if (wall_count_total < 0 || wall_count_total + n > MAX_WALLS) return;
  int32_t loop_length = 0;
  for (int32_t i = wall; loop_length == 0 || i != wall; i = walls[i].next_point) {
    if (i < first || i >= first + n || ++loop_length > n) return;  // not a closed loop
  }
  int32_t loop = wall_loop_index(sector, wall);
  int32_t w = wall;
  if (loop > 0) {
    int32_t j = 0;  // the first wall of w's loop, counted from the sector's first wall
    for (int32_t seen = 0; seen < loop; ++j) {
      if (walls[first + j].next_point < first + j) ++seen;
    }
    rotate_wall_run(first, n, j);
    w = first + (w - first + n - j) % n;
  }
  rotate_wall_run(first, loop_length, w - first);
  for (int32_t i = first; i < first + n; ++i) {
    int16_t other = walls[i].other_wall;
    if (other >= 0 && other < MAX_WALLS) walls[other].other_wall = static_cast<int16_t>(i);
  }
}

}  // namespace tolmar
