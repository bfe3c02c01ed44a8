// The view traversal: where the bands of a room fall, which sectors a view
// reaches, what it hands to the masked pass, and how walls are ordered.
#include "engine/render_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render_walls.h"
#include "engine/tables.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "render_fixture.h"

using namespace tolmar;
using namespace rendertest;

namespace {

constexpr int32_t EYE_HEIGHT = 9728;

// The row where a plane dz below the eye (negative: above) meets a wall
// `distance` world units ahead, in a 320 x 200 view: horizon + ws dz / (32 depth).
int32_t band_row(int32_t dz, int32_t distance) {
  return 100 + static_cast<int32_t>(std::floor(65536.0 * dz / (32.0 * distance * 256)));
}

bool reached(int32_t s) { return (sector_reached_bits[s >> 3] >> (s & 7)) & 1; }

class RenderView : public RenderTest {
 protected:
  // Two rooms side by side, joined along x = 1024; the second in its own colours.
  void two_rooms(int32_t floor2 = 1024, int32_t ceiling2 = -8192) {
    box(0, 0, 1024, 1024, -8192, 0);
    box(1024, 0, 2048, 1024, ceiling2, floor2);
    testworld::join_portals();
    paint_sector(0, CEILING, FLOOR, WALL);
    paint_sector(1, CEILING, FLOOR_BEYOND, WALL);
  }
};

TEST_F(RenderView, BoxRoomBandsLieOnTheRowsOfTheFormula) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  render(2048, 2048, -EYE_HEIGHT, 0, 100, s);
  const int32_t wall_top = band_row(-24576 + EYE_HEIGHT, 2048), floor_top = band_row(EYE_HEIGHT, 2048);
  ASSERT_EQ(wall_top, 42);
  ASSERT_EQ(floor_top, 138);
  for (int32_t x = 0; x < 320; ++x) {
    for (int32_t y = 0; y < 200; ++y) {
      uint8_t expected = y < wall_top ? CEILING : y < floor_top ? WALL : FLOOR;
      ASSERT_EQ(px(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(RenderView, SymmetricRoomRendersSymmetric) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  wall_from(s, 4096, 0).picnum = solid_tile(DOOR);
  render(1024, 2048, -EYE_HEIGHT, 0, 100, s);
  // The far wall spans the columns the projection gives its ends: 160 -/+ 106.
  for (int32_t x = 0; x < 320; ++x) EXPECT_EQ(px(x, 100) == DOOR, x >= 54 && x <= 266) << x;
  // Column 160 + k mirrors column 160 - k; the side walls' rows are
  // interpolated from opposite ends, so their bands agree within a row.
  for (int32_t k = 1; k < 160; ++k) {
    for (uint8_t colour : {WALL, DOOR, FLOOR}) {
      int32_t left = first_row_of(160 - k, colour), right = first_row_of(160 + k, colour);
      EXPECT_EQ(left < 0, right < 0) << k;
      EXPECT_LE(std::abs(left - right), 1) << k << " colour " << int{colour};
    }
  }
}

// Rooms of a grid seen from the middle of one, looking along +x: the room's
// corners lie exactly on the view's side edges. Ahead a pillar (a missing
// room); to the right, past the pillar, a row of rooms ending in a far wall.
// A wall that only touches the right edge at its corner must not become a
// one-column portal: through it the rooms on the right would be scanned
// before the pillar and their far wall drawn where the pillar stands.
TEST_F(RenderView, CornersOnTheViewEdgesAddNoColumnOfTheirOwn) {
  int16_t here = box(0, 0, 1024, 1024, -8192, 0);
  box(1024, 0, 2048, 1024, -8192, 0);  // ahead; the pillar fills 2048..3072
  for (int32_t x = 0; x < 4096; x += 1024) box(x, 1024, x + 1024, 2048, -8192, 0);
  testworld::join_portals();
  for (int16_t s = 0; s < sector_count; ++s) paint_sector(s, CEILING, FLOOR, WALL);
  wall_from(1, 2048, 0).picnum = solid_tile(DOOR);  // the pillar's face
  struct Eye {
    int32_t x, y;
  };
  // On the diagonal through the corners, and a step off it each way.
  for (Eye eye : {Eye{512, 512}, Eye{517, 509}, Eye{509, 517}}) {
    render(eye.x, eye.y, -4096, 0, 100, here);
    for (int32_t k = 0; k < view_wall_count; ++k)
      EXPECT_FALSE(view_wall_x1[k] == 319 && view_wall_px1[k] >= view_wall_py1[k])
          << "wall " << view_wall_index[k] << " starts on or past the right edge, eye " << eye.x << "," << eye.y;
    // The face spans 160 -/+ 512 / 1536 of the half width, whatever lies beyond.
    for (int32_t x = 110; x <= 210; ++x) EXPECT_EQ(px(x, 100), DOOR) << x << ", eye " << eye.x << "," << eye.y;
    EXPECT_EQ(count_of(CLEAR), 0);
  }
}

TEST_F(RenderView, EyeOnAPortalLineSeesTheNeighbour) {
  two_rooms();
  // Looking along the portal: the portal itself is seen edge-on and dropped.
  render(1024, 100, -4096, 512, 100, 0 + VIEW_SECTOR_GIVEN);
  EXPECT_TRUE(reached(1));
  EXPECT_GT(count_of(FLOOR_BEYOND), 1000);
  EXPECT_GT(count_of(FLOOR), 1000);
  EXPECT_EQ(count_of(CLEAR), 0);
}

TEST_F(RenderView, OneWayWallHidesWhatLiesBehindIt) {
  two_rooms();
  render(512, 512, -4096, 0, 100, 0);
  EXPECT_TRUE(reached(1));
  EXPECT_GT(count_of(FLOOR_BEYOND), 0);

  Wall& portal = wall_from(0, 1024, 0);
  portal.cstat = WALL_ONE_WAY;
  portal.mask_tile = solid_tile(DOOR);
  render(512, 512, -4096, 0, 100, 0);
  EXPECT_FALSE(reached(1));
  EXPECT_EQ(count_of(FLOOR_BEYOND), 0);
  EXPECT_GT(count_of(DOOR), 0);
  EXPECT_EQ(count_of(CLEAR), 0);
}

TEST_F(RenderView, GivenSectorIsUsedAsItIsEvenWithTheEyeOutside) {
  two_rooms();
  render(512, 512, -4096, 0, 100, 1);
  EXPECT_TRUE(reached(0)) << "a hint is corrected to the sector that holds the eye";
  EXPECT_GT(count_of(FLOOR), 0);
  render(512, 512, -4096, 0, 100, 1 + VIEW_SECTOR_GIVEN);
  EXPECT_FALSE(reached(0));
  EXPECT_EQ(count_of(FLOOR), 0);
  EXPECT_GT(count_of(FLOOR_BEYOND), 0);
}

TEST_F(RenderView, SpritesReachTheListByTheirKindAndPlace) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  struct Case {
    int32_t x, y;
    uint16_t cstat;
    uint8_t xrepeat;
    bool listed;
  };
  // The eye at (2048, 2048) looks along +x.
  const Case cases[] = {
      {3000, 2048, 0, 32, true},                   // a face sprite ahead
      {2048, 3000, 0, 32, false},                  // beside the eye: not in front
      {1000, 2048, 0, 32, false},                  // behind
      {1000, 2048, SPRITE_ALIGN_WALL, 32, true},   // wall sprites may reach across
      {1000, 2048, SPRITE_ALIGN_FLOOR, 32, true},  // and floor sprites
      {3000, 2048, 0, 0, false},                   // no width
      {3000, 2048, SPRITE_INVISIBLE, 32, false},
  };
  std::set<int16_t> expected;
  for (const Case& c : cases) {
    int16_t i = allocate_sprite(s, 0);
    sprites[i].x = c.x;
    sprites[i].y = c.y;
    sprites[i].cstat = c.cstat;
    sprites[i].xrepeat = c.xrepeat;
    sprites[i].yrepeat = 32;
    if (c.listed) expected.insert(i);
  }
  render(2048, 2048, -EYE_HEIGHT, 0, 100, s);
  std::set<int16_t> listed;
  for (int32_t i = 0; i < visible_sprite_count; ++i) {
    const VisibleSprite& v = visible_sprites[i];
    listed.insert(v.owner_sprite);
    EXPECT_EQ(v.x, sprites[v.owner_sprite].x);
  }
  EXPECT_EQ(listed, expected);

  for (int32_t i = 0; i < MAX_VISIBLE_SPRITES + 50; ++i) {
    int16_t k = allocate_sprite(s, 0);
    sprites[k].x = 3000;
    sprites[k].y = 2048;
    sprites[k].xrepeat = sprites[k].yrepeat = 8;
  }
  render(2048, 2048, -EYE_HEIGHT, 0, 100, s);
  EXPECT_EQ(visible_sprite_count, MAX_VISIBLE_SPRITES);
}

TEST_F(RenderView, PortalsHandTheirMaskedLayerAndOccludersToTheMaskedPass) {
  // The room behind is higher and deeper: things in it can stand above and
  // below the opening, which has a see-through layer.
  two_rooms(1024, -12000);
  Wall& portal = wall_from(0, 1024, 0);
  portal.cstat = 0x10;
  render(512, 512, -4096, 0, 100, 0);
  ASSERT_EQ(masked_wall_count, 1);
  const int32_t z = masked_walls[0];
  EXPECT_EQ(&walls[view_wall_index[z]], &portal);
  int32_t above = -1, below = -1;
  for (int32_t i = 0; i < occluder_count; ++i) {
    if (occluder_walls[i] != z) continue;
    if (occluder_kinds[i] == OCCLUDER_ABOVE) above = occluder_starts[i];
    if (occluder_kinds[i] == OCCLUDER_BELOW) below = occluder_starts[i];
  }
  ASSERT_GE(above, 0);
  ASSERT_GE(below, 0);
  // The saved rows are the opening's: below this room's ceiling, above its
  // floor (a column a nearer wall closed first keeps its closed limits).
  int32_t open = 0;
  for (int32_t x = view_wall_x1[z]; x <= view_wall_x2[z]; ++x) {
    int32_t top = occluder_rows[above + x - view_wall_x1[z]], bottom = occluder_rows[below + x - view_wall_x1[z]];
    if (top > bottom) continue;
    ++open;
    EXPECT_GT(top, 0) << x;
    EXPECT_LT(bottom, view_height) << x;
    EXPECT_EQ(px(x, top - 1), CEILING) << x;
    EXPECT_EQ(px(x, bottom), FLOOR) << x;
  }
  EXPECT_GE(open, 300);
  // Every solid wall drawn hides what lies behind it.
  int32_t whole = 0;
  for (int32_t i = 0; i < occluder_count; ++i) whole += occluder_kinds[i] == OCCLUDER_WHOLE;
  EXPECT_GE(whole, 3);
}

// View walls set by hand, in view space (x sideways, y depth).
void set_view_wall(int32_t k, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  view_wall_px1[k] = x1;
  view_wall_py1[k] = y1;
  view_wall_px2[k] = x2;
  view_wall_py2[k] = y2;
}

TEST(WallOrder, NearerFartherCollinearAndCrossing) {
  struct Case {
    int32_t a[4], b[4];
    int32_t result;
  };
  const Case cases[] = {
      {{-100, 1000, 100, 1000}, {-100, 2000, 100, 2000}, 0},   // the first is nearer
      {{-100, 2000, 100, 2000}, {-100, 1000, 100, 1000}, 1},   // the second is nearer
      {{-100, 1000, 100, 1000}, {200, 1000, 300, 1000}, -1},   // on one line
      {{-100, 1000, 100, 3000}, {-100, 3000, 100, 1000}, -2},  // crossing
      {{-300, 1000, -100, 1000}, {100, 500, 100, 3000}, 0},    // the second's line passes behind the first
  };
  for (const Case& c : cases) {
    set_view_wall(0, c.a[0], c.a[1], c.a[2], c.a[3]);
    set_view_wall(1, c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_EQ(wall_in_front(0, 1), c.result) << c.a[0] << "," << c.a[1] << " against " << c.b[0] << "," << c.b[1];
  }
}

TEST_F(RenderView, ColumnTablesFollowTheirDefinitions) {
  int16_t s = box(0, 0, 4096, 4096, -24576, 0);
  paint_sector(s, CEILING, FLOOR, WALL);
  render(2048, 2048, -EYE_HEIGHT, 0, 100, s);
  const int32_t c = row_table_centre;
  const int64_t divisor = int64_t{320} * aspect_inverse;
  EXPECT_EQ(row_reciprocal[c], 1 << 28);
  EXPECT_EQ(row_reciprocal[c + 3], (1 << 28) / 4);
  EXPECT_EQ(row_reciprocal[c - 3], -(1 << 28) / 2);
  EXPECT_EQ(row_distance_scale[c + 3], static_cast<int32_t>((int64_t{(1 << 28) / 4} << 14) / divisor));
  EXPECT_EQ(row_distance_scale[c - 1], static_cast<int32_t>((int64_t{1} << 43) / divisor));
  // The columns' angles run from -45 to +45 degrees, symmetric about the middle.
  // (The arctangent table is taken half a step off its index.)
  EXPECT_NEAR(column_angle[160], 0, 1);
  EXPECT_NEAR(column_angle[0], -256, 2);
  for (int32_t k = 1; k < 160; ++k) EXPECT_NEAR(column_angle[160 + k], -column_angle[160 - k], 3) << k;
  EXPECT_EQ(voxel_distance_table[7], (320 << 20) / 7);
  EXPECT_EQ(column_tables_width, 320);
  EXPECT_EQ(column_tables_aspect, aspect_inverse);
}

}  // namespace

namespace {

TEST_F(RenderView, MirrorViewKeepsToItsSectorsPortalColumns) {
  two_rooms();
  mirror_pending = 1;
  render(200, 512, -4096, 0, 100, 0 + VIEW_SECTOR_GIVEN);
  EXPECT_EQ(mirror_pending, 0);
  // The portal, 824 units ahead and 1024 wide, covers the columns 160 -/+ 99.
  EXPECT_EQ(mirror_x1, 61);
  EXPECT_EQ(mirror_x2, 259);
  for (int32_t x = 0; x < 320; ++x) {
    bool inside = x >= mirror_x1 && x <= mirror_x2;
    EXPECT_EQ(first_row_of(x, CLEAR) < 0, inside) << x;
  }
  // Its rows as the mirror's own bunch left them: this room's ceiling and floor at the portal.
  EXPECT_EQ(mirror_y1, band_row(-8192 + 4096, 824));
  EXPECT_EQ(mirror_y2, band_row(4096, 824));
  EXPECT_GT(count_of(FLOOR_BEYOND), 0);
}

TEST_F(RenderView, GreyStereoPagesAreSeenFromTwoEyes) {
  two_rooms();
  ASSERT_EQ(set_video_mode(6, 320, 200), 0);
  ASSERT_EQ(view_width, 376);
  std::vector<uint8_t> pages[2];
  for (int32_t page : {0, 1}) {
    active_page = page;
    std::memset(frame_memory, CLEAR, 2 * STEREO_PAGE_BYTES);
    render_view(512, 512, -4096, 0, 100, 0);
    EXPECT_EQ(frame_pixels, frame_memory + page * STEREO_PAGE_BYTES);
    pages[page].assign(frame_pixels, frame_pixels + 320 * 200);
    // The whole page is drawn; nothing past it, nor on the other page.
    EXPECT_EQ(std::count(pages[page].begin(), pages[page].end(), CLEAR), 0) << page;
    for (int32_t i = 320 * 200; i < STEREO_PAGE_BYTES; ++i) ASSERT_EQ(frame_pixels[i], CLEAR) << page;
    const uint8_t* other = frame_memory + (1 - page) * STEREO_PAGE_BYTES;
    EXPECT_EQ(std::count(other, other + STEREO_PAGE_BYTES, CLEAR), STEREO_PAGE_BYTES) << page;
  }
  EXPECT_NE(pages[0], pages[1]);
}

}  // namespace
