// A player's special keys of the tick, through the real routine: pausing
// and unpausing, the latch that makes a held key act once, inventory
// cycling, the medkit, steroids, the holographic double, the jetpack,
// holstering and the weapons in turn. Sounds and the song calls are written
// down as they leave the player code.
#include <array>
#include <string>
#include <vector>

#include "actors/game_sound_services.h"
#include "actors/movement.h"
#include "actors/player_screen.h"
#include "actors/sprite_walk.h"
#include "call_log.h"
#include "platform/input.h"
#include "player_fixture.h"
#include "sound_hearing_fake.h"

namespace tolmar {
namespace {

using testsupport::calls;
using testsupport::record;
using testsupport::str;

// Requests count from 1, so that 0 can mean no request: 3 asks for weapon 2, and 7 for slot six.
// The values 11 and 12 are the steps to the previous and the next weapon.
constexpr uint32_t weapon_request(uint32_t w) { return w << BUTTON_WEAPON_SHIFT; }

// Each test sets the fields of player 0, runs the key routine through press or hold, and reads
// back the fields and the log of calls. The log keeps the order in which sounds and song calls
// were made, so tests clear it before the step they look at.
class SpecialKeys : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    calls().clear();
    soundfake::hear_through<record>();
    // Starts from an empty set, so just the five services named below are filled in. Each writes
    // one line, and drop_voice adds the handle so that a test can tell which voice was stopped.
    GameSoundServices s{};
    s.pause_song = [] { record("pause song"); };
    s.resume_song = [] { record("resume song"); };
    s.drop_all_voices = [] { record("drop all"); };
    s.clamp_sound_locks = [] { record("clamp locks"); };
    s.drop_voice = [](int32_t handle) { record("drop " + str(handle)); };
    set_game_sound_services(s);
    game_settings.show_messages = 1;
    // The medkit cases count on this limit: 70 health lacks 30.
    max_health = 100;
    PlayerState& p = players[0];
    // For both this field and wanted_weapon -1 means none; 0 would be a real sprite or the foot.
    p.holo_sprite = -1;
    p.wanted_weapon = -1;
    p.weapon = WEAPON_PISTOL;
    p.has_weapon[WEAPON_KICK] = p.has_weapon[WEAPON_PISTOL] = 1;
    p.ammo[WEAPON_PISTOL] = 20;
    // Set to 0 after the base fixture, so that a 1 seen later comes from the keys.
    redraw_border = redraw_status_bar = 0;
  }
  void TearDown() override {
    // The services are global and would go on writing to the log in later tests if they were not
    // emptied here.
    set_game_sound_services(GameSoundServices{});
    soundfake::hear_nothing();
  }

  // One tick of the keys with these buttons, after a tick with none.
  static void press(uint32_t buttons) {
    // Clears the latch directly and does not run the routine with no buttons, so nothing else of
    // the player changes between two presses.
    players[0].special_key_latch = 0;
    hold(buttons);
  }
  // One tick with these buttons, latch as it stands.
  static void hold(uint32_t buttons) {
    current_inputs[0].buttons = buttons;
    player_special_keys(0);
  }
  // Compares whole lines, sprite index included, so a sound from another sprite does not count.
  static bool called(const std::string& text) {
    for (const std::string& c : calls())
      if (c == text) return true;
    return false;
  }
  // The player's health is the extra field of this sprite.
  static int16_t own() { return players[0].sprite; }
  // Sets every charge of items 1..7 in order.
  static void charges(std::array<int16_t, 7> c) {
    PlayerState& p = players[0];
    p.medkit_charge = c[0];
    p.steroids_charge = c[1];
    p.holo_charge = c[2];
    p.jetpack_charge = c[3];
    p.night_vision_charge = c[4];
    p.scuba_charge = c[5];
    p.boots_charge = c[6];
  }
};

TEST_F(SpecialKeys, PauseTogglesOnceAHoldAndRunGivesModeTwo) {
  struct Case {
    int16_t before;
    bool run;
    int16_t after;
    std::vector<std::string> sound_calls;
  };
  const Case cases[] = {
      {0, false, 1, {"pause song", "drop all", "clamp locks"}},
      {0, true, 2, {"pause song", "drop all", "clamp locks"}},
      {1, false, 0, {"resume song"}},
      {2, true, 0, {"resume song"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + (c.run ? " run" : ""));
    calls().clear();
    game_settings.paused = c.before;
    // Set by hand, so that the check below can see the routine let it go.
    key_down[89] = 1;
    redraw_border = redraw_status_bar = 0;
    uint32_t buttons = BUTTON_PAUSE | (c.run ? BUTTON_RUN : 0u);
    press(buttons);
    EXPECT_EQ(game_settings.paused, c.after);
    EXPECT_EQ(calls(), c.sound_calls);
    EXPECT_EQ(key_down[89], 0) << "the pause key is let go";
    // Leaving the pause asks for both redraws; going into it must ask for neither.
    EXPECT_EQ(redraw_border == 1 && redraw_status_bar == 1, c.after == 0);
    hold(buttons);
    EXPECT_EQ(game_settings.paused, c.after) << "held, it acts once";
    hold(0);
    hold(buttons);
    // The row before 2 with run goes 2, 0, 2, and the row before 1 goes 1, 0, 1. Rows that began
    // unpaused end at 0 again.
    EXPECT_EQ(game_settings.paused, c.before == 0 ? 0 : (c.run ? 2 : 1)) << "released and pressed again, it toggles";
  }
}

TEST_F(SpecialKeys, ADeadPlayerPausesButUsesNothingAndPauseStopsTheOtherKeys) {
  PlayerState& p = players[0];
  p.medkit_charge = 50;
  sprites[own()].extra = 0;
  // Pause is handled before the check for a dead player, and the other keys come after both
  // checks.
  press(BUTTON_PAUSE | BUTTON_MEDKIT);
  EXPECT_EQ(game_settings.paused, 1);
  press(BUTTON_PAUSE);
  EXPECT_EQ(game_settings.paused, 0);
  press(BUTTON_MEDKIT);
  EXPECT_EQ(p.medkit_charge, 50) << "dead";
  sprites[own()].extra = 60;
  // Pausing takes effect within the tick, so the medkit bit beside it meets a paused game. In the
  // next press the same order works the other way round: the game is running by the time the
  // medkit is looked at, and 60 becomes 100.
  press(BUTTON_PAUSE | BUTTON_MEDKIT);
  EXPECT_EQ(game_settings.paused, 1);
  EXPECT_EQ(sprites[own()].extra, 60) << "now paused";
  press(BUTTON_PAUSE | BUTTON_MEDKIT);
  EXPECT_EQ(game_settings.paused, 0);
  EXPECT_EQ(sprites[own()].extra, 100) << "unpaused in the same tick, the medkit works";
}

TEST_F(SpecialKeys, ASaveRequestOrAHeldLatchBlocksEveryKeyButTheLatchClearsOnAnEmptyTick) {
  PlayerState& p = players[0];
  press(BUTTON_SAVE_REQUEST | BUTTON_PAUSE | BUTTON_TURN_AROUND);
  EXPECT_EQ(game_settings.paused, 0);
  EXPECT_EQ(p.turnaround_count, 0);
  // A save request leaves before the latch is set, so the keys held with it are not counted as
  // pressed.
  EXPECT_EQ(p.special_key_latch, 0);
  p.special_key_latch = 1;
  // The latch is set by hand and hold does not clear it, so this tick stands for a key still down.
  hold(BUTTON_TURN_AROUND);
  EXPECT_EQ(p.turnaround_count, 0);
  hold(BUTTON_FIRE | BUTTON_JUMP);
  EXPECT_EQ(p.special_key_latch, 0) << "keys outside the special mask clear it";
  hold(BUTTON_TURN_AROUND);
  // Minus half of the 2048 units of a full turn: the routine only starts the turn by setting this
  // count.
  EXPECT_EQ(p.turnaround_count, -1024);
  EXPECT_EQ(p.special_key_latch, 1);
}

TEST_F(SpecialKeys, InventoryCyclesToTheNextChargedItemWithItsQuote) {
  // A walk goes one item at a time in its direction, wraps between 7 and 1 and stops at the first
  // with a charge. From 1 with charges on 1 and 4, a step right passes 2 and 3 and ends at 4. A
  // start of 0 or above 7 gives the same results as a start at 1.
  struct Case {
    const char* label;
    uint8_t selected;
    std::array<int16_t, 7> charge;
    bool right;
    uint8_t after;
    int16_t quote;  // 0: none shown
  };
  const Case cases[] = {
      {"right from the medkit", 1, {1, 1, 1, 1, 1, 1, 1}, true, 2, 90},
      {"left from the medkit wraps", 1, {1, 1, 1, 1, 1, 1, 1}, false, 7, 6},
      {"right from none goes to 2", 0, {1, 1, 1, 1, 1, 1, 1}, true, 2, 90},
      {"left from none goes to 7", 0, {1, 1, 1, 1, 1, 1, 1}, false, 7, 6},
      {"above 7 counts as none", 9, {1, 1, 1, 1, 1, 1, 1}, true, 2, 90},
      {"skips the empty", 1, {1, 0, 0, 5, 0, 0, 0}, true, 4, 88},
      {"right from 7 wraps", 7, {3, 0, 0, 0, 0, 0, 0}, true, 1, 3},
      {"only the current one reselects it", 3, {0, 0, 2, 0, 0, 0, 0}, true, 3, 91},
      {"left reaches night vision", 6, {0, 0, 0, 0, 4, 0, 0}, false, 5, 101},
      {"nothing charged", 2, {0, 0, 0, 0, 0, 0, 0}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PlayerState& p = players[0];
    charges(c.charge);
    p.selected_item = c.selected;
    p.quote_number = 0;
    p.quote_timer = 0;
    p.inventory_display_time = 0;
    press(c.right ? BUTTON_INVENTORY_RIGHT : BUTTON_INVENTORY_LEFT);
    EXPECT_EQ(p.selected_item, c.after);
    EXPECT_EQ(p.quote_number, c.quote);
    // The quote timer starts only when an item was found, but the inventory bar is shown for 52
    // ticks even when nothing is charged.
    EXPECT_EQ(p.quote_timer, c.quote ? QUOTE_TICKS : 0);
    EXPECT_EQ(p.inventory_display_time, 52);
  }
  // Slot 0 is a valid camera, so the routine has to test for a negative value and not for zero.
  // The field is not put back, which is why this step comes last.
  players[0].camera_sprite = 0;
  players[0].selected_item = 1;
  players[0].inventory_display_time = 0;
  charges({1, 1, 1, 1, 1, 1, 1});
  press(BUTTON_INVENTORY_RIGHT);
  EXPECT_EQ(players[0].selected_item, 1) << "not while looking through a camera";
  EXPECT_EQ(players[0].inventory_display_time, 0);
}

TEST_F(SpecialKeys, TheMedkitHealsToTheMaximumAndKeepsTheRest) {
  // The kit gives the smaller of what is missing and what is left. With 70 health and 50 charge it
  // gives 30 and keeps 20; with 10 left it gives 10, and health ends at 80.
  struct Case {
    int16_t health;
    int16_t charge;
    int16_t health_after;
    int16_t charge_after;
    uint8_t selected_after;  // from 3, with the jetpack the only other item charged
    bool sound;
  };
  const Case cases[] = {
      {70, 50, 100, 20, 1, true},   // need 30 below the charge
      {70, 30, 100, 0, 4, true},    // need equal to the charge: all of it, then the next item
      {70, 10, 80, 0, 4, true},
      {100, 50, 100, 50, 3, false}, // at the maximum: nothing
      {70, 0, 70, 0, 3, false},
  };
  for (bool through_inventory : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.health) + " with " + std::to_string(c.charge) +
                   (through_inventory ? " through the inventory key" : ""));
      calls().clear();
      PlayerState& p = players[0];
      // The jetpack is given a charge so that a used up medkit has something to pass the selection
      // to, item 4.
      charges({c.charge, 0, 0, 7, 0, 0, 0});
      p.selected_item = through_inventory ? 1 : 3;
      sprites[own()].extra = c.health;
      press(through_inventory ? BUTTON_INVENTORY : BUTTON_MEDKIT);
      EXPECT_EQ(sprites[own()].extra, c.health_after);
      EXPECT_EQ(p.medkit_charge, c.charge_after);
      // Through the inventory key the medkit has to be selected first, so the rows that expect an
      // unchanged 3 do not hold there and are skipped.
      if (!through_inventory || c.selected_after != 3) EXPECT_EQ(p.selected_item, c.selected_after);
      EXPECT_EQ(called("sound 216 " + str(own())), c.sound);
    }
  }
}

TEST_F(SpecialKeys, SteroidsActOnlyOnAFullChargeAndEndTheKeysOfTheTick) {
  struct Case {
    int16_t charge;
    int16_t after;
    bool used;
  };
  // 400 is the full charge. Use takes it to 399, which marks the steroids as running, so a second
  // press at 399 is refused until they are full again.
  for (Case c : {Case{400, 399, true}, Case{399, 399, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(c.charge);
    calls().clear();
    PlayerState& p = players[0];
    charges({40, c.charge, 0, 0, 0, 0, 0});
    p.selected_item = 1;
    p.quote_number = 0;
    sprites[own()].extra = 50;
    // All three keys go down in one tick. The steroids come first and end the handling even when
    // they are refused, so the medkit with its 40 and the turn stay untouched in each row.
    press(BUTTON_STEROIDS | BUTTON_MEDKIT | BUTTON_TURN_AROUND);
    EXPECT_EQ(p.steroids_charge, c.after);
    EXPECT_EQ(p.selected_item, c.used ? 2 : 1);
    EXPECT_EQ(p.quote_number, c.used ? 12 : 0);
    EXPECT_EQ(called("sound 217 " + str(own())), c.used);
    EXPECT_EQ(sprites[own()].extra, 50) << "the medkit of the same tick is not used";
    EXPECT_EQ(p.turnaround_count, 0);
  }
}

TEST_F(SpecialKeys, TheHoloDoubleComesOutGoesAwayOrIsMissing) {
  PlayerState& p = players[0];
  p.holo_charge = 0;
  press(BUTTON_HOLO);
  EXPECT_EQ(p.holo_sprite, -1);
  EXPECT_EQ(p.quote_number, 49);

  p.holo_charge = 300;
  p.yaw = 512;
  press(BUTTON_HOLO);
  int16_t h = p.holo_sprite;
  ASSERT_GE(h, 0);
  // The double has the picture and the status list of a real player, so code that walks that list
  // meets it too. Its owner of -1 and its extra of 0 are what the test fixes beside these.
  EXPECT_EQ(sprites[h].picnum, PLAYER_PICTURE);
  EXPECT_EQ(sprites[h].statnum, STATUS_PLAYERS);
  // The player's z is at his eyes and heights grow downwards, so adding 7680 puts the double below
  // them. It starts with a width of 0.
  EXPECT_EQ(sprites[h].z, p.z + 7680);
  EXPECT_EQ(sprites[h].xrepeat, 0);
  EXPECT_EQ(sprites[h].ang, 512);
  EXPECT_EQ(sprites[h].owner_sprite, -1);
  EXPECT_EQ(sprites[h].vel_y, 0);
  EXPECT_EQ(sprites[h].extra, 0);
  EXPECT_EQ(p.selected_item, 3);
  EXPECT_EQ(p.quote_number, 47);
  EXPECT_TRUE(called("sound 70 " + str(h)));

  calls().clear();
  press(BUTTON_HOLO);
  EXPECT_EQ(p.holo_sprite, -1);
  EXPECT_EQ(p.quote_number, 48);
  EXPECT_TRUE(called("sound 70 " + str(h)));
  // The test removes the sprite itself, as the player no longer refers to it after the second
  // press.
  delete_sprite(h);

  p.camera_sprite = 0;
  p.quote_number = 0;
  press(BUTTON_HOLO);
  EXPECT_EQ(p.holo_sprite, -1) << "not while looking through a camera";
  EXPECT_EQ(p.quote_number, 0);
}

TEST_F(SpecialKeys, TheJetpackTogglesWithItsSoundsAndQuotes) {
  PlayerState& p = players[0];
  p.jetpack_charge = 0;
  press(BUTTON_JETPACK);
  EXPECT_EQ(p.jetpack_on, 0);
  EXPECT_EQ(p.quote_number, 50);

  p.jetpack_charge = 1000;
  // Any handle other than 0 stands for a scream being played; the expected line "drop 77" shows
  // that this very voice was stopped.
  p.scream_voice = 77;
  calls().clear();
  press(BUTTON_JETPACK);
  EXPECT_EQ(p.jetpack_on, 1);
  EXPECT_EQ(p.selected_item, 4);
  EXPECT_EQ(p.scream_voice, 0);
  EXPECT_TRUE(called("drop 77")) << "the falling scream stops";
  EXPECT_TRUE(called("sound 49 " + str(own())));
  EXPECT_EQ(p.quote_number, 52);

  // Leftover fall speed and landing force must be cleared on switching off, or the player would
  // start his fall with them.
  p.vel_z = 900;
  p.hard_landing = 3;
  calls().clear();
  press(BUTTON_JETPACK);
  EXPECT_EQ(p.jetpack_on, 0);
  EXPECT_EQ(p.vel_z, 0);
  EXPECT_EQ(p.hard_landing, 0);
  EXPECT_TRUE(called("sound 51 " + str(own())));
  EXPECT_EQ(p.quote_number, 53);
}

// weapon_raise is 0 when the weapon rests, negative on its way down or put away, and positive on
// its way up. Holstering starts at -1 and drawing at 10, and a press at 5 is refused because the
// weapon is still rising.
TEST_F(SpecialKeys, HolsteringAndAWeaponRequestWhileHolstered) {
  struct Case {
    const char* label;
    int16_t weapon;
    uint8_t holstered;
    int16_t raise;
    uint32_t buttons;
    uint8_t holstered_after;
    int16_t raise_after;
    int16_t quote;
  };
  const Case cases[] = {
      {"holster", WEAPON_PISTOL, 0, 0, BUTTON_HOLSTER, 1, -1, 73},
      {"unholster", WEAPON_PISTOL, 1, -9, BUTTON_HOLSTER, 0, 10, 74},
      {"not while raising", WEAPON_PISTOL, 0, 5, BUTTON_HOLSTER, 0, 5, 0},
      {"nothing with the foot", WEAPON_KICK, 0, 0, BUTTON_HOLSTER, 0, 0, 0},
      {"a weapon key unholsters", WEAPON_PISTOL, 1, -9, weapon_request(3), 0, 10, 74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PlayerState& p = players[0];
    p.weapon = c.weapon;
    p.weapon_holstered = c.holstered;
    p.weapon_raise = c.raise;
    p.quote_number = 0;
    p.quote_timer = 0;
    press(c.buttons);
    EXPECT_EQ(p.weapon_holstered, c.holstered_after);
    EXPECT_EQ(p.weapon_raise, c.raise_after);
    EXPECT_EQ(p.quote_number, c.quote);
    // The request for weapon 2 is spent on drawing the pistol again; the weapon in hand does not
    // change in that tick.
    EXPECT_EQ(p.weapon, c.weapon);
  }
}

// The walk runs through slots 0 to 9 and accepts a weapon that is owned and has ammunition. From 1
// with 1 and 4 loaded, next passes 2 and 3 and takes 4. If the walk finds nothing the player is
// left with the foot, slot 0.
TEST_F(SpecialKeys, NextAndPreviousWeaponWalkTheLoadedOnes) {
  struct Case {
    const char* label;
    int16_t weapon;
    std::vector<int16_t> loaded;  // owned with ammunition
    uint32_t request;             // 11 previous, 12 next
    int16_t after;
    int16_t prev_after;
  };
  const Case cases[] = {
      {"next", WEAPON_PISTOL, {1, 2, 3}, 12, 2, 1},
      {"previous", 3, {1, 2, 3}, 11, 2, 3},
      {"next skips the empty", WEAPON_PISTOL, {1, 4}, 12, 4, 1},
      {"next from 9 wraps to 0 when the foot qualifies", 9, {0, 1, 9}, 12, 0, 9},
      {"next from 9 goes on to 1 past an unloaded foot", 9, {1, 9}, 12, 1, 9},
      {"previous from 1 wraps to 9", WEAPON_PISTOL, {1, 9}, 11, 9, 1},
      {"nothing loaded: the foot, then next takes nothing more", 3, {}, 12, 0, 3},
      {"nothing loaded: previous ends on the foot", 3, {}, 11, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PlayerState& p = players[0];
    // Takes away the foot and pistol given by SetUp as well, so that the row's list alone decides
    // what the walk may stop at.
    for (int32_t w = 0; w < PLAYER_WEAPON_COUNT; ++w) {
      p.has_weapon[w] = 0;
      p.ammo[w] = 0;
    }
    for (int16_t w : c.loaded) {
      p.has_weapon[w] = 1;
      p.ammo[w] = 10;
    }
    p.weapon = c.weapon;
    p.prev_weapon = -1;
    // A weapon in motion or in the middle of a shot would not change at once, so each row starts
    // with both at rest.
    p.weapon_raise = 0;
    p.weapon_frame = 0;
    p.weapon_holstered = 0;
    p.alt_weapon_bits = 0;
    press(weapon_request(c.request));
    EXPECT_EQ(p.weapon, c.after);
    EXPECT_EQ(p.prev_weapon, c.prev_after);
    EXPECT_EQ(p.weapon_raise, -1);
  }
}

TEST_F(SpecialKeys, SlotSixAlternatesBetweenTheShrinkerAndItsOtherMode) {
  PlayerState& p = players[0];
  p.has_weapon[WEAPON_SHRINKER] = p.has_weapon[WEAPON_GROWER] = 1;
  p.ammo[WEAPON_SHRINKER] = p.ammo[WEAPON_GROWER] = 5;
  std::vector<int16_t> seen;
  for (int32_t k = 0; k < 4; ++k) {
    // The change made in the round before left this at -1. It is reset to stand for a finished
    // change, so the next request acts straight away.
    p.weapon_raise = 0;
    press(weapon_request(7));
    seen.push_back(p.weapon);
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{WEAPON_SHRINKER, WEAPON_GROWER, WEAPON_SHRINKER, WEAPON_GROWER}));
}

TEST_F(SpecialKeys, ABusyWeaponKeepsTheRequestForLater) {
  PlayerState& p = players[0];
  p.has_weapon[2] = 1;
  p.ammo[2] = 10;
  // A frame other than 0 means the weapon is in use. The request is not lost: it is written to
  // wanted_weapon, here as 2 because requests count from 1.
  p.weapon_frame = 4;
  press(weapon_request(3));
  EXPECT_EQ(p.weapon, WEAPON_PISTOL);
  EXPECT_EQ(p.wanted_weapon, 2);
  p.weapon_frame = 0;
  // At a width of 20 the player counts as shrunk and may not change; at 42 he may. The frame is
  // back at 0 by now, so the size is the one thing that stops him.
  sprites[own()].xrepeat = 20;
  press(weapon_request(3));
  EXPECT_EQ(p.weapon, WEAPON_PISTOL) << "shrunk";
  sprites[own()].xrepeat = 42;
  press(weapon_request(3));
  EXPECT_EQ(p.weapon, 2);
}

}  // namespace
}  // namespace tolmar
