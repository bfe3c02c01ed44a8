// The use action: touch triggers, the Open key at doors and switches,
// viewscreens, the things a player can use, the money cheat.
#include "engine/tiles.h"
#include "platform/input.h"
#include "sector_fixture.h"

namespace {

using namespace tolmar;
using sectortest::calls;
using sectortest::SectorTest;
using sectortest::str;

// The tests pass this as the whole button word, so no other button is down with Open. The Escape
// step of the camera test uses bit 31 of the same word.
constexpr uint32_t OPEN = 1u << 29;
// Sprites the use key reaches: the search meets them within their picture.
constexpr int16_t USABLE_PICTURES[] = {142, 499, 563, 569, 1069};

// A room R with a ceiling door D in its east wall and a hall H beyond; the
// player stands in R 512 short of the door, facing it.
class UseAction : public SectorTest {
 protected:
  // The case loop of the touch trigger test calls this again, so the sector and sprite indices are
  // assigned afresh here and must not be kept from an earlier world.
  void SetUp() override {
    SectorTest::SetUp();
    // Two extra corners cut the east wall in three, so that its middle part, y 1024 to 3072, has
    // the same end points as the door's west side. The hall's west wall is cut alike; without
    // matching corners the sectors would have no whole wall in common to join.
    room = testworld::add_sector({{{0, 0}, {4096, 0}, {4096, 1024}, {4096, 3072}, {4096, 4096}, {0, 4096}}}, -16384,
                                 0);
    // Ceiling and floor both at 0 make the door shut. Heights grow downwards, so opening it takes
    // the ceiling to negative values.
    door = box(4096, 1024, 4608, 3072, 0, 0);
    hall = testworld::add_sector(
        {{{4608, 0}, {8192, 0}, {8192, 4096}, {4608, 4096}, {4608, 3072}, {4608, 1024}}}, -16384, 0);
    join();
    sectors[door].lotag = 20;
    // Sets the speed: with 64 here the first test expects the ceiling to move 256 a tick, four
    // times the value.
    sectors[door].extra = 64;
    me = add_player(0, 3584, 2048, -PLAYER_EYE_HEIGHT, room);
    // With a picture of size zero the search would have nothing to meet. The tables are global, so
    // TearDown has to set them back or the sizes would leak into other tests.
    for (int16_t picture : USABLE_PICTURES) tile_width[picture] = tile_height[picture] = 32;
  }
  void TearDown() override {
    for (int16_t picture : USABLE_PICTURES) tile_width[picture] = tile_height[picture] = 0;
    SectorTest::TearDown();
  }
  // A sprite of the picture on the line the player faces, 316 ahead.
  int16_t usable(int16_t picture, int16_t lotag, int16_t hitag = 0) {
    // At x 3900 the sprite is nearer than the door at 4096, so a search from 3584 meets it first.
    // A test can then tell from the door whether the use stopped at the sprite or went on.
    int16_t i = sprite(room, 3900, 2048, -8000, picture, lotag, hitag, 6);
    sprites[i].xrepeat = sprites[i].yrepeat = 32;
    return i;
  }
  // Leaves the latch alone, so two calls in a row with OPEN stand for a key held down.
  void use(uint32_t buttons) {
    current_inputs[0].buttons = buttons;
    player_use(0);
  }
  // Presses Open once: released first so that the latch lets it act.
  void press_open() {
    use(0);
    use(OPEN);
  }
  // Tells that this height is being animated, not which way it goes; the direction has to be read
  // from sector_anim_goals.
  bool moving(AnimTarget t) const { return find_sector_anim(t) >= 0; }
  // The place is held both in the player record and in his sprite, so the two change together and
  // the sprite is moved to the sector as well. The eye height z is not set: callers stay on a
  // floor at height 0.
  void stand(int32_t x, int32_t y, int16_t sector, int16_t yaw) {
    PlayerState& p = players[0];
    p.x = p.prev_x = x;
    p.y = p.prev_y = y;
    p.yaw = p.prev_yaw = yaw;
    p.current_sector = sector;
    sprites[me].x = x;
    sprites[me].y = y;
    sprites[me].ang = yaw;
    move_sprite_to_sector(me, sector);
  }
  int16_t room = -1, door = -1, hall = -1, me = -1;
};

TEST_F(UseAction, OpenAtADoorOpensItAStepATickAndASecondOpenClosesIt) {
  press_open();
  ASSERT_TRUE(moving(ceiling_of(door)));
  for (int32_t tick = 1; tick <= 4; ++tick) {
    run_sector_animations();
    EXPECT_EQ(sectors[door].ceiling_height, -256 * tick);
  }
  // The press above left the key down, so neither of these calls follows a release.
  use(OPEN);
  use(OPEN);
  // The tag is a signed 16 bit field and turns negative with 0x8000 set, hence the mask. The bit
  // is on after the opening press and gone after the closing one.
  EXPECT_EQ(sectors[door].lotag & 0xFFFF, 20 | 0x8000) << "held down, the key acts once";
  press_open();
  EXPECT_EQ(sector_anim_goals[find_sector_anim(ceiling_of(door))], 0) << "the second press closes it";
  EXPECT_EQ(sectors[door].lotag, 20);
  // Four steps of 256 left the ceiling at -1024, so four ticks bring it back; the other four show
  // that it stops at its goal and does not run past 0.
  for (int tick = 0; tick < 8; ++tick) run_sector_animations();
  EXPECT_EQ(sectors[door].ceiling_height, 0);
}

TEST_F(UseAction, LockedDoorsAndDoorsWithActivatorsStayShut) {
  sectors[door].lotag = static_cast<int16_t>(20 | SECTOR_TAG_LOCKED);
  press_open();
  EXPECT_EQ(sector_anim_count, 0);
  // The lock is taken off first, so that the activator placed next is the one thing left to keep
  // the door shut.
  sectors[door].lotag = 20;
  sprite(door, 4300, 2048, 0, 2, 77, 0, 8);
  press_open();
  EXPECT_EQ(sector_anim_count, 0) << "worked by its switch alone";
}

TEST_F(UseAction, TheKeyWorksTheLiftTheFirstPlayerStandsInWhenItFindsNothingElse) {
  sectors[room].lotag = 16;
  sectors[room].extra = 32;
  // Lifts the floors beyond the room to -4096, which is 4096 above its own floor at 0, so that the
  // lift has another level to go to.
  sectors[hall].floor_height = -4096;
  sectors[door].floor_height = sectors[door].ceiling_height = -4096;
  stand(1024, 2048, room, 1024);  // facing the far west wall
  press_open();
  EXPECT_TRUE(moving(floor_of(room)));
}

TEST_F(UseAction, TouchTriggersOfTheSectorActOnce) {
  struct Case {
    // Unsigned, so that the table and the switch below can use 65534 and 65535; the cast into the
    // sector stores them as -2 and -1.
    uint16_t lotag;
    int16_t hitag;
    int32_t level;
    bool coop;
    bool viewed;
  };
  const Case cases[] = {{32767, 0, 0, false, true}, {65534, 33, 0, false, true}, {65535, 0, 5, false, true},
                        {10042, 0, 0, false, true}, {10042, 0, 0, false, false}, {10042, 0, 0, true, false},
                        {16000, 0, 0, false, true}};
  for (const Case& c : cases) {
    SetUp();
    start_player_chain(2);
    game_settings.player_count = 2;
    add_player(1, 1000, 1000, -PLAYER_EYE_HEIGHT, room);
    viewed_player = c.viewed ? 0 : 1;
    game_settings.game_mode = c.coop ? GAME_MODE_COOPERATIVE : 0;
    game_settings.level = c.level;
    game_settings.episode = 1;
    sectors[room].lotag = static_cast<int16_t>(c.lotag);
    sectors[room].hitag = c.hitag;
    use(OPEN);
    EXPECT_EQ(sectors[room].lotag, 0) << c.lotag;
    PlayerState& p = players[0];
    switch (c.lotag) {
      case 32767:
        EXPECT_EQ(p.secrets_found, 1);
        EXPECT_EQ(p.quote_number, 9);
        EXPECT_EQ(sector_anim_count, 0) << "the use stops there";
        break;
      case 65534:
        EXPECT_EQ(p.exit_sound_timer, 208);
        EXPECT_EQ(p.exit_sound, 33);
        break;
      case 65535:
        EXPECT_EQ(players[0].flow_flags, FLOW_LEVEL_DONE);
        EXPECT_EQ(players[1].flow_flags, FLOW_LEVEL_DONE);
        // The level-end switch differs here: in episode 1 it goes from 5 to 6, as the switch tests
        // show.
        EXPECT_EQ(game_settings.level, 0) << "an exit sector wraps after level index 5 in every episode";
        EXPECT_EQ(game_settings.level_choice, 0);
        break;
      default:
        // The sound number is the tag less 10000, so 10042 plays 42. It is heard when its player
        // is the viewed one or the game is cooperative; the 16000 row expects no sound 42, just
        // the cleared tag and the opening door.
        bool heard = c.lotag == 10042 && (c.viewed || c.coop);
        EXPECT_EQ(sectortest::count_calls("sound 42 " + str(me)), heard ? 1 : 0);
        EXPECT_TRUE(moving(ceiling_of(door))) << "sound places go on with the use";
    }
  }
}

TEST_F(UseAction, TheLevelEndSectorContinuesAfterASecretLevel) {
  game_settings.secret_exit_taken = 4;
  game_settings.level = 9;
  sectors[room].lotag = -1;
  // No button is down: standing in the sector is enough. The remembered level 4 wins over the one
  // after 9 and is then cleared, so that it serves once.
  use(0);
  EXPECT_EQ(game_settings.level, 4);
  EXPECT_EQ(game_settings.secret_exit_taken, 0);
}

TEST_F(UseAction, DeadAndTypingPlayersUseNothing) {
  sprites[me].extra = 0;
  press_open();
  EXPECT_EQ(sector_anim_count, 0);
  // One point of health makes him alive again, so the second half rests on the message flag alone.
  sprites[me].extra = 1;
  players[0].flow_flags = FLOW_MESSAGE_ENTRY;
  press_open();
  EXPECT_EQ(sector_anim_count, 0);
}

TEST_F(UseAction, TheMoneyCheatThrowsTwoPiecesWithThreeDrawsEach) {
  game_settings.money_cheat = 1;
  // The test runs the same generator beside the game. From 17 the first state is 468938558, whose
  // upper 16 bits give 7155, so the first piece lies 7155 above the player's sprite.
  random_state = 17;
  uint32_t state = 17;
  std::vector<int32_t> draws;
  for (int i = 0; i < 6; ++i) {
    state = state * 27584621u + 1u;
    draws.push_back(static_cast<int32_t>(state >> 16));
  }
  use(OPEN);
  std::vector<int16_t> money;
  for (int16_t i : testworld::status_list(5)) {
    if (sprites[i].picnum == 1233) money.push_back(i);
  }
  ASSERT_EQ(money.size(), 2u);
  const SpriteRecord& first = sprites[money[1]];  // the list's head is the last made
  EXPECT_EQ(first.z, sprites[me].z - draws[0] % 12032);
  EXPECT_EQ(first.ang, draws[1] & 2047);
  EXPECT_EQ(first.cstat, draws[2] & 12);
  EXPECT_EQ(first.shade, -32);
  EXPECT_EQ(first.xrepeat, 8);
  const SpriteRecord& second = sprites[money[0]];
  EXPECT_EQ(second.z, sprites[me].z - draws[3] % 12032);
  EXPECT_EQ(second.cstat, draws[5] & 12);
  // Equal end states prove that exactly six numbers were drawn; one draw more or less would shift
  // whatever uses the generator next.
  EXPECT_EQ(random_state, state);
}

TEST_F(UseAction, ALookThroughACameraEndsWithMovementEscapeOrOpen) {
  PlayerState& p = players[0];
  p.camera_sprite = sprite(hall, 6000, 2000, -8000, 621, 3, 0, 1);
  // Moves the view away from the body, so that the return to 3584 can be seen. The limit is tested
  // on both sides: 768 stays, and 769 in the other direction leaves.
  p.x = 6000;
  current_inputs[0].move_x = 768;
  use(0);
  EXPECT_GE(p.camera_sprite, 0) << "a small move does not leave";
  current_inputs[0].move_x = -769;
  use(0);
  EXPECT_EQ(p.camera_sprite, -1);
  EXPECT_EQ(p.x, 3584) << "back to his own place";
  current_inputs[0].move_x = 0;

  // Any index from 0 up means a camera is in use, and -1 means none; slot 7 needs no real camera
  // for this step.
  p.camera_sprite = 7;
  key_down[1] = 1;
  use(1u << 31);
  EXPECT_EQ(p.camera_sprite, -1);
  EXPECT_EQ(key_down[1], 0) << "the Escape key is used up";

  p.camera_sprite = 7;
  stand(1024, 2048, room, 1024);
  press_open();
  EXPECT_EQ(p.camera_sprite, -1) << "Open with nothing to use leaves the camera";
}

TEST_F(UseAction, OpenAtAPlainWallNearbyBumps) {
  stand(300, 2048, room, 1024);  // 300 from the west wall
  press_open();
  // Either of the two sounds may be played, so the counts are added and must make one.
  EXPECT_EQ(sectortest::count_calls("sound 209 ") + sectortest::count_calls("sound 207 "), 1);
  calls().clear();
  stand(2000, 2048, room, 1024);
  press_open();
  EXPECT_TRUE(calls().empty()) << "too far from the wall";
}

TEST_F(UseAction, AViewscreenStepsThroughTheCamerasOfItsLinkAndLetsGo) {
  int16_t screen = usable(499, 1, 3);
  int16_t c1 = sprite(hall, 6000, 1000, -8000, 621, 3, 0, 1);
  int16_t c2 = sprite(hall, 7000, 3000, -8000, 621, 3, 0, 1);
  // Made last, so it comes before the other two in the list, yet its tag 4 does not match the
  // screen's high tag 3 and it is passed over.
  sprite(hall, 7000, 2000, -8000, 621, 4, 0, 1);  // another link
  press_open();
  PlayerState& p = players[0];
  EXPECT_EQ(p.camera_sprite, c2) << "the first of the list";
  // A camera already shown is marked with 1 here. The next press therefore takes c1, and the third
  // finds none unmarked, clears the marks and lets go.
  EXPECT_EQ(sprites[c2].vel_y, 1);
  EXPECT_EQ(sprites[screen].owner_sprite, c2);
  EXPECT_EQ(sprites[screen].vel_y, 1);
  EXPECT_TRUE(sectortest::count_calls("sound 212 " + str(screen)) == 1);
  EXPECT_TRUE(sectortest::count_calls("palette 0 " + str(hall)) == 1) << "the palette of the camera's sector";
  EXPECT_EQ(p.current_sector, room);
  press_open();
  EXPECT_EQ(p.camera_sprite, c1);
  press_open();
  EXPECT_EQ(p.camera_sprite, -1) << "every camera shown: back to his eyes";
  EXPECT_EQ(sprites[c1].vel_y, 0);
  EXPECT_EQ(sprites[c2].vel_y, 0);
}

TEST_F(UseAction, TheExitButtonRemembersItsPaletteAndItsSecretLevel) {
  int16_t button = usable(142, 3);
  sprites[button].remap = 2;
  press_open();
  EXPECT_EQ(t(button, 0), 1);
  EXPECT_EQ(sprites[button].owner_sprite, me);
  EXPECT_EQ(players[0].secret_exit, 2);
  EXPECT_EQ(game_settings.secret_level, 3);
  EXPECT_EQ(sector_anim_count, 0) << "the button ends the use";
  // Cleared by hand to see whether a second press writes 3 again. The button's first temp value,
  // now 1, marks it as used.
  game_settings.secret_level = 0;
  press_open();
  EXPECT_EQ(game_settings.secret_level, 0) << "pressed once";
}

TEST_F(UseAction, FountainsToiletsAndWires) {
  int16_t fountain = usable(563, 1);
  sprites[me].extra = 90;
  press_open();
  EXPECT_EQ(sprites[me].extra, 91);
  EXPECT_EQ(t(fountain, 0), 1);
  EXPECT_TRUE(sectortest::count_calls("sound 36 ") == 1);
  press_open();
  EXPECT_EQ(sprites[me].extra, 91) << "once until it is full again";

  // The same sprite gets a new picture, with its temp value still 1 from the fountain. The toilet
  // works all the same, as what makes it busy is the player's toilet_timer.
  sprites[fountain].picnum = 569;
  sprites[me].extra = 50;
  press_open();
  PlayerState& p = players[0];
  EXPECT_EQ(sprites[me].extra, 70);
  EXPECT_EQ(p.last_health, 70);
  EXPECT_EQ(p.toilet_timer, 5720);
  EXPECT_EQ(p.transport_hold, 58);
  EXPECT_EQ(p.weapon_holstered, 1);
  EXPECT_EQ(p.weapon_raise, -1);
  EXPECT_TRUE(sectortest::count_calls("sound 28 ") == 1);
  press_open();
  EXPECT_TRUE(sectortest::count_calls("sound 79 ") == 1) << "busy";
  p.toilet_timer = 0;
  sprites[me].extra = 95;
  press_open();
  EXPECT_EQ(sprites[me].extra, 100) << "topped up to the limit";

  sprites[fountain].picnum = 1069;
  random_state = 17;
  // The shock costs 2 plus the low two bits of one draw, so 2 to 5. From state 17 the draw is
  // 7155, whose low bits are 3: health falls by 5 to 95.
  uint32_t next = 17u * 27584621u + 1u;
  press_open();
  EXPECT_EQ(sprites[me].extra, 100 - (2 + static_cast<int32_t>((next >> 16) & 3)));
  EXPECT_EQ(p.tint_color[2], 64);
  EXPECT_TRUE(moving(ceiling_of(door))) << "the use goes on to the door behind";
}

TEST_F(UseAction, AMirrorSpeaksOnlyToTheViewedPlayer) {
  int16_t mirror = sectors[room].first_wall + 2;  // (4096, 1024) - (4096, 3072)
  walls[mirror].mask_tile = 560;
  walls[mirror].cstat = 0x10;
  walls[mirror].lotag = 44;
  press_open();
  EXPECT_TRUE(sectortest::count_calls("sound 44 " + str(me)) == 1);
  EXPECT_EQ(sector_anim_count, 0);
  // Player 0 still presses the key, but the view is now another's. The sound is left out while the
  // wall goes on blocking the door behind it.
  viewed_player = 1;
  calls().clear();
  press_open();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(sector_anim_count, 0) << "a tagged masked wall stops the use";
}

}  // namespace
