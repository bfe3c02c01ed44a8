/*
 * Drives the movement and probe routines with a seeded random choice of actions and folds their
 * results into one 64-bit hash. walk_sample_maps loads each map and passes its start to walk_from,
 * which builds a Walk and steps it; a step picks a body and an action, and the action feeds the
 * map's hash, which then goes into the total. Adding, dropping or reordering a draw or a hashed
 * value therefore changes the printed number. The tally counts outcomes across all the maps and is
 * not hashed.
 */
#include "walk.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/clip_move.h"
#include "engine/geometry.h"
#include "engine/mapfile.h"
#include "engine/probes.h"
#include "engine/sprite_shape.h"
#include "engine/world.h"

using namespace tolmar;

namespace collisionwalk {

namespace {

// 64-bit FNV-1a over the little-endian bytes of each value.
class Hash {
 public:
  void add(int32_t v) {
    // Unsigned, so that the shifts take the bytes low end first on any machine, negative values
    // included: -1 adds four bytes of 0xFF.
    auto u = static_cast<uint32_t>(v);
    for (int32_t i = 0; i < 4; ++i) {
      value_ ^= (u >> (8 * i)) & 0xFF;
      value_ *= 1099511628211ull;
    }
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 14695981039346656037ull;
};

// The walk's own random sequence, so that it leaves the game's generator alone.
class Draws {
 public:
  explicit Draws(uint32_t seed) : state_(seed) {}
  int32_t below(int32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so eight are dropped. The
    // result is 0 to n - 1, and n must be positive.
    return static_cast<int32_t>((state_ >> 8) % static_cast<uint32_t>(n));
  }
  int32_t between(int32_t lo, int32_t hi) { return lo + below(hi - lo + 1); }

 private:
  uint32_t state_;
};

// A negative sector marks a body that is outside the world; step() returns it to the start when it
// is next picked.
struct Body {
  int32_t x, y, z;
  int16_t sector;
  int32_t walldist;
  int32_t height;  // of its centre above the floor it stands on
};

struct Bounds {
  int32_t xmin, ymin, xmax, ymax;
};

struct BodySize {
  int32_t walldist, height;
};
constexpr BodySize BODY_SIZES[] = {{164, 6144}, {24, 2048}, {64, 10240}, {300, 3072}};
constexpr int32_t STEP_KINDS = 12;

class Walk {
 public:
  Walk(uint32_t seed, int32_t start_x, int32_t start_y, int32_t start_z, int16_t start_sector, WalkResult& out)
      : draws_(seed), out_(out) {
    for (BodySize size : BODY_SIZES) {
      bodies_.push_back({start_x, start_y, start_z, start_sector, size.walldist, size.height});
    }
    start_ = bodies_[0];
    bounds_ = world_bounds();
  }

  void step() {
    Body& b = bodies_[draws_.below(static_cast<int32_t>(bodies_.size()))];
    // Only the place is restored; the body keeps its own size.
    if (b.sector < 0) b = Body{start_.x, start_.y, start_.z, start_.sector, b.walldist, b.height};
    int32_t kind = draws_.below(STEP_KINDS);
    if (kind < 4) {
      move(b);
    } else if (kind < 6) {
      shoot(b);
    } else if (kind == 6) {
      push(b);
    } else if (kind == 7) {
      probe(b);
    } else if (kind == 8) {
      look(b, bodies_[draws_.below(static_cast<int32_t>(bodies_.size()))]);
    } else if (kind == 9) {
      search(b);
    } else if (kind == 10 && draws_.below(4) == 0) {
      // Reached about once in 48 steps: kind 10, then one draw in four. That second draw is made
      // for kind 10 alone, and the other three outcomes fall through to a move.
      teleport(b);
    } else {
      move(b);
    }
    // The scratch list lengths can differ even where an action's own results agree.
    hash_.add(clip_line_count);
    hash_.add(clip_sector_count);
    ++out_.tally.steps;
  }

  uint64_t hash() const { return hash_.value(); }

 private:
  static Bounds world_bounds() {
    // Starts from wall 0, so the map must have at least one wall.
    Bounds r{walls[0].x, walls[0].y, walls[0].x, walls[0].y};
    for (int32_t w = 0; w < wall_count_total; ++w) {
      r.xmin = std::min(r.xmin, walls[w].x);
      r.ymin = std::min(r.ymin, walls[w].y);
      r.xmax = std::max(r.xmax, walls[w].x);
      r.ymax = std::max(r.ymax, walls[w].y);
    }
    return r;
  }

  void add_body(const Body& b) {
    hash_.add(b.x);
    hash_.add(b.y);
    hash_.add(b.z);
    hash_.add(b.sector);
  }

  // Keeps the body standing on whatever the probe finds beneath it.
  void settle(Body& b) {
    if (b.sector < 0) return;
    int32_t cz = 0, ch = 0, fz = 0, fh = 0;
    probe_floor_and_ceiling(b.x, b.y, b.z, b.sector, &cz, &ch, &fz, &fh, b.walldist, CLIP_MASK_MOVEMENT);
    // Heights grow downwards, so max picks the lower place. With the floor at 0, a height of 6144
    // and a ceiling at -4096, the body goes to -3840, just under the ceiling, and not to -6144.
    b.z = std::max(fz - b.height, cz + 256);
  }

  void move(Body& b) {
    int32_t angle = draws_.below(FULL_TURN);
    int32_t speed = draws_.between(0, 1500);
    uint32_t mask = draws_.below(4) == 0 ? CLIP_MASK_SHOTS : CLIP_MASK_MOVEMENT;
    int32_t flordist = draws_.below(3) == 0 ? 5120 : 1024;
    int32_t hit = move_with_clipping(&b.x, &b.y, &b.z, &b.sector, cosine_at(angle) * speed, sine_at(angle) * speed,
                                     b.walldist, 1024, flordist, mask);
    HitKind kind = decode_hit_word(hit).kind;
    out_.tally.wall_stops += kind == HitKind::wall;
    out_.tally.sprite_stops += kind == HitKind::sprite;
    hash_.add(hit);
    // Settled before it is hashed, so the recorded z is the one the next step starts from.
    settle(b);
    add_body(b);
  }

  // Wider than the body moves with, so that walls it stands beside push it.
  void push(Body& b) {
    int32_t x = b.x, y = b.y;
    int32_t walldist = b.walldist + draws_.between(0, 512);
    int32_t r = push_out_of_walls(&b.x, &b.y, b.z, &b.sector, walldist, 1024, 1024, CLIP_MASK_MOVEMENT);
    out_.tally.pushes += b.x != x || b.y != y;
    out_.tally.pushes_stuck += r != 0;
    hash_.add(r);
    add_body(b);
  }

  void probe(const Body& b) {
    int32_t cz = 0, ch = 0, fz = 0, fh = 0;
    uint32_t mask = draws_.below(2) == 0 ? CLIP_MASK_MOVEMENT : CLIP_MASK_SHOTS;
    // Probes from up to 8192 above the body to 1024 below it, without moving the body.
    int32_t z = b.z - draws_.between(-1024, 8192);
    probe_floor_and_ceiling(b.x, b.y, z, b.sector, &cz, &ch, &fz, &fh, b.walldist, mask);
    HitKind kind = decode_hit_word(fh).kind;
    out_.tally.sprite_floors += kind == HitKind::sprite;
    out_.tally.sector_floors += kind == HitKind::sector;
    for (int32_t v : {cz, ch, fz, fh}) hash_.add(v);
  }

  void look(const Body& a, const Body& b) {
    int32_t seen = test_line_of_sight(a.x, a.y, a.z - draws_.below(4096), a.sector, b.x, b.y,
                                      b.z - draws_.below(4096), b.sector);
    out_.tally.seen += seen == 1;
    out_.tally.unseen += seen == 0;
    hash_.add(seen);
  }

  void shoot(const Body& b) {
    int32_t angle = draws_.below(FULL_TURN);
    int32_t vx = cosine_at(angle), vy = sine_at(angle), vz = draws_.between(-16384, 16384);
    if (draws_.below(16) == 0) vx = vy = 0;  // straight up or down
    uint32_t mask = draws_.below(4) == 0 ? CLIP_MASK_MOVEMENT : CLIP_MASK_SHOTS;
    int16_t hs = 0, hw = 0, hsp = 0;
    int32_t hx = 0, hy = 0, hz = b.z;
    int32_t r = cast_hit_ray(b.x, b.y, b.z, b.sector, vx, vy, vz, &hs, &hw, &hsp, &hx, &hy, &hz, mask);
    out_.tally.ray_walls += hw >= 0;
    out_.tally.ray_sprites += hsp >= 0;
    // A sector with neither a wall nor a sprite means that the ray ended on a floor or ceiling.
    out_.tally.ray_surfaces += hs >= 0 && hw < 0 && hsp < 0;
    out_.tally.ray_misses += hs < 0;
    // The casts give the list a single element type, which the loop needs.
    for (int32_t v : {r, int32_t{hs}, int32_t{hw}, int32_t{hsp}, hx, hy, hz}) hash_.add(v);
  }

  void search(const Body& b) {
    int16_t s = 0, w = 0, sp = 0;
    int32_t distance = 0;
    auto selector = static_cast<uint8_t>(draws_.below(5));
    int32_t z = b.z - draws_.below(2048);
    find_tagged_target(b.x, b.y, z, b.sector, draws_.below(FULL_TURN), &s, &w, &sp, &distance,
                       draws_.between(256, 4096), selector);
    out_.tally.tags_found += s >= 0 || w >= 0 || sp >= 0;
    for (int32_t v : {int32_t{s}, int32_t{w}, int32_t{sp}, distance}) hash_.add(v);
  }

  void teleport(Body& b) {
    int32_t x = draws_.between(bounds_.xmin, bounds_.xmax);
    int32_t y = draws_.between(bounds_.ymin, bounds_.ymax);
    int16_t sector = b.sector;
    // The rectangle around the walls can include points in no sector. The search works on a copy,
    // so a miss leaves the body where it was, and its unchanged place is hashed.
    find_sector_of_point(x, y, &sector);
    if (sector >= 0) {
      b.x = x;
      b.y = y;
      b.sector = sector;
      settle(b);
    }
    add_body(b);
  }

  Draws draws_;
  WalkResult& out_;
  Hash hash_;
  std::vector<Body> bodies_;
  Body start_{};
  Bounds bounds_{};
};

}  // namespace

uint64_t walk_from(const WalkStart& start, int32_t steps, uint32_t seed, WalkResult& out) {
  // The scratch lists are hashed too; each map starts them empty.
  clip_line_count = 0;
  clip_sector_count = 0;
  Walk walk(seed, start.x, start.y, start.z, start.sector, out);
  // With no steps the map still counts as walked, and its hash is the starting value.
  for (int32_t i = 0; i < steps; ++i) walk.step();
  ++out.maps_walked;
  return walk.hash();
}

WalkResult walk_sample_maps(int32_t steps_per_map) {
  WalkResult out;
  Hash total;
  uint32_t seed = 20240615u;
  for (const char* name : WALK_MAPS) {
    std::string buffer = std::string(name) + "\xFF";
    int32_t x = 0, y = 0, z = 0;
    int16_t angle = 0, sector = -1;
    // A map that is skipped uses up no seed, so the maps after it get different seeds from a full
    // run, and maps_walked falls short.
    if (load_map(buffer.data(), &x, &y, &z, &angle, &sector) != 0 || sector < 0) continue;
    uint64_t h = walk_from({x, y, z, sector}, steps_per_map, seed++, out);
    // add() takes 32 bits, so the map's hash goes in as two halves, the low one first.
    total.add(static_cast<int32_t>(h));
    total.add(static_cast<int32_t>(h >> 32));
  }
  out.hash = total.value();
  return out;
}

}  // namespace collisionwalk
