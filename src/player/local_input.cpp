/*
 * Turns one sample of keys, mouse and pad into the local player's input record. The sample clears
 * the forward, strafe, turn and look amounts, takes the analog devices, adds the keys, then limits
 * the sums and stores them as movement along the world axes. The analog step must come before the
 * keys because it assigns some amounts instead of adding to them. Menus, message entry and a pause
 * give an empty record apart from a quit request, and a save request replaces the buttons and ends
 * the sample early.
 */
#include "player/local_input.h"

#include <algorithm>

#include "actors/effectors.h"
#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "engine/game_clock.h"
#include "engine/sprite_shape.h"
#include "platform/input.h"
#include "platform/pad.h"
#include "player/player.h"
#include "player/player_internal.h"
#include "player/player_prediction.h"
#include "player/player_services.h"

namespace tolmar {

InputRecord local_input = {};
int32_t local_forward = 0;
int32_t local_strafe = 0;
int32_t local_turn = 0;
int32_t local_look = 0;
// Game clock counts a turn key has been down, carried from sample to sample; it restarts once
// neither turn key is held.
int32_t turn_held_time = 0;
int32_t last_sample_clock = 0;
uint8_t quit_request = 0;

namespace {

using enum GameFunction;

constexpr int32_t RUN_KEY_SPEED = 80;
constexpr int32_t WALK_KEY_SPEED = 40;
constexpr int32_t TURN_START_COUNTS = 15;
constexpr int32_t MAX_MOVE = 90;
// The largest amount that fits the signed bytes of turn and look.
constexpr int32_t MAX_TURN = 127;
constexpr int16_t QUOTE_MOUSE_AIMING_OFF = 44;
constexpr int16_t QUOTE_MOUSE_AIMING_ON = 45;

// Which function sets each of the buttons without a weapon or state of their own.
struct ButtonSource {
  uint32_t button;
  GameFunction function;
};
constexpr ButtonSource BUTTON_SOURCES[] = {
    {BUTTON_JUMP, JUMP},
    {BUTTON_CROUCH, CROUCH},
    {BUTTON_FIRE, FIRE},
    {BUTTON_AIM_UP, AIM_UP},
    {BUTTON_AIM_DOWN, AIM_DOWN},
    {BUTTON_RUN, RUN},
    {BUTTON_LOOK_LEFT, LOOK_LEFT},
    {BUTTON_LOOK_RIGHT, LOOK_RIGHT},
    {BUTTON_STEROIDS, STEROIDS},
    {BUTTON_LOOK_UP, LOOK_UP},
    {BUTTON_LOOK_DOWN, LOOK_DOWN},
    {BUTTON_NIGHT_VISION, NIGHT_VISION},
    {BUTTON_MEDKIT, MEDKIT},
    {BUTTON_CENTER_VIEW, CENTER_VIEW},
    {BUTTON_HOLSTER, HOLSTER_WEAPON},
    {BUTTON_INVENTORY_LEFT, INVENTORY_LEFT},
    {BUTTON_QUICK_KICK, QUICK_KICK},
    {BUTTON_HOLO, HOLO_BRAX},
    {BUTTON_JETPACK, JETPACK},
    {BUTTON_INVENTORY_RIGHT, INVENTORY_RIGHT},
    {BUTTON_TURN_AROUND, TURN_AROUND},
    {BUTTON_INVENTORY, INVENTORY},
};

// The weapon request when several are held: the first of this order wins.
struct WeaponSource {
  GameFunction function;
  uint32_t request;
};
// Next and previous weapon (12 and 11) yield to slots 7 to 10 but beat slots 1 to 6: with 9 and 3
// both held the request is 9.
constexpr WeaponSource WEAPON_SOURCES[] = {
    {WEAPON_10, 10},   {WEAPON_9, 9},  {WEAPON_8, 8},  {WEAPON_7, 7},  {NEXT_WEAPON, 12}, {PREVIOUS_WEAPON, 11},
    {WEAPON_6, 6},     {WEAPON_5, 5},  {WEAPON_4, 4},  {WEAPON_3, 3},  {WEAPON_2, 2},     {WEAPON_1, 1},
};

bool held(GameFunction function) { return function_held(function); }
bool held_before(GameFunction function) { return function_held_before(function); }

uint32_t weapon_request() {
  for (const WeaponSource& w : WEAPON_SOURCES) {
    // The request is a number in its own bit field, not one bit per weapon, so just one can be
    // sent; 0 means none.
    if (held(w.function)) return w.request << BUTTON_WEAPON_SHIFT;
  }
  return 0;
}

void follow_mouse_aiming_key(int16_t player) {
  if (mouse_aiming_held_mode == 1) {
    // In this mode aiming lasts while the key is down. Otherwise it flips on the press alone, or a
    // held key would toggle it with each sample.
    mouse_aiming_on = held(MOUSE_AIMING) ? 1 : 0;
  } else if (held(MOUSE_AIMING) && !held_before(MOUSE_AIMING)) {
    mouse_aiming_on = mouse_aiming_on ? 0 : 1;
    show_player_quote(player, mouse_aiming_on ? QUOTE_MOUSE_AIMING_ON : QUOTE_MOUSE_AIMING_OFF);
  }
}

uint32_t buttons_held(int16_t player) {
  uint32_t buttons = weapon_request();
  for (const ButtonSource& b : BUTTON_SOURCES) {
    if (held(b.function)) buttons |= b.button;
  }
  if (key_down[SCAN_PAUSE]) buttons |= BUTTON_PAUSE;
  if (mouse_aiming_on) buttons |= BUTTON_MOUSE_AIMING;
  if (quit_request) buttons |= BUTTON_QUIT;
  bool dead = player_is_dead(players[player]);
  // For a dead player FIRE also counts as OPEN, unless JUMP is held.
  if (held(OPEN) || (dead && !held(JUMP) && held(FIRE))) buttons |= BUTTON_OPEN;
  if (key_down[SCAN_ESCAPE]) buttons |= BUTTON_ESCAPE;
  return buttons;
}

// The keys' share of the amounts: turning speeds up after a moment held.
void add_key_amounts(bool running, int32_t elapsed) {
  int32_t k = running ? RUN_KEY_SPEED : WALK_KEY_SPEED;
  // With STRAFE held the turn keys slide the player instead, and the held time stays as it was.
  if (held(STRAFE)) {
    if (held(TURN_LEFT)) local_strafe += k;
    if (held(TURN_RIGHT)) local_strafe -= k;
  } else {
    int32_t fast = running ? 30 : 15;
    if (held(TURN_LEFT)) {
      // The time is added before the test. With samples 4 counts apart, 4, 8 and 12 turn by 5, and
      // the fourth, at 16, goes to full speed. Left wins when both keys are down.
      turn_held_time += elapsed;
      local_turn -= turn_held_time < TURN_START_COUNTS ? 5 : fast;
    } else if (held(TURN_RIGHT)) {
      turn_held_time += elapsed;
      local_turn += turn_held_time < TURN_START_COUNTS ? 5 : fast;
    } else {
      turn_held_time = 0;
    }
  }
  if (held(STRAFE_LEFT)) local_strafe += k;
  if (held(STRAFE_RIGHT)) local_strafe -= k;
  if (held(MOVE_FORWARD)) local_forward += k;
  if (held(MOVE_BACKWARD)) local_forward -= k;
}

void add_analog_amounts(const AnalogInput& mouse, bool running) {
  int32_t forward_motion = mouse.moving;
  // The same mouse motion serves one or the other: 640 is a turn of 10, or a strafe of -80 with
  // the key held.
  if (held(STRAFE)) local_strafe = -mouse.turning / 8;
  else local_turn = mouse.turning / 64;
  if (mouse_aiming_on) {
    // While aiming, forward motion tilts the view, 930 giving 5, and is then zeroed so that the
    // player doesn't walk as well.
    local_look = forward_motion / 186;
    if (game_settings.mouse_aim_flipped) local_look = -local_look;
    forward_motion = 0;
  }
  // The shift rounds down where a division would round toward zero: a motion of 100 gives -2, not
  // -1.
  local_forward = (-forward_motion) >> 6;
  local_strafe -= mouse.strafing;
  PadAnalog pad = read_pad_analog(running);
  if (pad.ready) {
    local_forward += pad.move;
    local_strafe += pad.strafe;
    local_turn += pad.turn;
    local_look += pad.look;
  }
}

// The amounts turned into world axes by the facing.
void store_movement(int16_t player) {
  // Limited after all devices are summed, so they can't add up to extra speed: 80 from the run key
  // and 60 from the pad give 90.
  local_forward = std::clamp(local_forward, -MAX_MOVE, MAX_MOVE);
  local_strafe = std::clamp(local_strafe, -MAX_MOVE, MAX_MOVE);
  local_turn = std::clamp(local_turn, -MAX_TURN, MAX_TURN);
  local_look = std::clamp(local_look, -MAX_TURN, MAX_TURN);
  // The amounts scroll the map instead, and the player's record carries no movement, not even the
  // push.
  if (game_settings.map_scroll && game_settings.map_mode) {
    game_settings.map_follow[0] = local_forward;
    game_settings.map_follow[1] = local_turn;
    local_input.turn = 0;
    local_input.look = 0;
    local_input.move_x = 0;
    local_input.move_y = 0;
    return;
  }
  int32_t a = connection_list[0] > 1 ? predicted_state.yaw : players[player].yaw;
  local_input.move_x = static_cast<int16_t>(((local_forward * cosine_at(a)) >> 9) + push_vel_x +
                                            ((local_strafe * sine_at(a)) >> 9));
  // Adding 1536, three quarters of a circle, to the sine's angle gives minus the cosine, so the
  // strafe runs at right angles to the facing. The push is already in world axes and is added
  // unrotated.
  local_input.move_y = static_cast<int16_t>(((local_forward * sine_at(a)) >> 9) + push_vel_y +
                                            ((local_strafe * sine_at(a + 1536)) >> 9));
  local_input.turn = static_cast<int8_t>(local_turn);
  local_input.look = static_cast<int8_t>(local_look);
}

}  // namespace

// Long: the sample's steps in their fixed order.
void read_local_input(int16_t player) {
  AnalogInput mouse;
  // Read before any early return, so the devices are sampled even while a menu is open.
  sample_control_input(mouse);
  PlayerState& p = players[player];
  // The Pause key gets through a paused game, or it could not be lifted.
  if ((p.flow_flags & (FLOW_MENU | FLOW_MESSAGE_ENTRY)) || (game_settings.paused && !key_down[SCAN_PAUSE])) {
    local_input = InputRecord{};
    local_input.buttons = static_cast<uint32_t>(quit_request) << 26;
    return;
  }
  int32_t now = game_clock.load(std::memory_order_relaxed);
  int32_t elapsed = now - last_sample_clock;
  last_sample_clock = now;
  follow_mouse_aiming_key(player);
  uint8_t slot = 0;
  uint8_t save = 0;
  if (player_services().take_save_request(&slot, &save)) {
    // The request fills the button word, so no held button goes out with it.
    local_input.buttons = BUTTON_SAVE_REQUEST | (static_cast<uint32_t>(save) << 18) |
                          (static_cast<uint32_t>(slot & BUTTON_SLOT_MASK) << BUTTON_SLOT_SHIFT);
    return;
  }
  local_input.buttons = buttons_held(player);
  bool running = game_settings.always_run || held(RUN);
  local_forward = local_strafe = local_turn = local_look = 0;
  add_analog_amounts(mouse, running);
  add_key_amounts(running, elapsed);
  store_movement(player);
}

// The quit request, the held time and the sample clock are left as they are.
void reset_local_input() {
  local_input = InputRecord{};
  local_forward = local_strafe = local_turn = local_look = 0;
}

uint32_t display_random() {
  // A generator of the display's own: it never steps the simulation's.
  static uint32_t state = 0x2545F491u;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace tolmar
