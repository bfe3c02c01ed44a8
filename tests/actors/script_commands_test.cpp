// The script's commands on its player and the 'fall' of an actor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/player_screen.h"
#include "interpreter_fixture.h"

using namespace tolmar;
using interptest::calls;

namespace {

class ScriptCommands : public interptest::InterpreterTest {
 protected:
  std::string id(int16_t i) { return std::to_string(i); }
};

TEST_F(ScriptCommands, FallAcceleratesThenLandsQuietly) {
  compile_actor("fall");
  int16_t a = add_actor(2048, 2048, -4096);
  tick(a);
  EXPECT_EQ(sprites[a].vel_z, 176);
  EXPECT_EQ(sprites[a].z, -4096 + 176);
  EXPECT_EQ(actor_states[a].floor_probe_countdown, 6);
  for (int i = 0; i < 20; ++i) tick(a);
  EXPECT_EQ(sprites[a].z, -256);
  EXPECT_EQ(sprites[a].vel_z, 0);
  EXPECT_TRUE(calls().empty());
}

TEST_F(ScriptCommands, FallIsSlowUnderWaterAndNoneInSpace) {
  compile_actor("fall");
  sectors[0].lotag = 2;
  int16_t a = add_actor(2048, 2048, -8192);
  tick(a);
  EXPECT_EQ(sprites[a].vel_z, 176 / 6);
  sectors[0].lotag = 0;
  sectors[0].floor_flags = SURFACE_PARALLAX;
  sectors[0].floor_tile = 84;
  int16_t b = add_actor(2048, 2048, -8192);
  tick(b);
  EXPECT_EQ(sprites[b].vel_z, 0);
  EXPECT_EQ(sprites[b].z, -8192);
}

TEST_F(ScriptCommands, HardLandingOfAWeakEnemyBurstsIt) {
  int16_t a = add_hard_lander();
  tick(a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"sound 69 " + id(a)}));
  int guts = 0, pools = 0;
  for (const SpriteRecord& s : sprites) {
    guts += s.statnum != FREE_LIST && s.picnum == 2286;
    pools += s.statnum != FREE_LIST && s.picnum == 1226 && s.owner_sprite == a;
  }
  EXPECT_EQ(guts, 15);
  EXPECT_EQ(pools, 1);
  EXPECT_EQ(actor_states[a].hit_weapon_picture, 2595);
  EXPECT_EQ(actor_states[a].hit_damage, 1);
  EXPECT_EQ(sprites[a].vel_z, 0);
  EXPECT_EQ(sprites[a].z, -256);
}

TEST_F(ScriptCommands, FirmLandingThuds) {
  compile_actor("fall", "", "10");
  actor_kind_by_picture[interptest::TEST_ACTOR] = 1;
  int16_t a = add_actor(4096, 4096, -100);
  sprites[a].vel_z = 2500;
  tick(a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"sound 158 " + id(a)}));
  EXPECT_EQ(sprites[a].vel_z, 0);
}

TEST_F(ScriptCommands, LandingInShallowWaterSinks) {
  compile_actor("fall");
  sectors[0].lotag = 1;
  int16_t a = add_actor(2048, 2048, -100);
  sprites[a].vel_z = 300;
  tick(a);
  EXPECT_EQ(sprites[a].z, -256 + 6144);
  EXPECT_EQ(sprites[a].vel_z, 300) << "the velocity is kept while sinking";
}

struct HealthCase {
  int16_t health;
  int32_t amount;
  int16_t after;
  int16_t last_health;
  bool low_health_sound;
};

TEST_F(ScriptCommands, AddphealthCapsAndWarns) {
  const HealthCase cases[] = {
      {50, 20, 70, 70, false},  {90, 20, 100, 100, false}, {120, 10, 120, 0, false},
      {30, -10, 20, 0, false},  {20, 10, 30, 30, true},    {0, 10, 0, 0, false},
      {10, -30, 0, 0, false},
  };
  for (const HealthCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.health) + " + " + std::to_string(c.amount));
    reset_world();
    compile_actor("addphealth " + std::to_string(c.amount));
    int16_t own = add_player();
    sprites[own].extra = c.health;
    tick(add_actor());
    EXPECT_EQ(sprites[own].extra, c.after);
    EXPECT_EQ(players[0].last_health, c.last_health);
    EXPECT_EQ(calls().size(), c.low_health_sound ? 1u : 0u);
    if (c.low_health_sound) EXPECT_EQ(calls()[0], "sound 229 " + id(own));
  }
}

TEST_F(ScriptCommands, AddphealthLeavesTheCameraAndRespectsInvulnerability) {
  compile_actor("addphealth 10");
  int16_t own = add_player(1024, 2048);
  players[0].camera_sprite = 77;
  players[0].x = 5000;
  players[0].prev_x = 1500;
  game_settings.invulnerable = 1;
  sprites[own].extra = 40;
  tick(add_actor());
  EXPECT_EQ(players[0].camera_sprite, -1);
  EXPECT_EQ(players[0].x, 1500);
  EXPECT_EQ(players[0].current_sector, 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"palette 0"}));
  EXPECT_EQ(sprites[own].extra, 40);
}

TEST_F(ScriptCommands, ResetplayerAloneOffersTheLoadMenuOrRestarts) {
  compile_actor("resetplayer debug 1");
  add_player();
  int16_t a = add_actor();
  EXPECT_EQ(tick(a), "");
  EXPECT_EQ(players[0].flow_flags, FLOW_RESTART);
  EXPECT_EQ(calls(), (std::vector<std::string>{"palette 0"}));
  calls().clear();
  interptest::answers().last_save = 2;
  EXPECT_EQ(tick(a), "");
  EXPECT_EQ(players[0].flow_flags, FLOW_MENU);
  EXPECT_EQ(calls(), (std::vector<std::string>{"menu 15000", "palette 0"}));
  calls().clear();
  game_settings.demo_state = DEMO_PLAYING;
  tick(a);
  EXPECT_EQ(players[0].flow_flags, FLOW_RESTART);
}

TEST_F(ScriptCommands, ResetplayerInAGameOfSeveralRespawns) {
  compile_actor("resetplayer debug 1");
  game_settings.player_count = 2;
  start_player_chain(2);
  int16_t own = add_player();
  players[0].color_palette = 11;
  players[0].death_angle = 300;
  players[0].vel_x = 99;
  players[0].killer_sprite = 4;
  players[0].weapon_pickup_count = 3;
  sprites[own].extra = -5;
  EXPECT_EQ(tick(own), "") << "the player's sprite has no script of its own here";
  int16_t a = add_actor();
  EXPECT_EQ(tick(a), "1\n");
  EXPECT_EQ(calls(), (std::vector<std::string>{"spot 0", "inventory 0", "weapons 0", "third person", "palette 0"}));
  const SpriteRecord& s = sprites[own];
  EXPECT_EQ(s.x, 700);
  EXPECT_EQ(s.y, 300);
  EXPECT_EQ(s.z, -9728 + PLAYER_EYE_HEIGHT);
  EXPECT_EQ(s.extra, 100);
  EXPECT_EQ(s.remap, 11);
  EXPECT_EQ(s.xrepeat, 42);
  EXPECT_EQ(s.cstat, 257);
  EXPECT_EQ(s.owner_sprite, a);
  EXPECT_EQ(players[0].death_angle, 0);
  EXPECT_EQ(players[0].vel_x, 0);
  EXPECT_EQ(players[0].killer_sprite, -1);
  EXPECT_EQ(players[0].weapon_pickup_count, 0);
  EXPECT_EQ(players[0].last_health, 100);
  EXPECT_EQ(actor_states[a].hit_owner, own);
  EXPECT_EQ(actor_states[own].prev_x, 700);
  EXPECT_EQ(players[0].prev_y, 300);
  EXPECT_EQ(players[0].last_x, 700);
}

TEST_F(ScriptCommands, ShovesAndKicks) {
  compile_actor("pstomp pkick wackplayer tip palfrom 16 32");
  add_player();
  int16_t a = add_actor();
  players[0].pitch = 100;
  uint32_t next = random_state * 27584621u + 1u;
  tick(a);
  const PlayerState& p = players[0];
  EXPECT_EQ(p.stomp_timer, 1);
  EXPECT_EQ(p.weapon_raise, -1);
  EXPECT_EQ(p.stomped_actor, a);
  EXPECT_EQ(p.quick_kick_count, 14);
  EXPECT_EQ(p.pitch, 164);
  EXPECT_EQ(p.recenter_count, 9);
  int16_t shake = static_cast<int16_t>((128 - static_cast<int32_t>((next >> 16) & 0xFF)) >> 1);
  EXPECT_EQ(p.look_offset, shake);
  EXPECT_EQ(p.view_roll, shake);
  EXPECT_EQ(p.tip_count, 26);
  EXPECT_EQ(p.tint_amount, 16);
  EXPECT_EQ(p.tint_color[0], 32);
  EXPECT_EQ(p.tint_color[1], 0);
}

// 'wackplayer' is the view shake: from the same generator state it leaves
// the player and the generator as one call of shake_player_view does, and
// the shake is half the distance of the drawn byte from 128.
TEST_F(ScriptCommands, WackplayerIsTheViewShake) {
  compile_actor("wackplayer");
  add_player();
  int16_t a = add_actor();
  for (uint32_t seed : {17u, 4242u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    PlayerState& p = players[0];
    p.pitch = 100;
    p.recenter_count = 0;
    random_state = seed;
    tick(a);
    const PlayerState by_script = p;
    const uint32_t state_after_script = random_state;
    p.pitch = 100;
    p.recenter_count = 0;
    random_state = seed;
    int32_t drawn = shake_player_view(0);
    EXPECT_EQ(random_state, state_after_script) << "one draw each";
    EXPECT_EQ(drawn, static_cast<int32_t>((random_state >> 16) & 0xFF));
    EXPECT_EQ(p.pitch, 164);
    EXPECT_EQ(p.recenter_count, 9);
    EXPECT_EQ(p.look_offset, (128 - drawn) >> 1);
    EXPECT_EQ(p.view_roll, p.look_offset);
    EXPECT_EQ(by_script.pitch, p.pitch);
    EXPECT_EQ(by_script.look_offset, p.look_offset);
    EXPECT_EQ(by_script.view_roll, p.view_roll);
    EXPECT_EQ(by_script.recenter_count, p.recenter_count);
  }
}

TEST_F(ScriptCommands, AddinventoryByCode) {
  struct Case {
    const char* text;
    int16_t PlayerState::*charge;
    uint8_t item;
  };
  const Case cases[] = {
      {"addinventory 0 400", &PlayerState::steroids_charge, ITEM_STEROIDS},
      {"addinventory 2 400", &PlayerState::scuba_charge, ITEM_SCUBA},
      {"addinventory 3 400", &PlayerState::holo_charge, ITEM_HOLOGRAM},
      {"addinventory 4 400", &PlayerState::jetpack_charge, ITEM_JETPACK},
      {"addinventory 7 400", &PlayerState::night_vision_charge, ITEM_NIGHT_VISION},
      {"addinventory 9 400", &PlayerState::medkit_charge, ITEM_MEDKIT},
      {"addinventory 10 400", &PlayerState::boots_charge, ITEM_BOOTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_world();
    compile_actor(c.text);
    add_player();
    tick(add_actor());
    EXPECT_EQ(players[0].*c.charge, 400);
    EXPECT_EQ(players[0].selected_item, c.item);
  }
  reset_world();
  compile_actor("addinventory 1 70 addinventory 6 0");
  add_player();
  players[0].armor = 50;
  int16_t a = add_actor();
  sprites[a].remap = 23;
  tick(a);
  EXPECT_EQ(players[0].armor, 100);
  EXPECT_EQ(players[0].key_cards, KEY_CARD_YELLOW);
}

TEST_F(ScriptCommands, SoundsByWhatIsPlaying) {
  compile_actor("soundonce 5 stopsound 6 mikesnd globalsound 8");
  int16_t own = add_player();
  int16_t a = add_actor();
  sprites[a].vel_y = 9;
  tick(a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"sound 5 " + id(a), "sound 9 " + id(a), "sound 8 " + id(own)}));
  calls().clear();
  soundfake::already_playing(6, a);
  viewed_player = 1;
  tick(a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"stop 6"}));
}

TEST_F(ScriptCommands, OperateFindsATaggedSectorAhead) {
  compile_actor("operate");
  sectors[1].lotag = 23;
  int16_t a = add_actor(7800, 2048, 0);
  sprites[a].ang = 0;
  tick(a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"operate 1 " + id(a)}));
  calls().clear();
  allocate_sprite(1, 0);
  sprites[sector_list_head[1]].picnum = 2;
  tick(a);
  EXPECT_TRUE(calls().empty()) << "an activator in the sector operates it instead";
}

TEST_F(ScriptCommands, EndofgameAndKills) {
  compile_actor("endofgame 90 addkills 2 getlastpal");
  add_player();
  int16_t a = add_actor();
  actor_states[a].stay_sector = 0;
  actor_states[a].saved_palette = 6;
  tick(a);
  EXPECT_EQ(players[0].exit_sound_timer, 90);
  EXPECT_EQ(players[0].exit_sound, -1);
  EXPECT_EQ(game_settings.return_to_title, 1);
  EXPECT_EQ(players[0].enemies_killed, 2);
  EXPECT_EQ(actor_states[a].stay_sector, -1);
  EXPECT_EQ(sprites[a].remap, 6);
  EXPECT_EQ(actor_states[a].saved_palette, 0);
}

}  // namespace
