// The operations of sectors by their low tag: each computes new heights or
// wall positions for the animation list, or wakes the effectors that move
// the sector themselves.
#include <optional>

#include "actors/player_record.h"
#include "engine/geometry.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "player/sector_internal.h"

namespace tolmar {

// Works a sector according to the operation kind in its low tag. trigger_sector_by_tag strips the
// upper tag bits and hands the sector to one operation. Some operations take a goal from the
// neighbouring sectors' heights or from the walls' own geometry and pass it to the animation list,
// which does the moving on later ticks; the others set temps or fields of effectors, which then
// move the sector themselves. Many keep their state between uses in the open bit of the low tag,
// so that bit has to outlive each change of kind. Heights grow downward: a smaller z is higher up.
uint8_t mute_next_sector_sound = 0;

namespace {

// Compared with the low byte of a tag. Kinds 27, 28, 30 and 31 have an operation below but are
// absent here, so sector_tag_is_usable refuses them and they have to be started some other way.
constexpr int16_t USABLE_KINDS[] = {9, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 29};
constexpr int16_t USABLE_INSIDE_KINDS[] = {15, 16, 17, 18, 19, 22, 26};
constexpr int16_t DOOR_STOP_KIND = 9;  // the effector whose z is where a ceiling door closes
constexpr int32_t WALL_DOOR_SPEED_SHIFT = 4;

void sound(int16_t sector, int16_t actor) { trigger_sector_sounds(sector, actor); }

// The sector's extra is its speed, so an extra of 256 moves the value 1024 units a tick. False
// means the animation list was full and nothing started; operations that move two surfaces test
// this before starting the second.
bool animate(int16_t sector, AnimTarget value, int32_t goal) {
  return start_sector_anim(sector, value, goal, sectors[sector].extra) >= 0;
}

// The floor or ceiling height of the neighbour nearest to the height in the
// direction, if there is one.
std::optional<int32_t> neighbour(int16_t sector, int32_t height, HeightOf which, HeightDirection direction) {
  // The search can come back without a sector, for instance when no neighbour lies in that
  // direction. Callers must treat the empty result as "no goal" and not as height 0, which is a
  // valid height.
  int16_t n = find_neighbour_sector_by_height(sector, height, which, direction);
  if (!sector_ok(n)) return std::nullopt;
  return which == HeightOf::floors ? sectors[n].floor_height : sectors[n].ceiling_height;
}
std::optional<int32_t> floor_below(int16_t s, int32_t h) {
  return neighbour(s, h, HeightOf::floors, HeightDirection::next_below);
}
std::optional<int32_t> floor_above(int16_t s, int32_t h) {
  return neighbour(s, h, HeightOf::floors, HeightDirection::next_above);
}
std::optional<int32_t> ceiling_above(int16_t s, int32_t h) {
  return neighbour(s, h, HeightOf::ceilings, HeightDirection::next_above);
}

// Lifts ignore a use while their floor is under way; otherwise the goal would be worked out from a
// height between two stops.
bool floor_moving(int16_t s) { return value_is_animated(floor_of(s)); }

// The first effector of status list 3 in the sector that passes the test.
template <typename F>
int16_t effector_in(int16_t sector, F test) {
  // Walks the whole effector list and filters by sector, so "first" means first in status list
  // order, not in the order of the sector's own list.
  return first_in_status(STATUS_SECTOR_EFFECTORS, [&](int16_t i) { return sprites[i].sector_index == sector && test(i); });
}

// Down is preferred and up is the fallback. With neighbour floors at 0 and 8192, a lift resting at
// 0 goes down to 8192; the next use finds nothing lower and brings it back to 0. Without a
// neighbour at another height nothing happens, not even a sound.
void floor_lift(int16_t s, int16_t actor) {
  if (floor_moving(s)) return;
  int32_t floor = sectors[s].floor_height;
  std::optional<int32_t> goal = floor_below(s, floor);
  if (!goal) goal = floor_above(s, floor);
  if (!goal) return;
  animate(s, floor_of(s), *goal);
  sound(s, actor);
}

// The mirror of floor_lift: up is tried first, and the ceiling travels along.
void elevator(int16_t s, int16_t actor) {
  if (floor_moving(s)) return;
  const Sector& sec = sectors[s];
  std::optional<int32_t> goal = floor_above(s, sec.floor_height);
  if (!goal) goal = floor_below(s, sec.floor_height);
  if (!goal) return;
  // Negative in an ordinary room, since the ceiling has the smaller z. Ceiling -8192 over floor 0
  // gives -8192; a floor goal of 4096 then sends the ceiling to -4096, and the height of the cabin
  // is kept.
  int32_t room = sec.ceiling_height - sec.floor_height;
  // The ceiling starts only once the floor was accepted, as a ceiling moving alone would change
  // the cabin's height.
  if (animate(s, floor_of(s), *goal)) animate(s, ceiling_of(s), *goal + room);
  sound(s, actor);
}

void ceiling_door(int16_t s, int16_t actor) {
  Sector& sec = sectors[s];
  // An open door yields no value here and so takes the closing branch. A shut door with no higher
  // neighbour ceiling takes it too, which is why the branches set or clear the open bit outright
  // and don't toggle it.
  std::optional<int32_t> open = open_bit(sec) ? std::nullopt : ceiling_above(s, sec.ceiling_height);
  int32_t goal;
  if (open) {
    goal = *open;
    sec.lotag = static_cast<int16_t>(sec.lotag | SECTOR_TAG_OPEN);
  } else {
    int16_t stop = first_in_sector(s, [](int16_t i) {
      return sprites[i].statnum == STATUS_SECTOR_EFFECTORS && sprites[i].lotag == DOOR_STOP_KIND;
    });
    // A stop effector in the sector lets the door close at a chosen height; without one the
    // ceiling comes down to the floor.
    goal = stop >= 0 ? sprites[stop].z : sec.floor_height;
    sec.lotag = static_cast<int16_t>(sec.lotag & ~SECTOR_TAG_OPEN);
  }
  animate(s, ceiling_of(s), goal);
  sound(s, actor);
}

// A second use while the floor moves only turns it around.
void floor_door(int16_t s, int16_t actor) {
  Sector& sec = sectors[s];
  int32_t i = find_sector_anim(floor_of(s));
  if (i >= 0) {
    // The running entry's goal tells which way the floor is heading. If that is not the ceiling,
    // the door is opening and is sent back up to close; if it is, the goal becomes the next
    // neighbour floor below the ceiling. The entry is reused, and no new start or sound follows.
    if (sector_anim_goals[i] != sec.ceiling_height) {
      sector_anim_goals[i] = sec.ceiling_height;
    } else if (std::optional<int32_t> down = floor_below(s, sec.ceiling_height)) {
      sector_anim_goals[i] = *down;
    }
    return;
  }
  // Floor and ceiling at one height mean the door is shut, so it opens downward to the nearest
  // lower neighbour floor. At any other height the floor rises to meet the ceiling.
  std::optional<int32_t> goal = sec.ceiling_height == sec.floor_height ? floor_below(s, sec.ceiling_height)
                                                                       : std::optional<int32_t>(sec.ceiling_height);
  if (!goal) return;
  toggle_open_bit(sec);
  if (!animate(s, floor_of(s), *goal)) return;
  sound(s, actor);
}

void splitting_door(int16_t s, int16_t actor) {
  Sector& sec = sectors[s];
  if (!open_bit(sec)) {
    std::optional<int32_t> floor = floor_below(s, sec.floor_height);
    std::optional<int32_t> ceiling = ceiling_above(s, sec.ceiling_height);
    // Both goals must exist before either surface moves, so a door with only one usable neighbour
    // height keeps its heights and its open bit.
    if (!floor || !ceiling) return;
    if (animate(s, floor_of(s), *floor)) animate(s, ceiling_of(s), *ceiling);
  } else {
    // The halves meet midway between the present heights: ceiling -16384 and floor -8192 close at
    // -12288.
    int32_t middle = (sec.ceiling_height + sec.floor_height) >> 1;
    if (animate(s, floor_of(s), middle)) animate(s, ceiling_of(s), middle);
  }
  toggle_open_bit(sec);
  sound(s, actor);
}

// The swinging doors of the group turn the other way; only doors in the
// same state as this sector's join in.
void rotating_doors(int16_t s) {
  // T4 is 0 while a door rests. The first resting door in the sector supplies the high tag that
  // binds its group; if the sector has none, the use is ignored.
  int16_t j = effector_in(s, [](int16_t i) { return sprites[i].lotag == KIND_SWINGING_DOOR && temp_of(i, T4) == 0; });
  if (j < 0) return;
  // Read before the loop, because the loop flips the open bit of this sector as well. Testing the
  // live bit would make later doors of the group fail the comparison.
  bool was_open = open_bit(sectors[s]);
  bool sounded = false;
  for_each_on_status(STATUS_SECTOR_EFFECTORS, [&](int16_t k) {
    const SpriteRecord& e = sprites[k];
    if (e.lotag != KIND_SWINGING_DOOR || e.hitag != sprites[j].hitag || temp_of(k, T4) != 0) return;
    if (!sector_ok(e.sector_index) || open_bit(sectors[e.sector_index]) != was_open) return;
    temp_of(k, T4) = 1;
    // T3 holds the signed turn, so negating it makes this swing undo the last one.
    temp_of(k, T3) = -temp_of(k, T3);
    toggle_open_bit(sectors[e.sector_index]);
    // One sound serves the group, however many doors join in.
    if (!sounded) sound(s, k);
    sounded = true;
  });
}

void sliding_doors(int16_t s) {
  int16_t j = effector_in(s, [](int16_t i) { return sprites[i].lotag == KIND_SLIDING_DOOR; });
  if (j < 0) return;
  int16_t link = sprites[j].hitag;
  for_each_on_status(STATUS_SECTOR_EFFECTORS, [&](int16_t k) {
    SpriteRecord& e = sprites[k];
    if (e.hitag != link || e.lotag != KIND_SLIDING_DOOR || !sector_ok(e.sector_index)) return;
    toggle_open_bit(sectors[e.sector_index]);
    // 2048 angle units make a full turn, so adding 1024 points the door's travel the opposite way
    // for the next run.
    e.ang = static_cast<int16_t>(e.ang + 1024);
    if (temp_of(k, T4) != 0) sound(e.sector_index, k);
    sound(e.sector_index, k);
    // Taken after the toggle: 1 for a door that is now opening, 2 for one that is now closing.
    temp_of(k, T4) = open_bit(sectors[e.sector_index]) ? 1 : 2;
  });
}

// Swaps the kind and leaves the upper eight bits alone, the open bit among them. The kind must fit
// in a byte, since it is not masked.
void set_low_byte(Sector& sec, int16_t kind) {
  sec.lotag = static_cast<int16_t>((sec.lotag & ~LOW_BYTE) | kind);
}

void bridge(int16_t s, int16_t actor) {
  int16_t e = effector_in(s, [](int16_t i) { return low_byte(sprites[i].lotag) == KIND_BRIDGE; });
  if (e < 0) return;
  bool was_open = open_bit(sectors[s]);
  toggle_open_bit(sectors[s]);
  // The same code as the sliding doors use: 1 starts a closed bridge opening, 2 an open one
  // closing.
  temp_of(e, T0) = was_open ? 2 : 1;
  sound(s, actor);
}

void delayed_moves(int16_t s, int16_t actor) {
  int16_t j = first_in_sector(s, [](int16_t i) {
    return sprites[i].statnum == STATUS_SECTOR_EFFECTORS && low_byte(sprites[i].lotag) == KIND_DELAYED_MOVE;
  });
  if (j < 0) return;
  int16_t link = sprites[j].hitag;
  for_each_on_status(STATUS_SECTOR_EFFECTORS, [&](int16_t k) {
    // Effectors whose T0 is already set are passed over, so a second trigger does not restart a
    // move in progress.
    if (low_byte(sprites[k].lotag) == KIND_DELAYED_MOVE && sprites[k].hitag == link && temp_of(k, T0) == 0) {
      temp_of(k, T0) = 1;
    }
  });
  sound(s, actor);
}

void piston(int16_t s, int16_t actor) {
  Sector& sec = sectors[s];
  // When shut, the ceiling rises to the next higher neighbour ceiling; when open, it comes down to
  // the next neighbour floor beneath it. The goal is settled before the loop so that no follower
  // is reversed when the piston itself has nowhere to go.
  std::optional<int32_t> goal =
      open_bit(sec) ? floor_below(s, sec.ceiling_height) : ceiling_above(s, sec.ceiling_height);
  if (!goal) return;
  for_each_on_status(STATUS_SECTOR_EFFECTORS, [&](int16_t k) {
    const SpriteRecord& e = sprites[k];
    if (e.lotag != KIND_PISTON_FOLLOWER || e.hitag != sec.hitag || !sector_ok(e.sector_index)) return;
    Sector& follower = sectors[e.sector_index];
    // Negating the speed reverses the follower. T0 then tells its effector which sector to follow
    // and T1 sets it going. Followers are matched by the sector's high tag, not by an effector's.
    follower.extra = static_cast<int16_t>(-follower.extra);
    temp_of(k, T0) = s;
    temp_of(k, T1) = 1;
  });
  toggle_open_bit(sec);
  animate(s, ceiling_of(s), *goal);
  sound(s, actor);
}

// The sprite a sector's high tag names, when it is an effector of the kind.
int16_t tagged_effector(int16_t s, int16_t kind) {
  // The high tag is a sprite index here and not a link number. Range, use, picture and kind are
  // checked because the number alone does not prove that an effector of this kind sits in that
  // slot.
  int16_t x = sectors[s].hitag;
  if (!sprite_in_use(x) || sprites[x].picnum != EFFECTOR_PICTURE || sprites[x].lotag != kind) return -1;
  return x;
}

void turntable(int16_t s, int16_t actor) {
  int16_t x = tagged_effector(s, KIND_TURNTABLE);
  if (x < 0) return;
  int16_t turned = actor_states[x].saved_palette;
  if (turned == 0 || turned == 256) sound(s, actor);
  // Flips between 1 and 3; a value other than 1, such as the one before the first use, becomes 1.
  sprites[x].extra = sprites[x].extra == 1 ? 3 : 1;
}

void shuttle(int16_t s, int16_t actor) {
  int16_t x = tagged_effector(s, KIND_SHUTTLE);
  if (x < 0) return;
  // Wakes a resting shuttle only. One already under way keeps its state, though the sound is still
  // asked for.
  if (temp_of(x, T4) == 0) temp_of(x, T4) = 1;
  sound(s, actor);
}

// A player's use from inside the elevator tries up, then down, and tries up
// again when down had nowhere to go.
void call_warp_elevator(int16_t s, int16_t actor) {
  if (!sprite_in_use(actor) || sprites[actor].picnum != PLAYER_PICTURE) return;
  int16_t e = first_in_sector(s, [](int16_t i) {
    return sprites[i].picnum == EFFECTOR_PICTURE && sprites[i].lotag == KIND_WARP_ELEVATOR;
  });
  if (e < 0) return;
  if (sprites[actor].sector_index == s) {
    // operate_warp_elevator returns true for a refusal, hence the names. Down is tried even when
    // up was accepted, so where both have a partner the last order given is down.
    bool up_refused = operate_warp_elevator(e, -1);
    bool down_refused = operate_warp_elevator(e, 1);
    if (!up_refused && down_refused) operate_warp_elevator(e, -1);
  } else {
    // A call from outside sends the floor toward the effector's height: floor 4096 with the
    // effector at z 0 gives -1, up; a floor at or above the effector gives 1, down.
    operate_warp_elevator(e, sectors[s].floor_height > sprites[e].z ? -1 : 1);
  }
}

// Kind 9: the walls of a sliding door meet at the sector's centre when shut.
struct WallDoor {
  int16_t sector;
  int16_t actor;
  int32_t cx, cy;
  // Already reduced to a sixteenth of the sector's extra.
  int32_t speed;
};

struct DoorCorner {
  int16_t w, prev, next;
  // The corner after next marks where the next corner ends up when the door is open.
  int32_t next_next_x, next_next_y;
};

std::optional<DoorCorner> corner_of(const Sector& sec, int16_t w) {
  // Walls of a sector are stored in a row, so the wall before the first is the last: with first
  // wall 10 and 8 walls, the one before 10 is 17. This holds while the sector is a single loop.
  int16_t prev = w == sec.first_wall ? static_cast<int16_t>(sec.first_wall + sec.wall_count - 1)
                                     : static_cast<int16_t>(w - 1);
  int16_t next = walls[w].next_point;
  if (!wall_ok(prev) || !wall_ok(next) || !wall_ok(walls[next].next_point)) return std::nullopt;
  const Wall& q = walls[walls[next].next_point];
  return DoorCorner{w, prev, next, q.x, q.y};
}

// The three starts of one corner, in order; a refused one skips the rest.
void start_three(const WallDoor& d, AnimTarget a, int32_t ga, AnimTarget b, int32_t gb, AnimTarget c, int32_t gc) {
  // Each start can be refused by a full list; stopping at the first refusal avoids asking for the
  // rest.
  if (start_sector_anim(d.sector, a, ga, d.speed) < 0) return;
  if (start_sector_anim(d.sector, b, gb, d.speed) < 0) return;
  start_sector_anim(d.sector, c, gc, d.speed);
}

void slide_corner(const WallDoor& d, const DoorCorner& k) {
  const Wall& w = walls[k.w];
  const Wall& p = walls[k.prev];
  const Wall& n = walls[k.next];
  bool along_y;
  // A corner standing on the centre means shut, so this branch opens. The midpoint of its two
  // neighbours shares one coordinate with the tip, and the door slides along the other axis. If
  // both coordinates match, there is no tip to give a direction, and nothing moves.
  if (w.x == d.cx && w.y == d.cy) {
    along_y = ((p.x + n.x) >> 1) == d.cx;
    if (along_y && ((p.y + n.y) >> 1) == d.cy) return;
    if (along_y) {
      // The three corners shift by one amount, so the tip keeps its shape. With the centre at y 0,
      // neighbours at -128 and the corner after next at -1024, dy is -896: the tip goes to -896
      // and its neighbours to -1024.
      int32_t dy = k.next_next_y - n.y;
      start_three(d, wall_y_of(k.w), d.cy + dy, wall_y_of(k.prev), p.y + dy, wall_y_of(k.next), k.next_next_y);
    } else {
      int32_t dx = k.next_next_x - n.x;
      start_three(d, wall_x_of(k.w), d.cx + dx, wall_x_of(k.prev), p.x + dx, wall_x_of(k.next), k.next_next_x);
    }
  } else if (((p.x + n.x) >> 1) == w.x) {
    int32_t m = (p.y + n.y) >> 1;
    if (m == w.y) return;
    // The way back. A tip at -896 with neighbours at -1024 gives 0 - 1024 + 896 = -128, the
    // neighbours' shut position, while the tip returns to 0.
    int32_t side = d.cy + m - w.y;
    start_three(d, wall_y_of(k.w), d.cy, wall_y_of(k.prev), side, wall_y_of(k.next), side);
  } else {
    int32_t side = d.cx + ((p.x + n.x) >> 1) - w.x;
    start_three(d, wall_x_of(k.w), d.cx, wall_x_of(k.prev), side, wall_x_of(k.next), side);
  }
  sound(d.sector, d.actor);
}

void sliding_wall_door(int16_t s, int16_t actor) {
  const Sector& sec = sectors[s];
  int32_t n = sec.wall_count;
  // Also keeps the division by the wall count below away from zero.
  if (n <= 0 || !wall_ok(sec.first_wall) || !wall_ok(sec.first_wall + n - 1)) return;
  int64_t sx = 0, sy = 0;
  for (int32_t w = sec.first_wall; w < sec.first_wall + n; ++w) sx += walls[w].x, sy += walls[w].y;
  // The centre is the plain average of the corners, summed in 64 bits so that large coordinates
  // cannot overflow. An extra of 256 becomes speed 16, or 64 units a tick.
  WallDoor d{s, actor, static_cast<int32_t>(sx / n), static_cast<int32_t>(sy / n), sec.extra >> WALL_DOOR_SPEED_SHIFT};
  int16_t a = -1, b = -1;
  for (int32_t w = sec.first_wall; w < sec.first_wall + n; ++w) {
    // The moving tips are the corners lying exactly on the centre's x or y. The match is exact, so
    // the door has to be drawn with its average on those lines; with fewer than two matches
    // nothing moves.
    if (walls[w].x != d.cx && walls[w].y != d.cy) continue;
    if (a < 0) {
      a = static_cast<int16_t>(w);
    } else {
      // Overwritten by each later match, so the pair is the first and the last one.
      b = static_cast<int16_t>(w);
    }
  }
  if (a < 0 || b < 0) return;
  for (int16_t w : {a, b}) {
    if (std::optional<DoorCorner> k = corner_of(sec, w)) slide_corner(d, *k);
  }
}

void splitting_wall_door(int16_t s, int16_t actor) {
  // A use during the split is ignored, as the middle would otherwise be taken from heights still
  // in motion.
  if (value_is_animated(ceiling_of(s))) return;
  Sector& sec = sectors[s];
  mute_next_sector_sound = 1;
  // The low byte names each half's kind while that half runs, so what is called from there sees 22
  // and then 9. The open bit that splitting_door flips survives both changes.
  set_low_byte(sec, 22);
  splitting_door(s, actor);
  set_low_byte(sec, 9);
  sliding_wall_door(s, actor);
  // Without this the sector would stay kind 9 and the next use would slide the walls alone.
  set_low_byte(sec, 26);
}

}  // namespace

// Looks at the low byte, so the open bit doesn't matter: 0x8014 counts as kind 20.
bool sector_tag_is_usable(int32_t tag) { return picture_listed(USABLE_KINDS, static_cast<int16_t>(tag & LOW_BYTE)); }

bool sector_tag_is_usable_inside(int32_t tag) {
  return picture_listed(USABLE_INSIDE_KINDS, static_cast<int16_t>(tag & LOW_BYTE));
}

// A dispatch over the operation kinds.
void trigger_sector_by_tag(int16_t sector, int16_t actor) {
  if (!sector_ok(sector)) return;
  // The mask drops the two top bits: 0x8014 becomes 0x14 and reaches the ceiling door. Bits 8 to
  // 13 stay in, so a tag with one of them set matches no case.
  switch (sectors[sector].lotag & SECTOR_KIND_MASK) {
    case 9: sliding_wall_door(sector, actor); break;
    case 15: call_warp_elevator(sector, actor); break;
    case 16: case 17: floor_lift(sector, actor); break;
    case 18: case 19: elevator(sector, actor); break;
    case 20: ceiling_door(sector, actor); break;
    case 21: floor_door(sector, actor); break;
    case 22: splitting_door(sector, actor); break;
    case 23: rotating_doors(sector); break;
    case 25: sliding_doors(sector); break;
    case 26: splitting_wall_door(sector, actor); break;
    case 27: bridge(sector, actor); break;
    case 28: delayed_moves(sector, actor); break;
    case 29: piston(sector, actor); break;
    case 30: turntable(sector, actor); break;
    case 31: shuttle(sector, actor); break;
    default: break;
  }
}

}  // namespace tolmar
