// The gamepad module on SDL's game controller API and its mapping database.
// The window's pump leaves the joystick and controller events in SDL's queue;
// the poll here takes them, in order, and then reads each pad's state.
#include "platform/pad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "overlay/hud.h"
#include "platform/input.h"
#include "runtime/net_log.h"

namespace tolmar {

namespace {

// SDL numbers every joystick and controller event inside this block.
constexpr Uint32 PAD_EVENTS_FIRST = SDL_JOYAXISMOTION;
// SDL_PeepEvents includes both ends of its range, so the block stops one below the first finger
// event.
constexpr Uint32 PAD_EVENTS_LAST = SDL_FINGERDOWN - 1;

// SDL axes run from -32768 to 32767, so full negative travel divides to slightly beyond -1;
// axis_value clamps that.
constexpr float AXIS_SCALE = 32767.0f;
// The left stick must pass this share of its travel, not just reach it, to count as a menu arrow.
constexpr float MENU_STICK = 0.6f;
// On a pad without sticks, a held left or right turns at three quarters of full deflection.
constexpr float DPAD_TURN = 0.75f;
// The library reports the triggers only as axes: past half-way a trigger
// counts as pressed, and it lets go once back under a quarter, so a finger
// resting near the middle does not chatter.
constexpr float TRIGGER_PRESS = 0.5f;
constexpr float TRIGGER_RELEASE = 0.25f;

// Up, down, left, right.
constexpr std::array<uint8_t, 4> ARROW_SCANS = {SCAN_UP, SCAN_DOWN, SCAN_LEFT, SCAN_RIGHT};

// The function is kept by name and looked up at each use; a name that is not found becomes -1,
// meaning no function.
struct FixedButton {
  PadButton button;
  std::string_view function;
};

// A pad without sticks plays with these, whatever the configuration says.
constexpr FixedButton STICKLESS_LAYOUT[] = {
    {PadButton::South, "Fire"},        {PadButton::East, "Jump"},
    {PadButton::West, "Open"},         {PadButton::North, "Inventory"},
    {PadButton::LeftBumper, "Crouch"}, {PadButton::RightBumper, "Next_Weapon"},
    {PadButton::Back, "Map"},
};

// Copying a Pad copies only the raw controller handle, so the copies share one open device.
// on_disconnected closes it just before erasing the entry. The id is SDL's instance id, which
// events carry, not the device index used for opening.
struct Pad {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
  std::string name;
  // Kept between axis events, since a trigger value between the two thresholds means held or not
  // depending on what came before. button_held answers from here too.
  std::array<bool, 2> trigger_held{};  // left, right
};

struct PadState {
  bool available = false;
  std::vector<Pad> pads;  // in the order the library found them
  PadSettings settings;
  // Menu directions at the previous poll, in ARROW_SCANS order; update_arrows compares against
  // them to find presses and releases.
  std::array<bool, 4> dir_state{};
};

// Empty until the first lease; load_pad_settings relies on that to tell whether the pads were ever
// set up.
thread_local std::optional<PadState> PAD_STATE;
thread_local bool PAD_STATE_HELD = false;

// Holds the pad state for one operation, setting it up on first use. Empty
// when an operation is entered from inside another: it then sees no pads.
class PadLease {
 public:
  PadLease();
  ~PadLease() {
    // Only the lease that obtained the state clears the flag. An empty inner lease must leave it
    // set, or a third one could enter while the outer operation is still running.
    if (state_) PAD_STATE_HELD = false;
  }
  // A copy would clear the flag in its own destructor while the first lease still uses the state.
  PadLease(const PadLease&) = delete;
  PadLease& operator=(const PadLease&) = delete;
  PadState* get() const { return state_; }

 private:
  PadState* state_ = nullptr;
};

std::string hex4(uint16_t value) {
  // Sixteen bits print as at most four digits plus the terminator, so eight bytes suffice; 0x2a
  // becomes "002a".
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

std::string pad_ids(SDL_GameController* controller) {
  return hex4(SDL_GameControllerGetVendor(controller)) + ":" + hex4(SDL_GameControllerGetProduct(controller));
}

std::optional<SDL_GameControllerButton> sdl_button(PadButton button) {
  switch (button) {
    case PadButton::South: return SDL_CONTROLLER_BUTTON_A;
    case PadButton::East: return SDL_CONTROLLER_BUTTON_B;
    case PadButton::West: return SDL_CONTROLLER_BUTTON_X;
    case PadButton::North: return SDL_CONTROLLER_BUTTON_Y;
    case PadButton::LeftBumper: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case PadButton::RightBumper: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case PadButton::Back: return SDL_CONTROLLER_BUTTON_BACK;
    case PadButton::Start: return SDL_CONTROLLER_BUTTON_START;
    case PadButton::LeftStick: return SDL_CONTROLLER_BUTTON_LEFTSTICK;
    case PadButton::RightStick: return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
    case PadButton::DpadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case PadButton::DpadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case PadButton::DpadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case PadButton::DpadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    default: return std::nullopt;  // the triggers are axes
  }
}

// Count stands for a button outside the standard layout (guide, paddles).
PadButton pad_button(uint8_t button) {
  // Inverts sdl_button by trying each PadButton, so the mapping is written down once. The triggers
  // yield an empty optional, which equals no SDL button, and are therefore passed over.
  for (uint8_t b = 0; b < static_cast<uint8_t>(PadButton::Count); ++b) {
    auto candidate = static_cast<PadButton>(b);
    if (sdl_button(candidate) == static_cast<SDL_GameControllerButton>(button)) return candidate;
  }
  return PadButton::Count;
}

// Needs the four D-pad values to stay adjacent in PadButton. button_held also subtracts DpadUp to
// index Dpad::held, so their order must remain up, down, left, right.
bool is_dpad(PadButton button) { return button >= PadButton::DpadUp && button <= PadButton::DpadRight; }

// One horizontal stick axis is enough. The answer selects between the configured bindings and
// STICKLESS_LAYOUT, and decides whether the D-pad also moves the player.
bool has_sticks(SDL_GameController* controller) {
  return SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) ||
         SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
}

// An axis as -1..1 with right and up positive.
float axis_value(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  // SDL reports up as negative, so the vertical axes are negated. Clamping comes last: a stick
  // pushed fully up reads -32768, becomes about 1.00003 and ends as 1.
  float v = SDL_GameControllerGetAxis(controller, axis) / AXIS_SCALE;
  if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
  return std::clamp(v, -1.0f, 1.0f);
}

struct Dpad {
  std::array<bool, 4> held{};  // up, down, left, right
  bool from_axis = false;
};

// One pair of D-pad directions. A pad that maps only one of the two to an
// axis carries the whole pair on it, read from 0 to 1.
void read_dpad_pair(SDL_GameController* c, SDL_GameControllerButton first, SDL_GameControllerButton second,
                    bool& first_held, bool& second_held, bool& from_axis) {
  bool has_first = SDL_GameControllerHasButton(c, first), has_second = SDL_GameControllerHasButton(c, second);
  // With both directions mapped, or neither, each button speaks for itself; an unmapped pair reads
  // as not held.
  if (has_first == has_second) {
    first_held = has_first && SDL_GameControllerGetButton(c, first);
    second_held = has_second && SDL_GameControllerGetButton(c, second);
    return;
  }
  SDL_GameControllerButton only = has_first ? first : second;
  SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(c, only);
  // A lone direction bound to a real button or hat is read as usual, and its missing partner keeps
  // the false the caller started with.
  if (bind.bindType != SDL_CONTROLLER_BINDTYPE_AXIS) {
    (has_first ? first_held : second_held) = SDL_GameControllerGetButton(c, only) != 0;
    return;
  }
  from_axis = true;
  // Reads the raw joystick axis, because the controller mapping exposes only one of the two
  // directions.
  int raw = SDL_JoystickGetAxis(SDL_GameControllerGetJoystick(c), bind.value.axis);
  // Shifts the range to 0..1: -32768 gives 0 and holds the first direction, 32767 gives 1 and
  // holds the second, and a centred 0 gives about 0.5 and holds neither.
  float v = static_cast<float>(raw + 32768) / 65535.0f;
  first_held = v < 0.25f;
  second_held = v > 0.75f;
}

Dpad read_dpad(SDL_GameController* c) {
  Dpad d;
  // from_axis is only ever raised, never lowered, so it ends true if either pair came from an
  // axis.
  read_dpad_pair(c, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, d.held[0], d.held[1],
                 d.from_axis);
  read_dpad_pair(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, d.held[2], d.held[3],
                 d.from_axis);
  return d;
}

// The caller reads the D-pad once per pad and passes it in, so all bindings checked in that pass
// see the same directions.
bool button_held(const Pad& pad, PadButton button, const Dpad& dpad) {
  if (is_dpad(button)) return dpad.held[static_cast<size_t>(button) - static_cast<size_t>(PadButton::DpadUp)];
  if (button == PadButton::LeftTrigger) return pad.trigger_held[0];
  if (button == PadButton::RightTrigger) return pad.trigger_held[1];
  auto b = sdl_button(button);
  return b && SDL_GameControllerGetButton(pad.controller, *b) != 0;
}

std::optional<Pad> open_pad(int device_index) {
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (!controller) return std::nullopt;
  Pad pad;
  pad.controller = controller;
  // The device index can shift as pads come and go, so the lasting instance id is stored for
  // matching later events.
  pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  const char* name = SDL_GameControllerName(controller);
  // SDL may have no name for the device, and a std::string must not be built from a null pointer.
  pad.name = name ? name : "";
  return pad;
}

// The pointer leads into the pads vector, so it holds only until a pad is added or erased.
Pad* find_pad(PadState& state, SDL_JoystickID id) {
  for (Pad& pad : state.pads)
    if (pad.id == id) return &pad;
  return nullptr;
}

void set_up(PadState& state) {
  // Pads are read whether or not the window has the focus, as the game's
  // clock runs on without it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // On failure available stays false and the pad list empty, but the settings below are still
  // loaded.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    net_log(std::string("gamepad: not available (") + SDL_GetError() + ")");
  } else {
    state.available = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      // Joysticks without a controller mapping are skipped, as the rest of the module reads pads
      // through the controller API only.
      if (!SDL_IsGameController(i)) continue;
      std::optional<Pad> pad = open_pad(i);
      if (!pad) continue;
      net_log("gamepad: " + pad->name + " (" + pad_ids(pad->controller) + ", standard layout)");
      state.pads.push_back(*pad);
    }
  }
  state.settings = pad_settings_from(config_load());
}

PadLease::PadLease() {
  if (PAD_STATE_HELD) return;
  // Raised before set_up runs, so a pad operation reached from inside it gets an empty lease
  // instead of a half-filled state.
  PAD_STATE_HELD = true;
  if (!PAD_STATE) set_up(PAD_STATE.emplace());
  state_ = &*PAD_STATE;
}

std::string describe_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(
          static_cast<SDL_GameControllerButton>(event.cbutton.button));
      return std::string(event.type == SDL_CONTROLLERBUTTONDOWN ? "button pressed " : "button released ") +
             (name ? name : std::to_string(event.cbutton.button)) + " on pad " + std::to_string(event.cbutton.which);
    }
    case SDL_CONTROLLERAXISMOTION: {
      const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(event.caxis.axis));
      return std::string("axis ") + (name ? name : std::to_string(event.caxis.axis)) + " = " +
             std::to_string(event.caxis.value) + " on pad " + std::to_string(event.caxis.which);
    }
    // For an added device this number is a device index; for removal and remapping it is an
    // instance id, so the log lines for one pad can show different numbers.
    case SDL_CONTROLLERDEVICEADDED: return "device " + std::to_string(event.cdevice.which) + " connected";
    case SDL_CONTROLLERDEVICEREMOVED: return "pad " + std::to_string(event.cdevice.which) + " disconnected";
    case SDL_CONTROLLERDEVICEREMAPPED: return "pad " + std::to_string(event.cdevice.which) + " remapped";
    default: return "event " + std::to_string(event.type);
  }
}

int32_t stickless_function(PadButton button) {
  for (const FixedButton& fixed : STICKLESS_LAYOUT)
    if (fixed.button == button) return function_index_by_name(fixed.function).value_or(-1);
  return -1;
}

int32_t game_function_of(const PadState& state, const Pad& pad, PadButton button) {
  if (!has_sticks(pad.controller)) return stickless_function(button);
  // The first binding for the button decides, even when its function was not found.
  for (const PadBinding& binding : state.settings.bindings)
    if (binding.button == button) return binding.found ? binding.function : -1;
  return -1;
}

// The order of the checks matters: Start sends Escape even while the key sheet is up, then the
// sheet swallows other buttons, and only then do game or menu meanings apply. The D-pad is left
// out because the poll reads its state directly.
void on_button_pressed(const PadState& state, const Pad* pad, PadButton button, bool in_game) {
  if (is_dpad(button)) return;
  if (button == PadButton::Start) {
    handle_key_event(SCAN_ESCAPE, true, false);
    return;
  }
  // During text capture the sheet does not take the press, so the launcher still gets its keys.
  if (key_sheet_visible() && !TEXT_CAPTURE) {
    toggle_key_sheet();
    return;
  }
  if (in_game) {
    // Only the weapon steps act on the press itself; other functions reach the game through
    // held_functions. An event from an unlisted pad maps to -1 and does nothing in play.
    int32_t function = pad ? game_function_of(state, *pad, button) : -1;
    if (function == function_number(GameFunction::NEXT_WEAPON)) pulse_wheel(true);
    if (function == function_number(GameFunction::PREVIOUS_WEAPON)) pulse_wheel(false);
    return;
  }
  if (button == PadButton::South) handle_key_event(SCAN_ENTER, true, false);
  if (button == PadButton::East) handle_key_event(SCAN_ESCAPE, true, false);
  if (button == PadButton::North) handle_key_event(SCAN_Y, true, false);
}

// Runs in play as well as in menus, so an Enter pressed in a menu is still cleared when play
// begins before the button is let go.
void on_button_released(PadButton button) {
  if (button == PadButton::South) handle_key_event(SCAN_ENTER, false, false);
  if (button == PadButton::East || button == PadButton::Start) handle_key_event(SCAN_ESCAPE, false, false);
  if (button == PadButton::North) handle_key_event(SCAN_Y, false, false);
}

// The triggers reach us as axes; their crossings become presses and releases.
void on_axis(const PadState& state, Pad* pad, uint8_t axis, int16_t raw, bool in_game) {
  // Stick axes need no events, as menu_directions and merged_axes read their current positions.
  if (!pad || (axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) return;
  bool right = axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  bool& held = pad->trigger_held[right ? 1 : 0];
  float v = raw / AXIS_SCALE;
  PadButton button = right ? PadButton::RightTrigger : PadButton::LeftTrigger;
  // A raw 16384 is just over 0.5 and presses; falling to 10000 (about 0.31) keeps the trigger
  // held, and 8000 (about 0.24) releases it.
  if (!held && v >= TRIGGER_PRESS) {
    held = true;
    on_button_pressed(state, pad, button, in_game);
  } else if (held && v < TRIGGER_RELEASE) {
    held = false;
    on_button_released(button);
  }
}

void on_connected(PadState& state, int device_index) {
  // The event carries a device index while stored pads are known by instance id, so it is
  // converted before the search.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  if (find_pad(state, id)) return;  // found at set-up
  std::optional<Pad> pad = open_pad(device_index);
  if (!pad) return;
  std::string line = "gamepad connected: " + pad->name + " (" + pad_ids(pad->controller) + ")";
  if (!has_sticks(pad->controller)) line += ", no sticks: D-pad walks";
  if (read_dpad(pad->controller).from_axis) line += ", D-pad read from its axes";
  net_log(line);
  state.pads.push_back(*pad);
}

void on_disconnected(PadState& state, SDL_JoystickID id) {
  for (auto it = state.pads.begin(); it != state.pads.end(); ++it) {
    if (it->id != id) continue;
    SDL_GameControllerClose(it->controller);
    // The handle must be closed before its entry goes. Erasing invalidates the iterator, so the
    // loop cannot continue past this point.
    state.pads.erase(it);
    net_log("gamepad disconnected");
    return;
  }
}

void handle_pad_event(PadState& state, const SDL_Event& event, bool in_game) {
  switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
      on_button_pressed(state, find_pad(state, event.cbutton.which), pad_button(event.cbutton.button), in_game);
      break;
    case SDL_CONTROLLERBUTTONUP:
      on_button_released(pad_button(event.cbutton.button));
      break;
    case SDL_CONTROLLERAXISMOTION:
      on_axis(state, find_pad(state, event.caxis.which), event.caxis.axis, event.caxis.value, in_game);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      on_connected(state, event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      on_disconnected(state, event.cdevice.which);
      break;
    default:
      break;
  }
}

bool is_controller_event(Uint32 type) { return type >= SDL_CONTROLLERAXISMOTION && type < SDL_FINGERDOWN; }

// Every pending pad event, in order. The joystick-level twins of the
// controller events are dropped: they say the same thing before mapping.
void drain_pad_events(PadState& state, bool in_game) {
  // SDL_PeepEvents does not gather new input itself, so without this the loop would see only what
  // was already queued.
  SDL_PumpEvents();
  SDL_Event batch[64];
  int n;
  // Each round removes up to 64 events: 100 waiting come as 64, then 36, then 0. An error returns
  // a negative count and also ends the loop.
  while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, PAD_EVENTS_FIRST, PAD_EVENTS_LAST)) > 0) {
    for (int i = 0; i < n; ++i) {
      if (!is_controller_event(batch[i].type)) continue;
      if (std::getenv("TOLMAR_PADLOG")) net_log("pad: " + describe_event(batch[i]));
      handle_pad_event(state, batch[i], in_game);
    }
  }
}

uint64_t held_functions(const PadState& state, const Pad& pad) {
  uint64_t bits = 0;
  Dpad dpad = read_dpad(pad.controller);
  // The weapon steps act once per press, as wheel pulses, never as held bits.
  auto set = [&bits](int32_t function) {
    // The range check also guards the shift, which is undefined for a negative count or one of 64
    // and above; the -1 of an unknown function stops here.
    if (function >= 0 && function < INPUT_FUNCTION_COUNT && function != function_number(GameFunction::NEXT_WEAPON) &&
        function != function_number(GameFunction::PREVIOUS_WEAPON))
      bits |= uint64_t{1} << function;
  };
  if (!has_sticks(pad.controller)) {
    for (const FixedButton& fixed : STICKLESS_LAYOUT)
      if (button_held(pad, fixed.button, dpad)) set(function_index_by_name(fixed.function).value_or(-1));
    return bits;
  }
  // Several buttons may be bound to one function; their bits are joined, so it stays held until
  // the last of them is released.
  for (const PadBinding& binding : state.settings.bindings) {
    if (binding.found && button_held(pad, binding.button, dpad)) set(binding.function);
  }
  return bits;
}

// Directions are joined over all pads, so one pad's D-pad and another's stick can each drive the
// menu. Opposite directions may both be true.
std::array<bool, 4> menu_directions(const PadState& state) {
  std::array<bool, 4> dirs{};
  for (const Pad& pad : state.pads) {
    Dpad dpad = read_dpad(pad.controller);
    float x = axis_value(pad.controller, SDL_CONTROLLER_AXIS_LEFTX);
    float y = axis_value(pad.controller, SDL_CONTROLLER_AXIS_LEFTY);
    dirs[0] = dirs[0] || dpad.held[0] || y > MENU_STICK;
    dirs[1] = dirs[1] || dpad.held[1] || y < -MENU_STICK;
    dirs[2] = dirs[2] || dpad.held[2] || x < -MENU_STICK;
    dirs[3] = dirs[3] || dpad.held[3] || x > MENU_STICK;
  }
  return dirs;
}

void press_arrow(uint8_t scan) {
  // A press that only closes the sheet is still recorded in dir_state by update_arrows, so holding
  // the direction does not go on to press the arrow.
  if (key_sheet_visible() && !TEXT_CAPTURE) {
    toggle_key_sheet();
    return;
  }
  if (TEXT_CAPTURE) TEXT_CAPTURE->push_back({TextEventKind::Key, scan, 0});
  key_down[scan] = 1;
  last_scancode = scan;
}

// Acts only on changes: a direction held over three polls presses its arrow once, on the first,
// and the key stays down until the direction ends.
void update_arrows(PadState& state, const std::array<bool, 4>& dirs) {
  for (size_t d = 0; d < dirs.size(); ++d) {
    if (dirs[d] && !state.dir_state[d]) press_arrow(ARROW_SCANS[d]);
    if (!dirs[d] && state.dir_state[d]) key_down[ARROW_SCANS[d]] = 0;
  }
  state.dir_state = dirs;
}

PadAxes merged_axes(const PadState& state) {
  PadAxes axes;
  for (const Pad& pad : state.pads) {
    SDL_GameController* c = pad.controller;
    merge_pad_amount(axes.move, axis_value(c, SDL_CONTROLLER_AXIS_LEFTY));
    merge_pad_amount(axes.strafe, axis_value(c, SDL_CONTROLLER_AXIS_LEFTX));
    merge_pad_amount(axes.turn, axis_value(c, SDL_CONTROLLER_AXIS_RIGHTX));
    merge_pad_amount(axes.look, axis_value(c, SDL_CONTROLLER_AXIS_RIGHTY));
    // On a pad with sticks the D-pad is free for the configured bindings, so it adds no movement
    // here.
    if (has_sticks(c)) continue;
    Dpad dpad = read_dpad(c);
    // Up alone gives 1, down alone -1, and both together cancel to 0.
    merge_pad_amount(axes.move, static_cast<float>(dpad.held[0]) - static_cast<float>(dpad.held[1]));
    merge_pad_amount(axes.turn, DPAD_TURN * (static_cast<float>(dpad.held[3]) - static_cast<float>(dpad.held[2])));
  }
  return axes;
}

}  // namespace

// False means only that another pad operation is in progress. A missing controller library still
// answers true, with nothing read.
bool poll_gamepad() {
  PadLease lease;
  PadState* state = lease.get();
  if (!state) return false;
  if (!state->available) return true;
  // Asked once, so events, held bits and arrows of this poll agree on whether the game is running.
  bool in_game = pad_in_game();
  drain_pad_events(*state, in_game);
  uint64_t bits = 0;
  if (in_game) {
    // Comes after the drain, because trigger_held changes only while axis events are handled.
    for (const Pad& pad : state->pads) bits |= held_functions(*state, pad);
  }
  pad_function_bits = bits;
  // In play an all-false set is passed, which releases arrows still held from a menu.
  update_arrows(*state, in_game ? std::array<bool, 4>{} : menu_directions(*state));
  return true;
}

PadAnalog read_pad_analog(bool running) {
  PadLease lease;
  PadState* state = lease.get();
  if (!state) return {};
  // With no library or outside play the result is ready with zero amounts, unlike the empty result
  // for a refused lease above.
  if (!state->available || !pad_in_game()) return {true, 0, 0, 0, 0};
  return pad_analog_amounts(merged_axes(*state), running, state->settings);
}

void pad_axes_for_game(int32_t running, int32_t* move, int32_t* strafe, int32_t* turn, int32_t* look) {
  PadAnalog analog = read_pad_analog(running != 0);
  if (!analog.ready) analog = {};
  // The caller may pass null for an amount it does not want.
  if (move) *move = analog.move;
  if (strafe) *strafe = analog.strafe;
  if (turn) *turn = analog.turn;
  if (look) *look = analog.look;
}

std::vector<std::string> gamepad_status_lines() {
  PadLease lease;
  std::vector<std::string> names;
  if (PadState* state = lease.get())
    for (const Pad& pad : state->pads) names.push_back(pad.name);
  return names;
}

bool any_pad_without_sticks() {
  PadLease lease;
  PadState* state = lease.get();
  if (!state) return false;
  for (const Pad& pad : state->pads)
    if (!has_sticks(pad.controller)) return true;
  return false;
}

void load_pad_settings() {
  // Does nothing before the first lease, since set_up reads the configuration itself, and nothing
  // during a running operation. reload_pad_settings, by contrast, sets the pads up if needed.
  if (!PAD_STATE || PAD_STATE_HELD) return;
  PAD_STATE->settings = pad_settings_from(config_load());
}

void reload_pad_settings() {
  PadLease lease;
  if (PadState* state = lease.get()) state->settings = pad_settings_from(config_load());
}

std::optional<PadHelp> gamepad_help() {
  // This function must not hold a lease of its own: the two helpers it calls take theirs, and
  // inside another lease they would report no pads.
  if (gamepad_status_lines().empty()) return std::nullopt;
  PadHelp help;
  for (const PadButtonRow& row : PAD_BUTTON_TABLE)
    help.rows.push_back({std::string(row.label), std::string(row.key), std::string(row.default_function)});
  help.any_without_sticks = any_pad_without_sticks();
  return help;
}

}  // namespace tolmar
