// The resets of a player at a level's start, the player sprites made from
// the start sprites, and the spot a respawning player takes.
#include <gtest/gtest.h>

#include "actors/shade_cyclers.h"
#include "engine/engine_math.h"
#include "engine/palette.h"
#include "game/player_resets.h"
#include "level_fixture.h"
#include "player/palettes.h"
#include "player/sector_anims.h"

using namespace tolmar;

namespace {

class PlayerResets : public LevelFixture {};

// Steps a copy of the generator so that a test can foretell both the value drawn and how many
// draws were made. The product wraps at 32 bits, as the unsigned type has it.
uint32_t after_draws(uint32_t state, int32_t draws) {
  for (int32_t i = 0; i < draws; ++i) state = state * 27584621u + 1;
  return state;
}

TEST_F(PlayerResets, TheWeaponResetLeavesThePistolAndTheKick) {
  PlayerState& p = players[2];
  // Every weapon is owned with 99 rounds beforehand, so what the reset clears, refills or leaves
  // alone can be told apart afterwards.
  for (int w = 0; w < PLAYER_WEAPON_COUNT; ++w) {
    p.has_weapon[w] = 1;
    p.ammo[w] = 99;
  }
  p.weapon = 7;
  p.toilet_timer = 5;
  reset_player_weapons(2);
  EXPECT_EQ(p.ammo[0], 99) << "the kick's count stays";
  EXPECT_EQ(p.ammo[WEAPON_PISTOL], 48);
  for (int w = 2; w < PLAYER_WEAPON_COUNT; ++w) EXPECT_EQ(p.ammo[w], 0) << w;
  for (int w = 0; w < PLAYER_WEAPON_COUNT; ++w) {
    // Weapon 10 stays owned along with 0 and 1, although its ammo is cleared with the others.
    EXPECT_EQ(p.has_weapon[w], w == 0 || w == 1 || w == 10) << w;
  }
  EXPECT_EQ(p.weapon, WEAPON_PISTOL);
  EXPECT_EQ(p.prev_weapon, -1);
  EXPECT_EQ(p.weapon_raise, 6);
  EXPECT_EQ(p.weapon_frame, 5);
  EXPECT_EQ(p.toilet_timer, 0);
}

TEST_F(PlayerResets, TheNextLevelKeepsWeaponsAndTheRemoteBecomesItsBombs) {
  struct Case {
    const char* what;
    int32_t connected, mode;
    uint8_t flags;
    bool reset;
  };
  // Alone, the flags decide: only a finished level keeps the weapons. In a match of two (mode 0)
  // even a finished level resets them, and in a cooperative game (mode 1) even a new game does
  // not.
  const Case cases[] = {
      {"new game alone", 1, 0, FLOW_IN_GAME, true},
      {"next level alone", 1, 0, FLOW_LEVEL_DONE, false},
      {"restart alone", 1, 0, FLOW_RESTART, true},
      {"match, next level", 2, 0, FLOW_LEVEL_DONE, true},
      {"cooperative, new game", 2, 1, FLOW_IN_GAME, false},
  };
  for (const Case& c : cases) {
    // Each case writes to the same player and settings, so the fixture is set up again to keep one
    // case's leftovers out of the next.
    SetUp();
    start_player_chain(c.connected);
    game_settings.game_mode = c.mode;
    start_armor = 30;
    PlayerState& p = players[0];
    p.has_weapon[WEAPON_SHOTGUN] = 1;
    p.ammo[WEAPON_PIPEBOMB] = 3;
    // A player who keeps his weapons cannot start a level holding the remote: he gets the pipebomb
    // in hand and one more of them, 3 + 1 = 4. After a reset he holds the pistol and has none.
    p.weapon = WEAPON_REMOTE;
    p.jetpack_charge = 50;
    p.secrets_found = 2;
    p.exit_sound = 9;
    reset_pre_level_state(0, c.flags);
    EXPECT_EQ(p.has_weapon[WEAPON_SHOTGUN], c.reset ? 0 : 1) << c.what;
    EXPECT_EQ(p.jetpack_charge, c.reset ? 0 : 50) << c.what;
    EXPECT_EQ(p.weapon, c.reset ? WEAPON_PISTOL : WEAPON_PIPEBOMB) << c.what;
    EXPECT_EQ(p.ammo[WEAPON_PIPEBOMB], c.reset ? 0 : 4) << c.what;
    // The starting armour of 30 comes only with a reset; a player who keeps his weapons is not
    // given it.
    EXPECT_EQ(p.armor, c.reset ? 30 : 0) << c.what;
    // The secrets and the exit sound belong to one level, so they are cleared whether or not the
    // weapons are.
    EXPECT_EQ(p.secrets_found, 0);
    EXPECT_EQ(p.exit_sound, 0);
  }
}

TEST_F(PlayerResets, EveryLevelStartsFromTheSameGlobals) {
  // All these globals get values that differ from the expected ones, so a reset that skipped one
  // would show.
  random_state = 12345;
  game_settings.paused = 1;
  game_settings.active_camera = 3;
  current_camera_sprite = 4;
  quake_timer = 9;
  animated_wall_count = 7;
  shade_cycler_count = 2;
  sector_anim_count = 3;
  viewed_player = 1;
  game_settings.default_visibility = 512;
  reset_pre_level_state(0, FLOW_IN_GAME);
  // The generator restarts from a fixed state, whatever it was before, so a level begins with the
  // same sequence of draws each time.
  EXPECT_EQ(random_state, 17u);
  EXPECT_EQ(game_settings.paused, 0);
  EXPECT_EQ(game_settings.active_camera, -1);
  EXPECT_EQ(current_camera_sprite, -1);
  EXPECT_EQ(quake_timer, 0);
  EXPECT_EQ(animated_wall_count + shade_cycler_count + sector_anim_count, 0);
  EXPECT_EQ(viewed_player, local_player);
  EXPECT_EQ(players[0].visibility, 512);
  EXPECT_EQ(players[0].sky_sector, -1);
}

TEST_F(PlayerResets, LevelStatsByLevelModeAndSector) {
  struct Case {
    int32_t level, player_count, mode;
    int16_t steroids;
    int16_t sector_lotag, ceiling_tile;
    int16_t look;
    uint16_t keys;
    int16_t steroids_after;
    const uint8_t* palette;
  };
  // The look offset follows the level number, 512 on levels 0 and 2 and -512 on 1 and 3. All three
  // keys (7) are given only to two players in mode 0. A steroids charge of 400 is kept while 399
  // is dropped. Sector lotag 2 picks the underwater palette and ceiling tile 201 the night vision
  // one.
  const Case cases[] = {
      {0, 1, 0, 399, 0, 0, 512, 0, 0, base_palette},
      {1, 1, 0, 400, 2, 0, -512, 0, 400, alt_palettes[UNDERWATER_PALETTE]},
      {2, 2, 0, 0, 0, 201, 512, 7, 0, alt_palettes[NIGHT_VISION_PALETTE]},
      {3, 2, 1, 0, 0, 0, -512, 0, 0, base_palette},
  };
  for (const Case& c : cases) {
    SetUp();
    int16_t s = room(0, 0);
    sectors[s].lotag = c.sector_lotag;
    sectors[s].ceiling_tile = c.ceiling_tile;
    game_settings.level = c.level;
    game_settings.player_count = c.player_count;
    game_settings.game_mode = c.mode;
    game_settings.show_full_map = 1;
    PlayerState& p = players[0];
    p.current_sector = s;
    p.steroids_charge = c.steroids;
    p.selected_item = 2;
    p.vel_x = 77;
    p.camera_sprite = 5;
    p.weapon = WEAPON_PISTOL;
    clear_player_level_stats(0);
    EXPECT_EQ(p.look_offset, c.look) << c.level;
    EXPECT_EQ(p.key_cards, c.keys) << c.level;
    EXPECT_EQ(p.steroids_charge, c.steroids_after) << c.level;
    // The item selection lives only as long as the steroids do: it stays 2 with the charge of 400
    // and falls to 0 once the charge is gone.
    EXPECT_EQ(p.selected_item, c.steroids_after ? 2 : 0) << c.level;
    EXPECT_EQ(p.screen_palette, c.palette) << c.level;
    EXPECT_EQ(p.pitch, 140);
    EXPECT_EQ(p.recenter_count, 9);
    EXPECT_EQ(p.air_left, 390);
    EXPECT_EQ(p.weapon_frame, 5);
    EXPECT_EQ(p.vel_x, 0);
    EXPECT_EQ(p.camera_sprite, -1);
    EXPECT_EQ(game_settings.show_full_map, 0);
  }
}

// A map with two player starts besides its start point, entered by two
// players.
TEST_F(PlayerResets, TheStartPointIsSpotZeroAndTheFirstPlayers) {
  int16_t s = room(0, 0, 4096);
  start_player_chain(2);
  game_settings.player_count = 2;
  PlayerState& p0 = players[0];
  p0.x = 512, p0.y = 512, p0.z = -9728, p0.yaw = 512, p0.current_sector = s;
  int16_t a = map_sprite(s, 2048, 512, PLAYER_PICTURE, 0, 0, 10);
  int16_t b = map_sprite(s, 3072, 512, PLAYER_PICTURE, 0, 0, 10);
  // Player 1 takes over this colour. Player 0's sprite has none of its own and draws 9 from the
  // running colour, which then stands at 10.
  sprites[b].remap = 12;
  // A new game must ignore this: both sprites are expected with 100 below, not 55.
  players[1].last_health = 55;
  place_player_sprites(FLOW_IN_GAME);
  // The start point that player 0 stands on, and the two start sprites.
  EXPECT_EQ(start_spot_count, 3);
  EXPECT_EQ(start_spots[0].x, 512);
  EXPECT_EQ(start_spots[0].z, -9728);
  int16_t own0 = players[0].sprite, own1 = players[1].sprite;
  EXPECT_EQ(sprites[own0].x, 512);
  EXPECT_EQ(sprites[own0].z, -9728);
  EXPECT_EQ(own1, b) << "the next sprite of the list of player starts";
  EXPECT_EQ(sprites[a].statnum, MAX_STATUS) << "the start left over is removed";
  EXPECT_EQ(players[1].x, 3072);
  EXPECT_EQ(players[1].current_sector, s);
  for (int16_t g : {0, 1}) {
    const SpriteRecord& own = sprites[players[g].sprite];
    // On a player's sprite vel_y holds the player's number, not a speed.
    EXPECT_EQ(own.vel_y, g);
    EXPECT_EQ(own.owner_sprite, players[g].sprite);
    EXPECT_EQ(own.xrepeat, 42);
    EXPECT_EQ(own.yrepeat, 36);
    EXPECT_EQ(own.cstat, 257);
    EXPECT_EQ(own.clipdist, 64);
    EXPECT_EQ(own.extra, 100) << "a new game's health";
    EXPECT_EQ(players[g].last_attacker, g);
  }
  EXPECT_EQ(sprites[own0].remap, 9);
  EXPECT_EQ(players[0].color_palette, 9);
  EXPECT_EQ(players[1].color_palette, 12) << "a start's own colour";
  EXPECT_EQ(next_player_color, 10);
}

TEST_F(PlayerResets, MorePlayersThanSpotsEachGetASpriteOfTheirOwn) {
  int16_t s = room(0, 0, 4096);
  start_player_chain(3);
  game_settings.player_count = 3;
  players[0].x = 1024, players[0].y = 1024, players[0].z = -9728, players[0].current_sector = s;
  // Health is set for player 0 alone, yet all three sprites are expected with 60.
  players[0].last_health = 60;
  place_player_sprites(FLOW_LEVEL_DONE);
  EXPECT_EQ(start_spot_count, 1);
  std::vector<int16_t> own;
  for (int16_t g = 0; g < 3; ++g) {
    own.push_back(players[g].sprite);
    ASSERT_GE(players[g].sprite, 0) << g;
    EXPECT_EQ(sprites[players[g].sprite].vel_y, g);
    EXPECT_EQ(players[g].x, 1024);
    EXPECT_EQ(sprites[players[g].sprite].extra, 60) << "the next level keeps the health";
  }
  // With one spot the three players stand at the same place, so only these comparisons show that
  // no sprite is shared.
  EXPECT_NE(own[0], own[1]);
  EXPECT_NE(own[1], own[2]);
  EXPECT_NE(own[0], own[2]);
}

TEST_F(PlayerResets, TheSpawnSpotOfAMatchIsAmongTheFartherHalf) {
  room(0, 0, 16384);
  start_spot_count = 4;
  // The spots lie at x 1000, 2000, 3000 and 4000, so their distance from the living player at x 0
  // grows with their index.
  for (int i = 0; i < 4; ++i) start_spots[i] = StartSpot{1000 * (i + 1), 0, -9728, static_cast<int16_t>(i), 0};
  start_player_chain(3);
  game_settings.player_count = 3;
  game_settings.game_mode = 0;
  // Player 2 lives at x 0; player 1 is dead and does not count.
  players[2].x = 0;
  // Were the dead player counted, spot 3 would lie right on him and drop out of the farther half.
  players[1].x = 4000;
  players[1].death_angle = 100;
  for (uint32_t seed : {17u, 1234u, 99999u}) {
    random_state = seed;
    // From the second seed on, player 0 already stands on an earlier pick and the expected spots
    // do not change, so his own position must not count.
    choose_spawn_spot(0);
    // The pick is the upper half of one draw, modulo half the spots (4 / 2 = 2). Seed 17 gives
    // 468938558, whose upper half is 7155; that is odd, so r is 1 and the player lands at x 3000.
    uint32_t r = (after_draws(seed, 1) >> 16) % 2;
    // Farthest first: spot 3 (x 4000), then spot 2 (x 3000).
    EXPECT_EQ(players[0].x, r == 0 ? 4000 : 3000) << seed;
    // Exactly one draw may be used, since one more or less would shift every later draw of the
    // game.
    EXPECT_EQ(random_state, after_draws(seed, 1));
  }
  // With every other player dead, all spots are as far: the pick is spot r.
  players[2].death_angle = 5;
  // The same seed gives r = 1 again, but the spots now keep their own order, so the player lands
  // on spot 1 at x 2000.
  random_state = 17;
  choose_spawn_spot(0);
  EXPECT_EQ(players[0].x, 1000 * (1 + static_cast<int32_t>((after_draws(17, 1) >> 16) % 2)));
}

TEST_F(PlayerResets, AloneOrTogetherThePlayerTakesHisOwnSpot) {
  start_spot_count = 2;
  start_spots[0] = StartSpot{100, 200, -9728, 512, 0};
  start_spots[1] = StartSpot{300, 400, -9728, 1024, 0};
  game_settings.player_count = 3;
  game_settings.game_mode = 1;
  random_state = 17;
  // In mode 1 the spot is the player's number modulo the number of spots: 1 mod 2 is spot 1, at x
  // 300.
  choose_spawn_spot(1);
  EXPECT_EQ(players[1].x, 300);
  EXPECT_EQ(players[1].yaw, 1024);
  choose_spawn_spot(2);
  EXPECT_EQ(players[2].x, 100) << "spot 2 mod 2, never one beyond the spots";
  EXPECT_EQ(random_state, 17u) << "no draw";
  // A count of 0 cannot serve as a divisor, so this case has to end before the modulo is taken.
  start_spot_count = 0;
  players[2].x = 5;
  choose_spawn_spot(2);
  EXPECT_EQ(players[2].x, 5) << "without spots the player stays";
}

}  // namespace
