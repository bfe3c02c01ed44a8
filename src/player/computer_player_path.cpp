// The computer player's way through the level: the search over the sector
// graph toward its target, the pick-ups it goes for without one, and the
// trial move that finds out whether it is stuck.
#include <cstring>

#include "actors/actor_math.h"
#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/probes.h"
#include "player/computer_player.h"
#include "player/computer_player_internal.h"
#include "player/player_internal.h"

namespace tolmar {

namespace {

constexpr int32_t PATH_QUEUE_SIZE = 1024;
constexpr int32_t LOWEST_OPENING = 7168;  // a sector lower than this is passed only when it is a door
constexpr int16_t DOOR_TAG_FIRST = 15;
constexpr int16_t DOOR_TAG_LAST = 22;
constexpr int32_t HIGHEST_STEP = 18432;
constexpr int16_t TRANSPORT_TAG = 7;
constexpr int32_t PICKUP_SECTOR_TRIES = 4;
constexpr int32_t PICKUP_EYE = 8192;
constexpr int32_t PICKUP_AIM = 1024;
constexpr int32_t TRIAL_RADIUS = 164;
constexpr int32_t TRIAL_HEIGHT = 1024;
constexpr uint32_t TRIAL_CLIP = 65537;
constexpr int32_t TRIAL_KNEE = 6144;  // the second trial, this much below the eye
constexpr int32_t STEP_REACH = 6144;
constexpr int32_t GIVE_UP_COUNT = 32;
constexpr int32_t FULL_STEP = 2047;

// Bounded by the queue: a search takes at most PATH_QUEUE_SIZE sectors.
struct PathSearch {
  // One bit for each sector number: sector 13 is bit 5 of byte 1.
  uint8_t visited[PATH_QUEUE_SIZE / 8];
  int16_t sector[PATH_QUEUE_SIZE];
  // The queue entry each sector was reached from, -1 for the start; find_path() follows these
  // back.
  int16_t from[PATH_QUEUE_SIZE];
  uint8_t by_transport[PATH_QUEUE_SIZE];
  int32_t count;
};

// A sector numbered PATH_QUEUE_SIZE or higher is refused even when the level has it, since visited
// has no bit for it. Negative numbers fail too.
bool sector_ok(int32_t sector) { return sector >= 0 && sector < sector_count && sector < PATH_QUEUE_SIZE; }

int32_t wall_end(int32_t wall) { return walls[wall].next_point; }

// The entry queued, or -1 (already marked, or the queue is full).
int32_t enqueue(PathSearch& s, int16_t sector, int32_t from, bool transport) {
  if (!sector_ok(sector) || (s.visited[sector >> 3] & (1 << (sector & 7))) || s.count >= PATH_QUEUE_SIZE) return -1;
  // Marked when queued, not when expanded, so a sector gets one entry at most, the one with the
  // fewest crossings.
  s.visited[sector >> 3] |= static_cast<uint8_t>(1 << (sector & 7));
  s.sector[s.count] = sector;
  s.from[s.count] = static_cast<int16_t>(from);
  s.by_transport[s.count] = transport ? 1 : 0;
  return s.count++;
}

// Too low an opening (unless a door) or too high a step refuses the next sector.
bool passable(int16_t here, int16_t next, int32_t x, int32_t y) {
  int16_t tag = sectors[next].lotag;
  // z grows downward, so floor minus ceiling is the height of the opening.
  if (floor_z_at(next, x, y) - ceiling_z_at(next, x, y) < LOWEST_OPENING &&
      (tag < DOOR_TAG_FIRST || tag > DOOR_TAG_LAST)) {
    return false;
  }
  // A positive difference means that the next floor is higher. A drop of any depth passes.
  return floor_z_at(here, x, y) - floor_z_at(next, x, y) <= HIGHEST_STEP;
}

// The entry of the target's sector once queued, else -1.
int32_t expand(PathSearch& s, int32_t entry, int16_t target) {
  int16_t here = s.sector[entry];
  const Sector& sec = sectors[here];
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    int16_t next = walls[w].other_sector;
    if (!sector_ok(next) || wall_end(w) < 0 || wall_end(w) >= MAX_WALLS) continue;
    // The opening and the step are judged at the middle of the wall, which matters where floors or
    // ceilings slope.
    int32_t x = (walls[w].x + walls[wall_end(w)].x) >> 1, y = (walls[w].y + walls[wall_end(w)].y) >> 1;
    // A sector refused at this wall stays unmarked and can still be entered through another.
    if (!passable(here, next, x, y)) continue;
    int32_t queued = enqueue(s, next, entry, false);
    if (queued >= 0 && next == target) return queued;
  }
  int32_t guard = MAX_SPRITES;
  for (int16_t i = sector_list_head[here]; i >= 0 && i < MAX_SPRITES && guard-- > 0; i = sector_list_next[i]) {
    int16_t owner = sprites[i].owner_sprite;
    // The sector in which the transport's owner sprite stands counts as a neighbour, with no
    // shared wall and no check by passable().
    if (sprites[i].lotag != TRANSPORT_TAG || !sprite_in_use(owner)) continue;
    int16_t next = sprites[owner].sector_index;
    int32_t queued = enqueue(s, next, entry, true);
    if (queued >= 0 && next == target) return queued;
  }
  return -1;
}

// Whether the direction (dx, dy) lies between the directions to the wall's
// two ends, seen from the player.
bool wall_encloses(const BotPlace& o, int32_t wall, int64_t dx, int64_t dy) {
  int64_t ax = walls[wall].x - o.x, ay = walls[wall].y - o.y;
  int64_t bx = walls[wall_end(wall)].x - o.x, by = walls[wall_end(wall)].y - o.y;
  // Cross products: ab gives the turn from one wall end to the other, and the direction is inside
  // when ad and db turn the same way. For ends at (100, -50) and (100, 50) from the player, ab is
  // 10000; direction (1, 0) gives 50 and 50 and is inside, (0, 1) gives 100 and -100 and is not.
  int64_t ab = ax * by - ay * bx, ad = ax * dy - ay * dx, db = dx * by - dy * bx;
  if (ab > 0) return ad >= 0 && db >= 0;
  if (ab < 0) return ad <= 0 && db <= 0;
  // Here the player stands in line with the wall, which spans no angle for him.
  return false;
}

int64_t wall_length_squared(int32_t wall) {
  int64_t dx = walls[wall_end(wall)].x - walls[wall].x, dy = walls[wall_end(wall)].y - walls[wall].y;
  return dx * dx + dy * dy;
}

// The own sector's wall into the next sector: the first that encloses the
// direction to that sector's centre, else the longest, else the first wall.
int32_t choose_goal_wall(const BotPlace& o, int16_t next, bool transport) {
  const Sector& here = sectors[o.sector];
  const Sector& there = sectors[next];
  int64_t cx = 0, cy = 0;
  for (int32_t w = there.first_wall; w < there.first_wall + there.wall_count; ++w) cx += walls[w].x, cy += walls[w].y;
  // The centre is the mean of the wall start points, not of the area.
  if (there.wall_count > 0) cx /= there.wall_count, cy /= there.wall_count;
  int32_t longest = -1;
  int64_t longest_length = -1;
  for (int32_t w = here.first_wall; w < here.first_wall + here.wall_count; ++w) {
    if (walls[w].other_sector != next || wall_end(w) < 0 || wall_end(w) >= MAX_WALLS) continue;
    // A transport's far sector need not lie behind a wall, so its direction is not asked about.
    if (!transport && wall_encloses(o, w, cx - o.x, cy - o.y)) return w;
    // The strict comparison keeps the first of equally long walls.
    if (wall_length_squared(w) > longest_length) longest = w, longest_length = wall_length_squared(w);
  }
  return longest >= 0 ? longest : here.first_wall;
}

void set_path_goal(int16_t player, const BotPlace& o, int16_t next, bool transport) {
  int32_t w = choose_goal_wall(o, next, transport);
  bot_goal_sector[player] = next;
  bot_goal_wall[player] = w;
  // Without usable wall ends, the former goal point stays in place.
  if (w < 0 || w >= MAX_WALLS || wall_end(w) < 0 || wall_end(w) >= MAX_WALLS) return;
  int32_t a = wall_angle(w);
  // The middle of the wall, shifted by up to 64 at a sine of 16384. The shift points along the
  // wall's angle plus 1536, the way walk() turns near the opening, so the goal lies just past the
  // wall and not on it.
  bot_goal_x[player] = ((walls[w].x + walls[wall_end(w)].x) >> 1) + (sine_of(a) >> 8);
  bot_goal_y[player] = ((walls[w].y + walls[wall_end(w)].y) >> 1) + (sine_of(a + 1536) >> 8);
}

// The first sprite of the sector that is worth having and in sight, or -1.
int16_t pickup_in_sector(int16_t player, const BotPlace& o, int16_t sector) {
  int32_t guard = MAX_SPRITES;
  for (int16_t i = sector_list_head[sector]; i >= 0 && i < MAX_SPRITES && guard-- > 0; i = sector_list_next[i]) {
    const SpriteRecord& s = sprites[i];
    // The worth is asked for before the sight line, so sight is tested just for items he could
    // want.
    if (s.xrepeat == 0 || s.yrepeat == 0 || bot_item_value(player, s.picnum) <= 0) continue;
    if (bot_sees(o.x, o.y, o.z - PICKUP_EYE, o.sector, s.x, s.y, s.z - PICKUP_AIM, sector)) return i;
  }
  return -1;
}

struct TrialHit {
  int32_t word;
  bool step_in_reach;
  bool low_opening;
};

// The clipped move of the eye by the player's velocity, again nearer the
// knees when the eye passes.
TrialHit trial_move(const PlayerState& me, const BotPlace& o) {
  for (int32_t z : {o.z - PLAYER_EYE_HEIGHT, o.z - PLAYER_EYE_HEIGHT + TRIAL_KNEE}) {
    // The move works on copies, so the player's own position is untouched and the second pass
    // starts from the same spot as the first.
    int32_t x = o.x, y = o.y;
    int16_t sector = o.sector;
    int32_t hit = move_with_clipping(&x, &y, &z, &sector, me.vel_x, me.vel_y, TRIAL_RADIUS, TRIAL_HEIGHT,
                                     TRIAL_HEIGHT, TRIAL_CLIP);
    if (hit != 0) return {hit, false, false};
  }
  return {0, false, false};
}

void judge_wall(const BotPlace& o, TrialHit& hit) {
  HitTarget t = decode_hit_word(hit.word);
  if (t.kind != HitKind::wall || t.index < 0 || t.index >= MAX_WALLS) return;
  int16_t behind = walls[t.index].other_sector;
  // A wall without a usable sector behind it leaves both flags false.
  if (!sector_ok(behind)) return;
  int32_t c = 0, f = 0;
  // Measured at the player's own x and y, not at the wall, so a slope behind it is carried on to
  // where he stands.
  ceiling_and_floor_z_at(behind, o.x, o.y, &c, &f);
  hit.step_in_reach = o.z + STEP_REACH >= f;
  // True when the ceiling behind the wall is no more than 6144 above his feet, which makes
  // try_move() crouch.
  hit.low_opening = c >= o.z - STEP_REACH;
}

}  // namespace

int32_t eighth_turn(const BotPlace& o, int32_t angle) {
  // Adding 1024 before the mask and taking 128 off after the shift gives a signed turn the short
  // way round: an angle 80 ahead gives (1104 >> 3) - 128 = 10.
  return clamp_to_byte(((((angle + 1024) - o.angle) & 2040) >> 3) - 128);
}

int32_t step_toward(const BotPlace& o, int32_t x, int32_t y, BotRecord& r) {
  int32_t dx = x - o.x, dy = y - o.y;
  int32_t dist = bot_distance(dx, dy);
  if (dist == 0) return 0;
  // For dx 300 and dy 400 the distance is 500 and the step is 1228 and 1637, about 2047 long. The
  // 64-bit product keeps far points from overflowing.
  r.move_x += static_cast<int32_t>(int64_t{dx} * FULL_STEP / dist);
  r.move_y += static_cast<int32_t>(int64_t{dy} * FULL_STEP / dist);
  return dist;
}

void head_for_point(const BotPlace& o, int32_t x, int32_t y, BotRecord& r) {
  if (step_toward(o, x, y, r) != 0) r.turn = eighth_turn(o, angle_of_vector(x - o.x, y - o.y));
}

bool bot_sees(int32_t x1, int32_t y1, int32_t z1, int16_t sector1, int32_t x2, int32_t y2, int32_t z2,
              int16_t sector2) {
  // Checked first, so the sight test gets no sector number from outside the level.
  if (!sector_in_level(sector1) || !sector_in_level(sector2)) return false;
  return test_line_of_sight(x1, y1, z1, sector1, x2, y2, z2, sector2) != 0;
}

int32_t wall_angle(int32_t wall) {
  return angle_of_vector(walls[wall_end(wall)].x - walls[wall].x, walls[wall_end(wall)].y - walls[wall].y);
}

bool find_path(int16_t player, const BotPlace& o, int16_t target_sector) {
  if (!sector_ok(o.sector) || !sector_ok(target_sector) || target_sector == o.sector) return false;
  // One search area serves every call, so the marks and the count are reset at the start. The
  // other arrays are read only below count and need no clearing.
  static PathSearch s;
  std::memset(s.visited, 0, sizeof s.visited);
  s.count = 0;
  enqueue(s, o.sector, -1, false);
  // count grows as expand() queues sectors, so they are taken in order of crossings and the first
  // path found has the fewest.
  for (int32_t entry = 0; entry < s.count; ++entry) {
    int32_t found = expand(s, entry, target_sector);
    if (found < 0) continue;
    while (s.from[found] > 0) found = s.from[found];
    // found now names the entry queued straight from the start. For a path through entries 0, 2
    // and 5 it has gone from 5 back to 2, the sector to enter next.
    set_path_goal(player, o, s.sector[found], s.by_transport[found] != 0);
    return true;
  }
  return false;
}

void choose_pickup(int16_t player, const BotPlace& o) {
  // Also keeps the remainder below from dividing by 0.
  if (sector_count <= 0) return;
  // The loop does not stop at a find: each call takes four draws, and the last sector with a
  // pick-up wins.
  for (int32_t k = 0; k < PICKUP_SECTOR_TRIES; ++k) {
    int16_t sector = static_cast<int16_t>(bot_random() % sector_count);
    int16_t found = pickup_in_sector(player, o, sector);
    if (found < 0) continue;
    bot_goal_sprite[player] = found;
    bot_goal_x[player] = sprites[found].x;
    bot_goal_y[player] = sprites[found].y;
  }
}

// Long: the stuck player's remedies in their fixed order.
bool try_move(int16_t player, const BotPlace& o, int32_t toward_x, int32_t toward_y, BotRecord& r) {
  int32_t& count = bot_stuck_count[player];
  if (!sector_ok(o.sector)) return true;
  TrialHit hit = trial_move(players[player], o);
  if (hit.word == 0) {
    count = 0;
    return true;
  }
  count += 1;
  judge_wall(o, hit);
  HitTarget what = decode_hit_word(hit.word);
  bool sprite_hit = what.kind == HitKind::sprite;
  if (count == 3 && (sprite_hit || hit.step_in_reach)) r.buttons |= BUTTON_JUMP;
  if (sprite_hit || hit.low_opening) r.buttons |= BUTTON_CROUCH;
  bool wall_hit = what.kind == HitKind::wall && what.index >= 0 && what.index < MAX_WALLS;
  // The sway below goes at right angles to u: away from and toward a wall that was hit, otherwise
  // across the way to the goal.
  int32_t u = wall_hit ? wall_angle(what.index) : angle_of_vector(toward_x - o.x, toward_y - o.y);
  int32_t w = current_wobble(player);
  r.move_x += (w * sine_of(u + 1024)) >> 17;
  r.move_y += (w * cosine_of(u)) >> 17;
  // count runs from 1 to 33 here, so each of these buttons comes once in a stuck stretch: use on
  // the 2nd hit, jump on the 3rd, kick on the 17th.
  if ((count & 31) == 2) r.buttons |= BUTTON_OPEN;
  if ((count & 31) == 17) r.buttons |= BUTTON_QUICK_KICK;
  if (count > GIVE_UP_COUNT) {
    // On the 33rd hit in a row the goals go and the count starts afresh. The false result makes
    // walk() stop there and keep what r holds.
    bot_goal_sector[player] = bot_goal_wall[player] = bot_goal_sprite[player] = -1;
    count = 0;
    return false;
  }
  // A hit drops the pick-up, so the next walk without a path looks for another one.
  bot_goal_sprite[player] = -1;
  return true;
}

}  // namespace tolmar
