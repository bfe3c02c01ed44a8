// Switches, key-card pads, combination locks, and what a fired tag reaches.
#include "sector_fixture.h"

namespace {

using namespace tolmar;
using sectortest::calls;
using sectortest::SectorTest;
using sectortest::str;

// A room R the player stands in, and a ceiling door D beside it that an
// activator of tag 5 opens.
class Switches : public SectorTest {
 protected:
  // Several tests call this again for each row of a table, so that a door set moving or a picture
  // turned by one row does not reach the next.
  void SetUp() override {
    SectorTest::SetUp();
    room = box(0, 0, 4096, 4096, -16384, 0);
    // The door's whole west side lies on the room's east side at x 4096. Its ceiling and floor are
    // both 0, so it starts shut.
    door = box(4096, 0, 5120, 4096, 0, 0);
    join();
    sectors[door].lotag = 20;
    sectors[door].extra = 64;
    // Picture 2 in status list 8 makes the activator. Its low tag 5 has to equal the tag of the
    // switch that is to reach it.
    activator = sprite(door, 4608, 2048, 0, 2, 5, 0, 8);
    player_sprite = add_player(0, 1024, 2048, -PLAYER_EYE_HEIGHT, room);
  }
  // True while an animation of the door's ceiling is on the list, whichever way it moves; tests
  // that need a second press set sector_anim_count to 0.
  bool door_opening() const { return find_sector_anim(ceiling_of(door)) >= 0; }
  // A wall of the room as a switch.
  int16_t wall_switch(int16_t picture, int16_t tag, int16_t hitag = 0, uint8_t palette = 0) {
    // The room's first wall starts at 0 0, which is the place the sound test expects for sounds
    // made at a wall switch.
    int16_t w = sectors[room].first_wall;
    walls[w].picnum = picture;
    walls[w].lotag = tag;
    walls[w].hitag = hitag;
    walls[w].remap = palette;
    return w;
  }
  int16_t sprite_switch(int16_t picture, int16_t tag, int16_t hitag = 0) {
    // Status list 0 is a must: sprites on other lists are not treated as switches, as the test of
    // turning pictures shows.
    return sprite(room, 3000, 2048, -4096, picture, tag, hitag, 0);
  }
  int16_t room = -1, door = -1, activator = -1, player_sprite = -1;
};

TEST_F(Switches, AKeyPadWantsTheCardOfItsColourAndThenWaitsForTheInsertion) {
  // The palette of the pad picks the card: 21 wants red, 0 blue and 23 yellow. Palette 7 stands
  // for none of them, so its press fails without a quote.
  int16_t pad = wall_switch(130, 5, 0, 21);
  EXPECT_FALSE(press_switch(0, pad, SwitchKind::wall));
  EXPECT_EQ(players[0].quote_number, 71);
  EXPECT_EQ(players[0].key_use_count, 0);
  EXPECT_FALSE(door_opening());
  players[0].key_cards = KEY_CARD_RED;
  EXPECT_FALSE(press_switch(0, pad, SwitchKind::wall)) << "the card goes in first";
  // The first press with the card only starts the insertion and remembers the pad. A press with
  // the count already running does the work, turns 130 to 131 and fires the tag.
  EXPECT_EQ(players[0].key_use_count, 1);
  EXPECT_EQ(players[0].key_use_wall, pad);
  EXPECT_FALSE(door_opening());
  EXPECT_EQ(walls[pad].picnum, 130);
  EXPECT_TRUE(press_switch(0, pad, SwitchKind::wall)) << "pressed again when the card is in";
  EXPECT_EQ(walls[pad].picnum, 131);
  EXPECT_TRUE(door_opening());

  struct Case {
    uint8_t palette;
    uint16_t card;
    int16_t quote;
  };
  for (const Case& c : {Case{0, KEY_CARD_BLUE, 70}, Case{23, KEY_CARD_YELLOW, 72}, Case{7, 0, 0}}) {
    SetUp();
    int16_t s = sprite_switch(170, 5);
    sprites[s].remap = c.palette;
    EXPECT_FALSE(press_switch(0, s, SwitchKind::sprite));
    EXPECT_EQ(players[0].quote_number, c.quote) << int(c.palette);
    if (c.card == 0) continue;
    players[0].key_cards = c.card;
    press_switch(0, s, SwitchKind::sprite);
    // A pad that is a sprite is remembered in its own field, so a sprite index is not taken for a
    // wall.
    EXPECT_EQ(players[0].key_use_sprite, s);
  }
}

TEST_F(Switches, ALockOpensOnlyWhenEveryOtherSwitchShowsItsHighTag) {
  // The high tag of a lock's switch is the position it has to be in: 1 for on, 0 for off. The
  // switch being pressed is left out of the comparison, and the others are compared with their
  // pictures as they stand.
  int16_t pressed = sprite_switch(162, 5, 1);
  int16_t right = sprite(room, 3000, 1000, 0, 166, 5, 0, 0);  // off, wanted off
  int16_t wrong = sprite(room, 3000, 3000, 0, 1143, 5, 0, 0);  // on, wanted off
  EXPECT_FALSE(press_switch(0, pressed, SwitchKind::sprite));
  EXPECT_EQ(sprites[pressed].picnum, 163);
  EXPECT_EQ(sprites[right].picnum, 166);
  EXPECT_EQ(sprites[wrong].picnum, 1143) << "only the pressed one turns";
  EXPECT_EQ(calls(), std::vector<std::string>{"at 76 " + str(pressed) + " 3000 2048 " + str(-PLAYER_EYE_HEIGHT)});
  EXPECT_FALSE(door_opening());
  // Asks for the switch to be on, which it already is, so the combination becomes right without
  // turning it.
  sprites[wrong].hitag = 1;
  soundfake::clear_voices();  // the first press's sound has ended
  calls().clear();
  EXPECT_TRUE(press_switch(0, pressed, SwitchKind::sprite)) << "the pressed one counts as right either way";
  // The switch makes its own sound first, and the lock's sound 83 follows from the player's sprite
  // at the same place.
  EXPECT_EQ(calls().at(1), "at 83 " + str(player_sprite) + " 3000 2048 " + str(-PLAYER_EYE_HEIGHT));
  EXPECT_TRUE(door_opening());
  EXPECT_EQ(sectortest::count_calls("at "), 2) << "no press sound after the lock's own";
  calls().clear();
  sprites[wrong].picnum = 1142;
  press_switch(0, wrong, SwitchKind::sprite);
  // A search backwards from position 0 can only match at the start, so this asks whether the line
  // begins with that text. Picture 1142 has 272 in place of 76.
  EXPECT_EQ(calls().at(0).rfind("at 272 ", 0), 0u);
}

TEST_F(Switches, AFourStateSwitchAddsItsPositionToTheTag) {
  // The four pictures are 146 to 149, and the distance from 146 is added to the tag. Picture 148
  // gives 5 + 2 = 7, so the activator needs tag 7; the picture before the turn is the one that
  // counts.
  sprites[activator].lotag = 7;
  int16_t w = wall_switch(148, 5);
  EXPECT_TRUE(press_switch(0, w, SwitchKind::wall));
  EXPECT_EQ(walls[w].picnum, 149);
  EXPECT_TRUE(door_opening());
  press_switch(0, w, SwitchKind::wall);
  EXPECT_EQ(walls[w].picnum, 146) << "149 goes round to 146";
}

TEST_F(Switches, SwitchesWaitWhileTheirActivatorsSectorsMoveButLocksAndDoorsDoNot) {
  // It is the floor that moves here, not the ceiling: any animation in the activator's sector
  // makes an ordinary switch wait and keep its picture.
  start_sector_anim(door, floor_of(door), -100, 1);
  int16_t w = wall_switch(132, 5);
  EXPECT_FALSE(press_switch(0, w, SwitchKind::wall));
  EXPECT_EQ(walls[w].picnum, 132);
  walls[w].picnum = 150;
  EXPECT_TRUE(press_switch(0, w, SwitchKind::wall));
  EXPECT_EQ(walls[w].picnum, 150) << "door pictures keep theirs";
  int16_t s = sprite_switch(1142, 5);
  EXPECT_TRUE(press_switch(0, s, SwitchKind::sprite));
  walls[w].picnum = 5001;
  EXPECT_FALSE(press_switch(0, w, SwitchKind::wall)) << "not a switch picture";
  walls[w].lotag = 0;
  walls[w].picnum = 132;
  EXPECT_FALSE(press_switch(0, w, SwitchKind::wall)) << "no tag";
  EXPECT_FALSE(press_switch(0, -1, SwitchKind::wall));
  // The index is in range but no sprite lives there, so the status list has to be looked at and
  // not just the number.
  EXPECT_FALSE(press_switch(0, 4095, SwitchKind::sprite)) << "a free slot";
}

TEST_F(Switches, EverySwitchOfTheTagTurnsExceptWallsOfTheSpriteOnlyPair) {
  // The wall is the one pressed and still keeps picture 140, while the press succeeds and turns
  // the sprites of tag 5. The turn works both ways, 140 to 141 and 1112 to 1111, and distance does
  // not matter.
  int16_t w = wall_switch(140, 5);
  int16_t s = sprite_switch(140, 5);
  int16_t pair = sprite(room, 100, 100, 0, 1112, 5, 0, 0);
  int16_t untouched = sprite(room, 100, 200, 0, 132, 6, 0, 0);
  int16_t listed_elsewhere = sprite(room, 100, 300, 0, 132, 5, 0, 1);
  EXPECT_TRUE(press_switch(0, w, SwitchKind::wall));
  EXPECT_EQ(walls[w].picnum, 140);
  EXPECT_EQ(sprites[s].picnum, 141);
  EXPECT_EQ(sprites[pair].picnum, 1111);
  EXPECT_EQ(sprites[untouched].picnum, 132);
  EXPECT_EQ(sprites[listed_elsewhere].picnum, 132) << "only sprites of status list 0 are switches";
}

TEST_F(Switches, TheLevelEndSwitchWrapsByEpisode) {
  struct Case {
    int32_t episode, level, secret, next;
  };
  // Episode 0 goes back to 0 after level 5 and the later ones after level 10, so level 5 leads to
  // 6 in episode 1. A remembered secret exit wins over this: the last row goes from 3 to 8, not 4.
  for (const Case& c : {Case{0, 5, 0, 0}, Case{0, 4, 0, 5}, Case{1, 5, 0, 6}, Case{1, 10, 0, 0}, Case{2, 3, 8, 8}}) {
    SetUp();
    game_settings.episode = c.episode;
    game_settings.level = c.level;
    game_settings.secret_exit_taken = static_cast<int16_t>(c.secret);
    int16_t w = wall_switch(132, -1);
    EXPECT_TRUE(press_switch(0, w, SwitchKind::wall));
    EXPECT_EQ(game_settings.level, c.next) << c.episode << " " << c.level;
    EXPECT_EQ(game_settings.level_choice, c.next);
    EXPECT_EQ(game_settings.secret_exit_taken, 0);
    EXPECT_EQ(players[0].flow_flags, FLOW_LEVEL_DONE);
    EXPECT_EQ(walls[w].picnum, 133);
    EXPECT_FALSE(door_opening()) << "the level ends: nothing is fired";
  }
}

TEST_F(Switches, ThePressSoundComesFromTheSwitchOrThePlayer) {
  sound_flags[41] = 4;  // spoken by the hero
  const int32_t eye = -PLAYER_EYE_HEIGHT;
  // The high tag picks the sound, and 0 means the default 76, except at door pictures, which stay
  // silent. Lines with "at" carry a place; those with "sound" belong to a sprite, and speech moves
  // from the switch to the player. A number such as 450 past the end of the sounds plays nothing.
  struct Case {
    const char* name;
    bool sprite;
    int16_t picture, hitag;
    std::string expected;  // with S for the switch sprite and P for the player's sprite
  };
  const Case cases[] = {
      {"wall default", false, 132, 0, "at 76 P 0 0 E"},
      {"door wall", false, 150, 0, ""},
      {"sprite default", true, 132, 0, "at 76 S 3000 2048 E"},
      {"sprite sound", true, 132, 40, "at 40 S 3000 2048 E"},
      {"sprite speech", true, 132, 41, "sound 41 P"},
      {"wall sound", false, 132, 40, "sound 40 P"},
      {"beyond the sounds", true, 132, 450, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    sound_flags[41] = 4;
    // With tag 99 on the activator the press reaches no door, so no door sound mixes with the one
    // line expected.
    sprites[activator].lotag = 99;
    int16_t index = c.sprite ? sprite_switch(c.picture, 5, c.hitag) : wall_switch(c.picture, 5, c.hitag);
    calls().clear();
    EXPECT_TRUE(press_switch(0, index, c.sprite ? SwitchKind::sprite : SwitchKind::wall)) << c.name;
    std::string e = c.expected;
    for (auto [key, value] : {std::pair<std::string, std::string>{"S", str(index)}, {"P", str(player_sprite)},
                              {"E", str(eye)}}) {
      // The leading space keeps the search to whole place holders, and at + 1 leaves that space
      // standing when the letter is replaced by the number.
      size_t at = e.find(" " + key);
      if (at != std::string::npos) e.replace(at + 1, 1, value);
    }
    std::vector<std::string> expected;
    if (!e.empty()) expected.push_back(e);
    EXPECT_EQ(calls(), expected) << c.name;
  }
}

TEST_F(Switches, AFiredTagStartsTheEffectorsOfItsHighTag) {
  int16_t light = effector(door, 12, 5);
  sectors[door].floor_remap = 4;
  // The light starts at 1 so that both of its steps show: the first press takes it to 3 and the
  // second to 4.
  t(light, 0) = 1;
  int16_t conveyor = effector(room, 24, 5);
  int16_t piston = effector(room, 25, 5);
  // The piston starts switched on and the conveyor off, so one press shows the toggle in both
  // directions.
  t(piston, 4) = 1;
  int16_t delayed = effector(room, 21, 5);
  int16_t other = effector(room, 24, 6);
  int16_t w = wall_switch(132, 5);
  press_switch(0, w, SwitchKind::wall);
  EXPECT_EQ(sectors[door].floor_remap, 0);
  EXPECT_EQ(t(light, 0), 3) << "1 becomes 3";
  EXPECT_EQ(t(conveyor, 4), 1);
  EXPECT_EQ(t(piston, 4), 0);
  EXPECT_EQ(t(delayed, 0), 0);
  EXPECT_EQ(t(other, 4), 0);
  EXPECT_EQ(players[0].quote_number, 15) << "the conveyor, after the piston and the delayed move, speaks last";
  EXPECT_FALSE(press_switch(0, w, SwitchKind::wall)) << "the door of the tag's activator still moves";
  // Empties the animation list, as if the door had come to rest; otherwise the switch would go on
  // waiting.
  sector_anim_count = 0;
  EXPECT_TRUE(press_switch(0, w, SwitchKind::wall));
  EXPECT_EQ(t(light, 0), 4);
  EXPECT_EQ(t(conveyor, 4), 0);
}

TEST_F(Switches, LockActivatorsLockTheirSectorAndTellThePlayer) {
  int16_t lock = sprite(door, 4608, 1000, 0, 4, 6, 0, 8);
  (void)lock;
  // The second argument is the player who is told: 0 gets a quote, while the call with -1 below
  // leaves the quote at 0.
  fire_activators_by_tag(6, 0);
  EXPECT_TRUE(sectors[door].lotag & SECTOR_TAG_LOCKED);
  EXPECT_EQ(players[0].quote_number, 4);
  EXPECT_FALSE(door_opening()) << "a lock activator does not operate its sector";
  fire_activators_by_tag(6, 0);
  EXPECT_FALSE(sectors[door].lotag & SECTOR_TAG_LOCKED);
  EXPECT_EQ(players[0].quote_number, 8);
  players[0].quote_number = 0;
  fire_activators_by_tag(6, -1);
  EXPECT_EQ(players[0].quote_number, 0);
}

TEST_F(Switches, AnActivatorsHighTagSaysWhenItWorks) {
  // The door's ceiling and floor are both at 0, so it counts as shut: a high tag of 2 holds the
  // activator back, and 1 lets it work.
  sprites[activator].hitag = 2;  // only while open
  fire_activators_by_tag(5, 0);
  EXPECT_FALSE(door_opening());
  sprites[activator].hitag = 1;  // only while shut
  fire_activators_by_tag(5, 0);
  EXPECT_TRUE(door_opening());
}

TEST_F(Switches, ActivatorsInLowSectorsToggleTheirEffectors) {
  // Without a tag of its own the sector has nothing to operate, so the activator turns to the
  // effectors inside it. They are found by sector, not by tag; kinds 18 and 36 flip between 0 and
  // 1, while kind 3 is left alone.
  sectors[door].lotag = 0;
  int16_t lift = effector(door, 18);
  int16_t shooter = effector(door, 36);
  t(shooter, 0) = 1;
  int16_t light = effector(door, 3);
  sprite(door, 4200, 200, 0, 5, 30, 0, 11);
  fire_activators_by_tag(5, -1);
  EXPECT_EQ(t(lift, 0), 1);
  EXPECT_EQ(t(shooter, 0), 0);
  EXPECT_EQ(t(light, 0), 0);
  EXPECT_EQ(sectortest::count_calls("sound 30 "), 1) << "one sound per toggled effector, the ambient now on";
}

TEST_F(Switches, ASplittingDoorsSoundPlaysOnceForAllItsActivators) {
  sectors[door].lotag = 22;
  // The halves meet at -4096, between the room's ceiling at -16384 and its floor at 0, so both
  // have a way to go.
  sectors[door].ceiling_height = sectors[door].floor_height = -4096;
  sprite(door, 4200, 200, 0, 5, 30, 0, 11);
  sprite(door, 4600, 600, 0, 2, 5, 0, 8);
  fire_activators_by_tag(5, -1);
  EXPECT_EQ(sectortest::count_calls("sound 30 "), 3) << "once before the operations, and each operation's own";
}

TEST_F(Switches, FiringATagTogglesItsShadeCyclersAndTriggersItsRespawns) {
  // The fifth value is the tag and the last says whether the cycler runs. Tag 5 turns the first
  // off, and its sector's floor, ceiling and walls are left at the fourth value, -3; the second
  // has tag 6 and is not touched.
  shade_cyclers[0] = {room, 0, 20, -3, 5, 1};
  shade_cyclers[1] = {door, 0, 20, 7, 6, 0};
  shade_cycler_count = 2;
  int16_t respawn = sprite(room, 500, 500, 0, 9, 5, 2000, 11);
  sprites[respawn].extra = 53;
  fire_activators_by_tag(5, -1);
  EXPECT_EQ(shade_cyclers[0].enabled, 0);
  EXPECT_EQ(shade_cyclers[1].enabled, 0);
  EXPECT_EQ(sectors[room].floor_shade, -3);
  EXPECT_EQ(sectors[room].ceiling_shade, -3);
  EXPECT_EQ(walls[sectors[room].first_wall + 2].shade, -3);
  EXPECT_EQ(sectors[door].floor_shade, 0);
  EXPECT_EQ(sprites[respawn].extra, 54);
  EXPECT_EQ(sectortest::count_sprites_of(1630), 1);
}

TEST_F(Switches, RespawnTriggersKeepEnemiesAwayWhenThereAreNone) {
  actor_kind_by_picture[2000] = 1;
  game_settings.no_enemies = 1;
  int16_t enemy = sprite(room, 500, 500, 0, 9, 5, 2000, 11);
  // The high tag is the picture to bring back. Picture 2000 is marked as an enemy above, so with
  // enemies turned off its trigger stays at 0, while the item's is set to 54 and makes one flash.
  int16_t item = sprite(room, 600, 500, -1000, 9, 5, 51, 11);
  trigger_respawns(5);
  EXPECT_EQ(sprites[enemy].extra, 0);
  EXPECT_EQ(sprites[item].extra, 54);
  ASSERT_EQ(sectortest::count_sprites_of(1630), 1);
  int16_t flash = -1;
  for (int16_t i = 0; i < MAX_SPRITES; ++i) {
    // A freed slot may still hold an old picture number, so slots on the free list are passed
    // over. The flash is expected 8192 above its trigger, at -9192.
    if (sprites[i].statnum != FREE_LIST && sprites[i].picnum == 1630) flash = i;
  }
  ASSERT_GE(flash, 0);
  EXPECT_EQ(sprites[flash].z, -1000 - 8192);
}

TEST_F(Switches, ActivateSectorFiresItsActivatorsOrOperatesIt) {
  int16_t other_door = box(-1024, 0, 0, 4096, 0, 0);
  join();
  sectors[other_door].lotag = 20;
  sectors[other_door].extra = 64;
  // Shares tag 5 with the activator of the fixture's door. Activating one sector fires the tag,
  // not the single sprite, and so both doors move.
  sprite(other_door, -500, 500, 0, 2, 5, 0, 8);
  activate_sector(other_door, player_sprite);
  EXPECT_TRUE(door_opening()) << "its activator fired tag 5";
  EXPECT_TRUE(find_sector_anim(ceiling_of(other_door)) >= 0) << "tag 5's activator in it too";
  int16_t plain = box(-3000, 0, -2000, 1000, 0, 0);
  sectors[plain].lotag = 20;
  activate_sector(plain, player_sprite);
  EXPECT_GE(find_sector_anim(ceiling_of(plain)), 0) << "no activator: the sector itself is operated";
}

TEST_F(Switches, ActivatorsAreInMotionWhileTheirSectorsMove) {
  EXPECT_FALSE(activators_in_motion(5));
  start_sector_anim(door, ceiling_of(door), -100, 1);
  EXPECT_TRUE(activators_in_motion(5));
  EXPECT_FALSE(activators_in_motion(6));
  // Clears the animation, so that from here on the effector alone can make the tag count as
  // moving.
  sector_anim_count = 0;
  struct Case {
    int16_t kind;
    // Which temp value shows the motion depends on the kind: the first for 18, 20, 31 and 32, the
    // fifth for 11 and 30. Kind 11 with the first value set is therefore at rest, and 19 does not
    // count.
    int32_t temp;
    bool moving;
  };
  for (const Case& c : {Case{18, 0, true}, Case{20, 0, true}, Case{31, 0, true}, Case{32, 0, true},
                        Case{11, 4, true}, Case{30, 4, true}, Case{11, 0, false}, Case{19, 0, false}}) {
    int16_t e = effector(door, c.kind);
    t(e, c.temp) = 1;
    EXPECT_EQ(activators_in_motion(5), c.moving) << c.kind;
    // The effector would stay in the door's sector and make the resting rows at the end of the
    // table fail.
    remove_sprite(e);
  }
}

TEST_F(Switches, ForceFieldsSwitchByTagAndAShuttleUnlinksThem) {
  int16_t field = sectors[room].first_wall + 1;
  int16_t panel = sectors[room].first_wall + 2;
  int16_t screen = sectors[room].first_wall + 3;
  walls[field].mask_tile = 664;
  walls[field].lotag = 5;
  walls[panel].mask_tile = 230;
  walls[panel].lotag = 6;
  walls[panel].cstat = 0x55;
  walls[screen].picnum = 263;
  walls[screen].lotag = 5;
  // The second value is a frame counter or tag that switching sets to 0. The panel's 300 and the
  // screen's 263 stay as they are: the panel has another tag, and the screen's picture is not a
  // force field though its tag is 5.
  animated_walls[0] = {field, 700};
  animated_walls[1] = {panel, 300};
  animated_walls[2] = {screen, 263};
  animated_wall_count = 3;
  toggle_force_fields(-1, 5);
  EXPECT_EQ(walls[field].cstat, 0x55);
  EXPECT_EQ(animated_walls[0].tag, 0);
  EXPECT_EQ(walls[panel].cstat, 0x55);
  EXPECT_EQ(animated_walls[1].tag, 300);
  EXPECT_EQ(animated_walls[2].tag, 263);
  // A tag of -1 reaches the fields of any tag. Both are on at this point, so both go off.
  toggle_force_fields(-1, -1);
  EXPECT_EQ(walls[field].cstat, 0);
  EXPECT_EQ(walls[panel].cstat, 0);
  int16_t shuttle = effector(room, 30);
  // The fields are off here, so the first call puts them on and the second takes them off. It is
  // the switching off by a shuttle that clears the wall's tag, after which tag 5 no longer finds
  // it.
  toggle_force_fields(shuttle, -1);
  toggle_force_fields(shuttle, -1);
  EXPECT_EQ(walls[field].lotag, 0) << "switched off by a shuttle";
  EXPECT_EQ(walls[field].cstat, 0);
  toggle_force_fields(-1, 5);
  EXPECT_EQ(walls[field].cstat, 0) << "no longer on its tag";
}

TEST_F(Switches, MasterSwitchesOfTheTagAreArmedOnce) {
  int16_t master = sprite(room, 0, 0, 0, 8, 5, 30, 6);
  int16_t armed = sprite(room, 0, 0, 0, 8, 5, 30, 6);
  // Already past the armed state; arming must not put it back to 1.
  sprites[armed].vel_y = 2;
  int16_t other = sprite(room, 0, 0, 0, 8, 6, 30, 6);
  int16_t not_a_master = sprite(room, 0, 0, 0, 9, 5, 30, 6);
  arm_master_switches(5);
  EXPECT_EQ(sprites[master].vel_y, 1);
  EXPECT_EQ(sprites[armed].vel_y, 2);
  EXPECT_EQ(sprites[other].vel_y, 0);
  EXPECT_EQ(sprites[not_a_master].vel_y, 0);
}

TEST_F(Switches, ForceFieldsHurtAndPushThePlayerBack) {
  PlayerState& p = players[0];
  p.yaw = 512;  // facing +y
  int16_t w = sectors[room].first_wall + 2;
  walls[w].cstat = 0x55;
  walls[w].mask_tile = 663;
  // The touched thing comes as one number, with its kind in the top bits: 0x8000 plus an index for
  // a wall, 0xC000 plus an index for a sprite.
  touch_force_field(0, static_cast<uint16_t>(0x8000 + w));
  EXPECT_EQ(sprites[player_sprite].extra, 95);
  EXPECT_EQ(p.force_field_cooldown, 16);
  EXPECT_EQ(p.tint_amount, 32);
  EXPECT_EQ(p.tint_color[0], 32);
  EXPECT_EQ(p.vel_x, 0);
  // He faces +y, so the push is straight back along -y, and vel_x stays 0.
  EXPECT_EQ(p.vel_y, -16384 * 256);
  EXPECT_TRUE(sectortest::count_calls("sound 211 ") == 1);
  // The wall is struck 32 ahead of the player in the direction he faces, at 2048 + 32 = 2080.
  EXPECT_EQ(calls().back(), "hitwall " + str(player_sprite) + " " + str(w) + " 1024 2080 " + str(p.z) + " -1");
  touch_force_field(0, static_cast<uint16_t>(0x8000 + w));
  EXPECT_EQ(p.force_field_cooldown, 15) << "a wall only counts the cooldown down";
  EXPECT_EQ(sprites[player_sprite].extra, 95);
  p.force_field_cooldown = 0;
  // This picture pushes back and is struck, but takes no health, and its cooldown is 26, not 16.
  walls[w].mask_tile = 230;
  touch_force_field(0, static_cast<uint16_t>(0x8000 + w));
  EXPECT_EQ(p.force_field_cooldown, 26);
  EXPECT_EQ(sprites[player_sprite].extra, 95);
  EXPECT_EQ(sectortest::count_calls("hitwall "), 2);
  p.force_field_cooldown = 0;
  walls[w].cstat = 0;
  touch_force_field(0, static_cast<uint16_t>(0x8000 + w));
  EXPECT_EQ(sectortest::count_calls("hitwall "), 2) << "switched off";

  int16_t post = sprite(room, 0, 0, 0, 911);
  // A post is less patient than a wall: at 8 it still waits, but at 7 it hurts again, takes health
  // from 95 to 90 and sets the cooldown back to 16.
  p.force_field_cooldown = 8;
  touch_force_field(0, static_cast<uint16_t>(0xC000 + post));
  EXPECT_EQ(sprites[player_sprite].extra, 95);
  p.force_field_cooldown = 7;
  touch_force_field(0, static_cast<uint16_t>(0xC000 + post));
  EXPECT_EQ(sprites[player_sprite].extra, 90);
  EXPECT_EQ(p.force_field_cooldown, 16);
}

}  // namespace
