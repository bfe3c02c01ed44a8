// The local player's input record from the controls, through the real
// sample of the platform's key and mouse state: turning that speeds up after
// a moment, the clamps, the save request sent alone, a dead player's Fire
// sent as Open, the record while a menu is open or the game paused, the move
// turned by the predicted facing; and the automatic aim's cone with its
// nearest distance of 512.
#include <algorithm>
#include <string>
#include <vector>

#include "actors/effectors.h"
#include "actors/movement.h"
#include "actors/sprite_walk.h"
#include "engine/game_clock.h"
#include "platform/input.h"
#include "player/local_input.h"
#include "player/player.h"
#include "player/player_services.h"
#include "player_fixture.h"
#include "runtime/game_functions.h"

namespace tolmar {
namespace {

// Game functions by their names in the configuration.
const int32_t MOVE_FORWARD = game_function_by_name("Move_Forward");
const int32_t MOVE_BACKWARD = game_function_by_name("Move_Backward");
const int32_t TURN_LEFT = game_function_by_name("Turn_Left");
const int32_t TURN_RIGHT = game_function_by_name("Turn_Right");
const int32_t STRAFE = game_function_by_name("Strafe");
const int32_t FIRE = game_function_by_name("Fire");
const int32_t OPEN = game_function_by_name("Open");
const int32_t RUN = game_function_by_name("Run");
const int32_t JUMP = game_function_by_name("Jump");
const int32_t STRAFE_LEFT = game_function_by_name("Strafe_Left");
const int32_t STRAFE_RIGHT = game_function_by_name("Strafe_Right");

constexpr uint8_t SCAN_PAUSE = 89;

// Each function's key is scan code 2 + its number (clear of Escape and Pause).
uint8_t key_of(int32_t function) { return static_cast<uint8_t>(2 + function); }

struct SaveRequest {
  bool pending = false;
  uint8_t slot = 0;
  uint8_t save = 0;
};
SaveRequest& save_request() {
  static SaveRequest r;
  return r;
}
int16_t& predicted() {
  static int16_t yaw = 0;
  return yaw;
}

class LocalInput : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    input_state() = InputState{};
    for (uint8_t& down : key_down) down = 0;
    function_bits[0] = function_bits[1] = 0;
    previous_function_bits[0] = previous_function_bits[1] = 0;
    pad_function_bits = 0;
    set_platform_service_hook(nullptr);
    for (int32_t f = 0; f < GAME_FUNCTION_COUNT; ++f) bind_function_key(static_cast<uint32_t>(f), key_of(f), 0);
    save_request() = SaveRequest{};
    predicted() = 0;
    PlayerServices s{};
    s.take_save_request = [](uint8_t* slot, uint8_t* save) {
      if (!save_request().pending) return false;
      *slot = save_request().slot;
      *save = save_request().save;
      save_request().pending = false;
      return true;
    };
    s.predicted_yaw = [] { return predicted(); };
    set_player_services(s);
    mouse_aiming_on = 0;
    mouse_aiming_held_mode = 0;
    quit_request = 0;
    push_vel_x = push_vel_y = 0;
    connection_list[0] = 1;
    reset_local_input();
    turn_held_time = 0;
    last_sample_clock = 0;
    game_clock.store(0);
  }
  void TearDown() override {
    set_player_services(PlayerServices{});
    connection_list[0] = 1;
    input_state() = InputState{};
    for (uint8_t& down : key_down) down = 0;
  }

  // Holds exactly these functions.
  static void hold(std::initializer_list<int32_t> functions) {
    for (int32_t f = 0; f < GAME_FUNCTION_COUNT; ++f) key_down[key_of(f)] = 0;
    for (int32_t f : functions) key_down[key_of(f)] = 1;
  }
  // One sample, `counts` clock counts after the last.
  static const InputRecord& sample(int32_t counts = 4) {
    game_clock.store(game_clock.load() + counts);
    read_local_input(0);
    return local_input;
  }
};

// Held, a turn key turns 5 a sample until 15 counts have passed, then 15
// walking or 30 running; with Strafe held it strafes instead.
TEST_F(LocalInput, TurnKeysSpeedUpAfterFifteenCounts) {
  struct Case {
    const char* label;
    std::vector<int32_t> held;
    std::vector<int32_t> turns;  // a sample of 4 counts each
  };
  const std::vector<Case> cases = {
      {"left walking", {TURN_LEFT}, {-5, -5, -5, -15, -15}},
      {"left running", {TURN_LEFT, RUN}, {-5, -5, -5, -30}},
      {"right walking", {TURN_RIGHT}, {5, 5, 5, 15}},
      {"right running", {TURN_RIGHT, RUN}, {5, 5, 5, 30}},
      {"with strafe", {TURN_LEFT, STRAFE}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    turn_held_time = 0;
    for (size_t k = 0; k < c.turns.size(); ++k) {
      for (int32_t f = 0; f < GAME_FUNCTION_COUNT; ++f) key_down[key_of(f)] = 0;
      for (int32_t f : c.held) key_down[key_of(f)] = 1;
      EXPECT_EQ(sample().turn, c.turns[k]) << "sample " << k;
    }
    hold({});
    sample();
    EXPECT_EQ(turn_held_time, 0) << "let go, the time starts again";
  }
  hold({TURN_LEFT, STRAFE});
  sample();
  EXPECT_EQ(local_strafe, 40);
  hold({TURN_RIGHT, STRAFE, RUN});
  sample();
  EXPECT_EQ(local_strafe, -80);
  hold({TURN_LEFT});
  EXPECT_EQ(sample(12).turn, -5);
  EXPECT_EQ(sample(3).turn, -15) << "15 counts in two samples";
}

// Forward and strafe stop at 90 either way, turn and look at 127, the mouse
// and the keys together.
TEST_F(LocalInput, AmountsAreClampedToNinetyAndOneHundredTwentySeven) {
  struct Case {
    const char* label;
    std::vector<int32_t> held;
    double mouse_x, mouse_y;
    bool aiming;
    bool flipped;
    int32_t forward, strafe, turn, look;
  };
  const std::vector<Case> cases = {
      {"forward key running and the mouse forward", {MOVE_FORWARD, RUN}, 0, -100, false, false, 90, 0, 0, 0},
      {"backward key and the mouse back", {MOVE_BACKWARD}, 0, 100, false, false, -90, 0, 0, 0},
      {"a small forward is kept", {MOVE_FORWARD}, 0, 0, false, false, 40, 0, 0, 0},
      {"mouse turns right far", {}, 300, 0, false, false, 0, 0, 127, 0},
      {"mouse turns left far", {}, -300, 0, false, false, 0, 0, -127, 0},
      {"mouse strafes with Strafe held", {STRAFE, STRAFE_LEFT}, -300, 0, false, false, 0, 90, 0, 0},
      {"strafe keys", {STRAFE_RIGHT, RUN}, 0, 0, false, false, 0, -80, 0, 0},
      {"mouse aiming looks", {}, 0, -300, true, false, 0, 0, 0, -127},
      {"mouse aiming flipped", {}, 0, -300, true, true, 0, 0, 0, 127},
      {"mouse aiming within the clamp", {}, 0, -10, true, false, 0, 0, 0, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (int32_t f = 0; f < GAME_FUNCTION_COUNT; ++f) key_down[key_of(f)] = 0;
    for (int32_t f : c.held) key_down[key_of(f)] = 1;
    mouse_aiming_on = c.aiming ? 1 : 0;
    game_settings.mouse_aim_flipped = c.flipped ? 1 : 0;
    add_mouse_motion(c.mouse_x, c.mouse_y);
    const InputRecord& r = sample();
    EXPECT_EQ(local_forward, c.forward);
    EXPECT_EQ(local_strafe, c.strafe);
    EXPECT_EQ(r.turn, c.turn);
    EXPECT_EQ(r.look, c.look);
    // Facing 0: forward runs along x and strafing along -y.
    EXPECT_EQ(r.move_x, (c.forward * 16384) >> 9);
    EXPECT_EQ(r.move_y, (c.strafe * -16384) >> 9);
  }
}

TEST_F(LocalInput, ASaveRequestIsSentAloneWithTheMovementOfTheSampleBefore) {
  struct Case {
    uint8_t slot;
    uint8_t save;
  };
  for (Case c : {Case{3, 1}, Case{9, 0}, Case{0, 1}}) {
    SCOPED_TRACE(std::to_string(c.slot) + (c.save ? " save" : " load"));
    hold({MOVE_FORWARD, RUN, FIRE});
    const InputRecord before = sample();
    ASSERT_EQ(before.move_x, (80 * 16384) >> 9);
    hold({MOVE_BACKWARD, FIRE, TURN_LEFT});
    save_request() = {true, c.slot, c.save};
    const InputRecord& r = sample();
    EXPECT_EQ(r.buttons, BUTTON_SAVE_REQUEST | (uint32_t{c.save} << 18) | (uint32_t{c.slot} << BUTTON_SLOT_SHIFT));
    EXPECT_EQ(r.move_x, before.move_x);
    EXPECT_EQ(r.move_y, before.move_y);
    EXPECT_EQ(r.turn, before.turn);
    EXPECT_FALSE(save_request().pending) << "taken";
    EXPECT_EQ(sample().buttons & BUTTON_SAVE_REQUEST, 0u) << "sent once";
  }
}

TEST_F(LocalInput, ADeadPlayersFireIsSentAsOpenUnlessJumpIsHeld) {
  struct Case {
    bool dead;
    std::vector<int32_t> held;
    bool open;
  };
  const std::vector<Case> cases = {
      {false, {FIRE}, false}, {true, {FIRE}, true},       {true, {FIRE, JUMP}, false},
      {true, {}, false},      {false, {OPEN}, true},       {true, {OPEN, JUMP}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dead ? "dead" : "alive") + " holding " + std::to_string(c.held.size()));
    players[0].death_angle = c.dead ? 512 : 0;
    for (int32_t f = 0; f < GAME_FUNCTION_COUNT; ++f) key_down[key_of(f)] = 0;
    for (int32_t f : c.held) key_down[key_of(f)] = 1;
    uint32_t buttons = sample().buttons;
    EXPECT_EQ((buttons & BUTTON_OPEN) != 0, c.open);
    bool fire_held = std::find(c.held.begin(), c.held.end(), FIRE) != c.held.end();
    EXPECT_EQ((buttons & (1u << 2)) != 0, fire_held) << "Fire itself goes as it is";
  }
}

// With a menu open, a message being typed, or the game paused without the
// Pause key down, nothing but the quit bit goes.
TEST_F(LocalInput, MenusMessagesAndThePauseSendOnlyTheQuitBit) {
  struct Case {
    const char* label;
    uint8_t flow;
    int16_t paused;
    bool pause_key;
    bool only_quit;
  };
  const Case cases[] = {
      {"menu", FLOW_MENU, 0, false, true},
      {"message entry", FLOW_MESSAGE_ENTRY, 0, false, true},
      {"paused", 0, 1, false, true},
      {"paused with the Pause key down", 0, 1, true, false},
      {"playing", FLOW_IN_GAME, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    hold({MOVE_FORWARD, FIRE});
    players[0].flow_flags = c.flow;
    game_settings.paused = c.paused;
    key_down[SCAN_PAUSE] = c.pause_key ? 1 : 0;
    quit_request = 1;
    const InputRecord& r = sample();
    if (c.only_quit) {
      EXPECT_EQ(r.buttons, BUTTON_QUIT);
      EXPECT_EQ(r.move_x, 0);
    } else {
      EXPECT_NE(r.buttons & (1u << 2), 0u);
      EXPECT_NE(r.buttons & BUTTON_QUIT, 0u);
      EXPECT_NE(r.move_x, 0);
    }
  }
}

// With two or more players connected the move is turned by the predicted
// facing, not the stored one.
TEST_F(LocalInput, TheMoveFollowsThePredictedFacingOnlyWithTwoConnected) {
  players[0].yaw = 0;
  predicted() = 512;
  hold({MOVE_FORWARD});
  const InputRecord& alone = sample();
  EXPECT_EQ(alone.move_x, (40 * 16384) >> 9);
  EXPECT_EQ(alone.move_y, 0);
  connection_list[0] = 2;
  const InputRecord& two = sample();
  EXPECT_EQ(two.move_x, 0);
  EXPECT_EQ(two.move_y, (40 * 16384) >> 9);
}

// The automatic aim of a sprite facing along x with a cone of +-48: a target
// must lie inside the cone, more than 512 ahead along the aim, in sight; the
// nearest wins.
class AimCone : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    game_settings.game_mode = 0;
    sprites[players[0].sprite].cstat = 0;
    shooter = create_sprite(0, 8192, 32768, 0, 4000, 0, 32, 32, 0, 0, 0, 0, STATUS_ACTORS);
  }
  static int16_t target(int32_t x, int32_t y, int16_t sector = 0) {
    int16_t t = create_sprite(sector, x, y, 0, PLAYER_PICTURE, 0, 42, 36, 0, 0, 0, 0, STATUS_PLAYERS);
    sprites[t].cstat = 0x101;
    sprites[t].extra = 100;
    return t;
  }
  int16_t shooter = -1;
};

TEST_F(AimCone, OnlyTargetsInTheConeFartherThanFiveHundredTwelveAreAimedAt) {
  struct Case {
    const char* label;
    int32_t dx, dy;
    bool aimed;
  };
  const Case cases[] = {
      {"straight ahead", 4000, 0, true},
      {"at 512", 512, 0, false},
      {"at 513", 513, 0, true},
      {"close and beside", 300, 10, false},
      {"behind", -4000, 0, false},
      {"just inside the cone", 4000, 580, true},    // about 47 angle units
      {"just outside the cone", 4000, 610, false},  // about 49
      {"outside on the other side", 4000, -610, false},
      {"inside on the other side", 4000, -580, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int16_t t = target(8192 + c.dx, 32768 + c.dy);
    EXPECT_EQ(find_aim_target(shooter, 48), c.aimed ? t : -1);
    delete_sprite(t);
  }
  int16_t far = target(8192 + 6000, 32768);
  int16_t near = target(8192 + 3000, 32768 + 100);
  EXPECT_EQ(find_aim_target(shooter, 48), near) << "the nearest along the aim";
  sprites[near].cstat = 0x8101;
  EXPECT_EQ(find_aim_target(shooter, 48), far) << "an invisible one is passed over";
}

TEST_F(AimCone, ATargetBehindAWallIsNotAimedAt) {
  // Two rooms with a solid wall between them at x = 16384.
  testworld::clear_world();
  testworld::add_sector({{{0, 0}, {16384, 0}, {16384, 65536}, {0, 65536}}}, -32768, FLOOR);
  testworld::add_sector({{{16384, 0}, {65536, 0}, {65536, 65536}, {16384, 65536}}}, -32768, FLOOR);
  shooter = create_sprite(0, 8192, 32768, 0, 4000, 0, 32, 32, 0, 0, 0, 0, STATUS_ACTORS);
  int16_t beyond = target(20000, 32768, 1);
  EXPECT_EQ(find_aim_target(shooter, 48), -1);
  int16_t before = target(12000, 32768, 0);
  EXPECT_EQ(find_aim_target(shooter, 48), before);
  delete_sprite(beyond);
}

}  // namespace
}  // namespace tolmar
