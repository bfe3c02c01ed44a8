// Sprite animation of the visible list: frames by direction and action,
// shading, hiding, interpolation and the copies it appends.
#include "view/sprite_frames.h"

#include "actors/gamedef.h"
#include "engine/engine_math.h"
#include "view_fixture.h"

namespace {

using namespace tolmar;
using namespace viewtest;

constexpr int16_t ACTOR_PICTURE = 6000;  // frames 6000.. made by the test
// Both cells lie below the script_code_end of 200 set by the fixture, and TearDown wipes the same
// 200 cells.
constexpr int32_t ACTION_CELL = 100;
constexpr int32_t HEADER_CELL = 120;

// Builds a one-action script and ten small tiles in a sample room, so tests can place actors, list
// them as the engine would and read back what choose_sprite_frames makes of the entries.
class SpriteFrames : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    load_sample_map("TROOM.MAP");
    room = players[0].current_sector;
    floor = sectors[room].floor_height;
    // Only frames 0 to 9 get tiles. Later ones are empty on purpose, for the fallback test.
    for (int16_t t = ACTOR_PICTURE; t < ACTOR_PICTURE + 10; ++t) make_fixed_tile(t, 8, 8);
    script_code_end = 200;
    set_action(5);
    actor_code_by_picture[ACTOR_PICTURE] = HEADER_CELL;
  }
  void TearDown() override {
    std::memset(script_cells, 0, sizeof script_cells[0] * 200);
    script_code_end = 0;
    ViewTest::TearDown();
  }
  // Writes an action whose cells begin with its first frame and hold the number of views in the
  // third. The picture is the actor's own plus the first frame, plus the frame offset times the
  // views, plus the view seen.
  static void set_action(int64_t views, int64_t first = 0) {
    script_cells[ACTION_CELL + 0] = first;
    script_cells[ACTION_CELL + 1] = 4;
    script_cells[ACTION_CELL + 2] = views;
    script_cells[ACTION_CELL + 3] = 1;
    script_cells[ACTION_CELL + 4] = 8;
  }
  // An actor of the test's picture at (x, y) on the floor, facing `ang`.
  int16_t actor(int32_t x, int32_t y, int16_t ang, int16_t status = 1) {
    int16_t i = allocate_sprite(room, status);
    SpriteRecord& s = sprites[i];
    s.x = x, s.y = y, s.z = floor, s.ang = ang;
    s.picnum = ACTOR_PICTURE;
    s.xrepeat = s.yrepeat = 40;
    // The actor owns itself and its last place equals its present one, so nothing is interpolated
    // unless a test changes it.
    s.owner_sprite = i;
    ActorState& a = actor_states[i];
    a.prev_x = x, a.prev_y = y, a.prev_z = floor;
    a.floor_under = floor;
    a.script_temps[TEMP_ACTION] = ACTION_CELL;
    return i;
  }
  // The sprite listed as the engine lists it.
  static VisibleSprite& list(int16_t i) {
    VisibleSprite& t = visible_sprites[visible_sprite_count++];
    // A copy: what the frame choice does to the entry must not reach the world's sprite, which
    // owner_sprite still points to.
    t = sprites[i];
    t.owner_sprite = i;
    return t;
  }
  int16_t room = 0;
  int32_t floor = 0;
};

TEST_F(SpriteFrames, FiveViewsPickTheFrontFrameFromTheFrontAndTheBackFrameFromBehind) {
  const int16_t i = actor(2048, 2048, 0);
  // The actor faces along +x, so an eye at +1024 sees frame 0 and one behind sees frame 4. Five
  // views cover eight directions because the frames between serve both sides, mirrored on one of
  // them.
  const struct {
    int32_t dx, dy;
    int16_t frame;
    bool mirrored;
  } views[] = {{1024, 0, 0, false}, {-1024, 0, 4, false}, {1024, 1024, 1, true}, {1024, -1024, 1, false}};
  for (const auto& v : views) {
    visible_sprite_count = 0;
    list(i);
    choose_sprite_frames(2048 + v.dx, 2048 + v.dy, 0, 65536);
    EXPECT_EQ(visible_sprites[0].picnum, ACTOR_PICTURE + v.frame) << v.dx << "," << v.dy;
    EXPECT_EQ((visible_sprites[0].cstat & SPRITE_FLIP_X) != 0, v.mirrored) << v.dx << "," << v.dy;
    EXPECT_EQ(actor_states[i].shown_picture, ACTOR_PICTURE + v.frame);
  }
}

TEST_F(SpriteFrames, AnEmptyFrameFallsBackTowardTheFirst) {
  const int16_t i = actor(2048, 2048, 0);
  actor_states[i].script_temps[TEMP_FRAME_OFFSET] = 3;  // frames 15.. have no tiles
  list(i);
  choose_sprite_frames(2048 + 1024, 2048, 0, 65536);
  // Offset 3 with five views asks for frame 15. The search steps back by five, finds 10 empty too
  // and stops at 5.
  EXPECT_EQ(visible_sprites[0].picnum, ACTOR_PICTURE + 5);
}

TEST_F(SpriteFrames, AFrameOutsideTheTilesHidesTheSprite) {
  // The picture becomes 6000 + 100000, outside the tile tables, so it must be caught before any
  // table is read with it.
  set_action(5, 100000);
  const int16_t i = actor(2048, 2048, 0);
  list(i);
  choose_sprite_frames(2048 + 1024, 2048, 0, 65536);
  EXPECT_EQ(visible_sprites[0].xrepeat, 0);
  EXPECT_EQ(visible_sprites[0].yrepeat, 0);
}

TEST_F(SpriteFrames, EightViewsNeverMirror) {
  set_action(8);
  const int16_t i = actor(2048, 2048, 0);
  // Set beforehand, so the test shows that the flag is cleared and not merely left alone.
  sprites[i].cstat = SPRITE_FLIP_X;
  list(i);
  choose_sprite_frames(2048, 2048 + 1024, 1024 + 512, 65536);
  EXPECT_EQ(visible_sprites[0].cstat & SPRITE_FLIP_X, 0);
  // -384 >> 8 is -2, and & 7 turns that into view 6. The view angle decides here, since each of
  // the eight directions has its own frame.
  EXPECT_EQ(visible_sprites[0].picnum, ACTOR_PICTURE + (((0 + 1152 - 1536) >> 8) & 7));
}

TEST_F(SpriteFrames, ActorsStandBetweenTheirLastTwoPlaces) {
  const int16_t i = actor(2048, 2048, 0);
  actor_states[i].prev_x = 1024;
  actor_states[i].prev_z = floor - 512;
  list(i);
  // 16384 is a quarter of 65536, so the actor is drawn a quarter of the way from its last place to
  // its present one.
  choose_sprite_frames(0, 0, 0, 16384);
  EXPECT_EQ(visible_sprites[0].x, 1024 + 256);
  EXPECT_EQ(visible_sprites[0].z, floor - 384);
}

TEST_F(SpriteFrames, ANegativeShownPictureHoldsTheEntryAndCountsUp) {
  const int16_t i = actor(2048, 2048, 0);
  actor_states[i].shown_picture = -2;
  actor_states[i].prev_x = 0;
  list(i);
  // A fraction of 0 would normally draw the actor at its last x of 0. The negative count suspends
  // that, and the picture choice with it, for this frame.
  choose_sprite_frames(0, 0, 0, 0);
  EXPECT_EQ(visible_sprites[0].x, 2048);
  EXPECT_EQ(visible_sprites[0].picnum, ACTOR_PICTURE);
  EXPECT_EQ(actor_states[i].shown_picture, -1);
}

TEST_F(SpriteFrames, ShadowsUnderActorsButNotPastTheListsRoom) {
  game_settings.shadows_on = 1;
  const int16_t i = actor(2048, 2048, 0, 13);  // a dummy player casts a shadow
  list(i);
  choose_sprite_frames(0, 0, 0, 65536);
  ASSERT_EQ(visible_sprite_count, 2);
  const VisibleSprite& shadow = visible_sprites[1];
  EXPECT_EQ(shadow.statnum, APPENDED_ENTRY_STATUS);
  EXPECT_EQ(shadow.z, floor);
  // The shadow is the actor's own picture flattened to an eighth of its height: 40 >> 3 = 5.
  EXPECT_EQ(shadow.yrepeat, 40 >> 3);
  EXPECT_EQ(shadow.remap, 4);
  EXPECT_NE(shadow.cstat & SPRITE_TRANSLUCENT, 0);
  // Listing the actor fills the last place that may be used, so the shadow has to be dropped and
  // not written past the limit.
  visible_sprite_count = APPEND_LIMIT - 1;
  list(i);
  choose_sprite_frames(0, 0, 0, 65536);
  EXPECT_EQ(visible_sprite_count, APPEND_LIMIT);
}

TEST_F(SpriteFrames, NoShadowWhenTheEyeIsBelowTheFloor) {
  game_settings.shadows_on = 1;
  const int16_t i = actor(2048, 2048, 0, 13);
  // Heights grow downward, so adding 100 puts the eye under the floor.
  players[0].z = floor + 100;
  list(i);
  choose_sprite_frames(0, 0, 0, 65536);
  EXPECT_EQ(visible_sprite_count, 1);
}

TEST_F(SpriteFrames, InAOnePlayerGameThePlayersSpriteHidesUnlessSeenFromBehind) {
  const int16_t own = players[0].sprite;
  list(own);
  choose_sprite_frames(0, 0, 0, 65536);
  EXPECT_EQ(visible_sprites[0].xrepeat, 0);
  // Only the entry loses its owner.
  EXPECT_EQ(visible_sprites[0].owner_sprite, -1);
  EXPECT_EQ(sprites[own].owner_sprite, own);  // the world's sprite keeps its owner
  players[0].behind_view = 1;
  visible_sprite_count = 0;
  list(own);
  choose_sprite_frames(0, 0, 0, 65536);
  EXPECT_EQ(visible_sprites[0].xrepeat, 42);
  EXPECT_NE(visible_sprites[0].cstat & SPRITE_TRANSLUCENT, 0);
  // Downward is positive: the body is drawn 10240 below the player's eye height.
  EXPECT_EQ(visible_sprites[0].z, players[0].z + 10240);
}

TEST_F(SpriteFrames, TheOwnSpriteShowsInAMirror) {
  const int16_t own = players[0].sprite;
  list(own);
  // A global that later tests would see, so it is put back before the checks. It makes the sprite
  // show although behind_view is off.
  drawing_reflection = 1;
  choose_sprite_frames(0, 0, 0, 65536);
  drawing_reflection = 0;
  EXPECT_EQ(visible_sprites[0].xrepeat, 42);
}

TEST_F(SpriteFrames, MarkersEffectorsAndLockedContentHide) {
  const int16_t marker = actor(100, 100, 0, 0), effector = actor(200, 200, 0, 3), poster = actor(300, 300, 0, 0);
  sprites[marker].picnum = 3190;
  sprites[effector].picnum = 1;
  sprites[poster].picnum = 568;
  // The poster hides only because of this setting. The marker and the effector are hidden by their
  // pictures.
  game_settings.adult_lock = 1;
  for (int16_t i : {marker, effector, poster}) list(i);
  choose_sprite_frames(0, 0, 0, 65536);
  for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(visible_sprites[j].xrepeat, 0) << j;
}

TEST_F(SpriteFrames, TheDemoCameraBlinksWhileRecording) {
  const int16_t effector = actor(200, 200, 0, 3);
  sprites[effector].picnum = 1;
  // This tag makes the effector the demo camera, which is drawn as picture 12 while recording and
  // not hidden like other effectors.
  sprites[effector].lotag = 27;
  game_settings.demo_state = DEMO_RECORDING;
  // The blinking follows the clock, so it is pinned to a moment when the camera shows.
  game_clock.store(8);
  list(effector);
  choose_sprite_frames(0, 0, 0, 65536);
  EXPECT_EQ(visible_sprites[0].picnum, 12);
  EXPECT_NE(visible_sprites[0].xrepeat, 0);
}

TEST_F(SpriteFrames, SpritesInAMirrorsRoomHide) {
  const int16_t i = actor(2048, 2048, 0);
  sectors[room].floor_tile = MIRROR_PICTURE;
  list(i);
  choose_sprite_frames(0, 0, 0, 65536);
  EXPECT_EQ(visible_sprites[0].xrepeat, 0);
}

TEST_F(SpriteFrames, ShadeFollowsTheSectorUnlessTheSpriteKeepsItsOwn) {
  const int16_t lamp = actor(100, 100, 0, 0), fireball = actor(200, 200, 0, 0);
  sprites[fireball].picnum = 1360;
  sprites[fireball].shade = 8;
  sectors[room].floor_shade = 20;
  // With no ceiling flags set, the shade comes from the floor.
  sectors[room].ceiling_flags = 0;
  list(lamp);
  list(fireball);
  choose_sprite_frames(0, 0, 0, 65536);
  EXPECT_EQ(visible_sprites[0].shade, 20);
  // The fireball ends up with neither its own 8 nor the room's 20: it is forced to full
  // brightness.
  EXPECT_EQ(visible_sprites[1].shade, -127);
  EXPECT_EQ(visible_sprites[1].picnum, 1360 + 4);
}

TEST_F(SpriteFrames, ABrokenViewscreenShowsStaticFromItsOwnRandomNumbers) {
  const int16_t camera = actor(100, 100, 0, 1), screen = actor(200, 200, 0, 6);
  sprites[screen].picnum = 499;
  sprites[screen].owner_sprite = camera;
  // The screen names the camera as its owner, and a nonzero counter there means broken.
  actor_states[camera].script_temps[TEMP_COUNTER] = 1;
  current_camera_sprite = screen;
  random_state = 12345;
  list(screen);
  choose_sprite_frames(0, 0, 0, 65536);
  EXPECT_EQ(visible_sprites[0].picnum, 351);
  EXPECT_EQ(visible_sprites[0].xrepeat, 48);
  // Drawing must not advance the game's random numbers, or the game's course would depend on how
  // many frames were drawn.
  EXPECT_EQ(random_state, 12345u);
}

TEST_F(SpriteFrames, AnOwnerlessPlayerSpriteTakesItsDirectionFrames) {
  const int16_t body = actor(2048, 2048, 0, 0);
  sprites[body].picnum = PLAYER_PICTURE;
  sprites[body].owner_sprite = -1;
  // A player sprite keeps its player's number in vel_y, which is how the palette of players[0] is
  // found without an owner.
  sprites[body].vel_y = 0;
  players[0].color_palette = 9;
  actor_states[body].floor_under = floor + 20000;  // in the air
  list(body);
  choose_sprite_frames(2048 - 1024, 2048, 0, 65536);
  // The eye is behind the body, which gives view 4, and being off the ground adds 60.
  EXPECT_EQ(visible_sprites[0].picnum, PLAYER_PICTURE + 4 + 60);
  EXPECT_EQ(visible_sprites[0].remap, 9);
}

TEST_F(SpriteFrames, OtherPlayersHoldTheirWeapons) {
  start_player_chain(2);
  game_settings.draw_player_weapons = 1;
  const int16_t other = actor(2048, 2048, 0, 10);
  sprites[other].picnum = PLAYER_PICTURE;
  sprites[other].vel_y = 1;
  sprites[other].extra = 50;
  players[1].sprite = other;
  players[1].weapon = WEAPON_PIPEBOMB;
  players[1].z = floor - 9728;
  // Keeps the height the same at any point between two tics, since the weapon is placed from it.
  players[1].prev_z = players[1].z;
  list(other);
  choose_sprite_frames(0, 0, 0, 65536);
  // The second entry is the weapon, appended after the player who holds it.
  ASSERT_EQ(visible_sprite_count, 2);
  EXPECT_EQ(visible_sprites[1].picnum, 26);
  EXPECT_EQ(visible_sprites[1].xrepeat, 10);
  EXPECT_EQ(visible_sprites[1].z, players[1].z - 3072);
}

}  // namespace
