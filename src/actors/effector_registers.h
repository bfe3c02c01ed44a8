#pragma once
// An effector's registers: the six script temps t0..t5 of its actor record.
// What each holds depends on the effector's kind; the view of each kind
// below names them, for the set-up, the movers and the operations of the
// folders above that steer effectors. A view is two pointers' worth: make
// one where it is needed.
#include <cstdint>

#include "actors.h"

namespace tolmar {

class EffectorRegisters {
 public:
  explicit EffectorRegisters(ActorState& state) : temps_(state.script_temps) {}

 protected:
  int64_t& t(int32_t n) const { return temps_[n]; }

 private:
  int64_t* temps_;
};

// Whether an effector of the kind moves its sector's walls: at set-up it
// claims one entry of the wall offset tables for each wall of its sector.
constexpr bool moves_its_walls(int64_t kind) {
  switch (kind) {
    case 0: case 2: case 5: case 6: case 11: case 14: case 15: case 16: case 26: case 30: return true;
    default: return false;
  }
}

// Kinds that move their sector's walls (moves_its_walls): the first of
// their entries in the wall offset tables, and the angle their walls are
// turned by.
struct MovingSectorRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& wall_offsets() const { return t(1); }
  int64_t& turn() const { return t(2); }
};

// Kind 0, a sector turning about its pivot: the orbit's radius, measured on
// its first turn; on a turntable, the floor height at set-up instead.
struct TurningSectorRegisters : MovingSectorRegisters {
  using MovingSectorRegisters::MovingSectorRegisters;
  int64_t& radius() const { return t(3); }
  int64_t& home_floor() const { return t(3); }
};

// Kind 1, the pivot: 1 turning, 0 held until a ceiling is shot down, 2 ended.
struct PivotRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& run() const { return t(0); }
};

// Kind 2, the earthquake: the quake's clock, the trigger's count (set going
// by a master switch) and the floor slope it returns to.
struct EarthquakeRegisters : MovingSectorRegisters {
  using MovingSectorRegisters::MovingSectorRegisters;
  int64_t& clock() const { return t(0); }
  int64_t& trigger() const { return t(4); }
  int64_t& home_slope() const { return t(5); }
};

// Kind 3, a light that flickers while it is on: the shade shown, a bit that
// keeps it dark (a shot light), the dark floor shade and the switch.
struct FlickerWhileOnRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& shade() const { return t(0); }
  int64_t& held_dark() const { return t(2); }
  int64_t& dark_shade() const { return t(3); }
  int64_t& on() const { return t(4); }
};

// Kind 4, a light that flickers until it is switched off: the wall and
// plane shades shown, those it shows when dark, and the switch.
struct FlickerUntilOffRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& wall_shade() const { return t(0); }
  int64_t& plane_shade() const { return t(1); }
  int64_t& dark_plane_shade() const { return t(2); }
  int64_t& dark_wall_shade() const { return t(3); }
  int64_t& off() const { return t(4); }
};

// Kinds 5, 6, 14 and 30 run on a track: the sector their locators are
// searched in.
struct TrackRegisters : MovingSectorRegisters {
  using MovingSectorRegisters::MovingSectorRegisters;
  int64_t& track_sector() const { return t(0); }
};

// Kind 5, the turret: its gun's aim is the turn of its walls; the hits it
// took and the number of locators it found.
struct TurretRegisters : TrackRegisters {
  using TrackRegisters::TrackRegisters;
  int64_t& gun_aim() const { return t(2); }
  int64_t& hits() const { return t(3); }
  int64_t& locators_found() const { return t(4); }
};

// Kinds 6 and 14, the subway engine and its cars: the number of the
// locator ahead, the countdown of a station stop (a car's is the engine's)
// and a car's rest spacing to its engine (0 until measured).
struct TrainRegisters : TrackRegisters {
  using TrackRegisters::TrackRegisters;
  int64_t& target_locator() const { return t(3); }
  int64_t& stop_countdown() const { return t(4); }
  int64_t& spacing() const { return t(5); }
};

// Kind 30, the shuttle: the stop it runs to (0 or 1) and its phase (0
// idle, 1 leaving, 2 arriving).
struct ShuttleRegisters : TrackRegisters {
  using TrackRegisters::TrackRegisters;
  int64_t& stop() const { return t(3); }
  int64_t& phase() const { return t(4); }
};

// Kinds 7 and 23, transports: the ticks it holds what it just teleported,
// and whether the effector stands on its floor.
struct TransportRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& hold() const { return t(0); }
  int64_t& on_floor() const { return t(4); }
};

// Kinds 8 and 9, lights that follow their sector's door: the darkest floor,
// ceiling and wall shades, the step, and the count that ends them.
struct DoorLightRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& darkest_floor() const { return t(0); }
  int64_t& darkest_ceiling() const { return t(1); }
  int64_t& darkest_wall() const { return t(2); }
  int64_t& step() const { return t(3); }
  int64_t& ending() const { return t(4); }
};

// Kind 10, the door timer: the ticks since the door opened.
struct DoorTimerRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& count() const { return t(0); }
};

// Kind 11, the swinging door: its direction (+2 or -2), how far it has
// swung and the ticks it waits for a player in the way.
struct SwingingDoorRegisters : MovingSectorRegisters {
  using MovingSectorRegisters::MovingSectorRegisters;
  int64_t& direction() const { return t(3); }
  int64_t& swing() const { return t(4); }
  int64_t& wait() const { return t(5); }
};

// Kind 12, the fading light: its state (1 set off, 2 faded, 3 restored),
// the floor and ceiling shades to return to, and the restore that also
// ends it.
struct FadingLightRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& state() const { return t(0); }
  int64_t& floor_shade() const { return t(1); }
  int64_t& ceiling_shade() const { return t(2); }
  int64_t& restore() const { return t(3); }
};

// Kind 13, the blown-open ceiling or floor: the goals of its ceiling and
// floor, its clock (set going with 1) and the sky's state.
struct BlownOpenRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& ceiling_goal() const { return t(0); }
  int64_t& floor_goal() const { return t(1); }
  int64_t& clock() const { return t(2); }
  int64_t& sky() const { return t(3); }
};

// Kind 15, the sliding door: how far it is open and its direction (1
// opening, 2 closing).
struct SlidingDoorRegisters : MovingSectorRegisters {
  using MovingSectorRegisters::MovingSectorRegisters;
  int64_t& position() const { return t(3); }
  int64_t& direction() const { return t(4); }
};

// Kind 16, the spinning ceiling: the ceiling height at set-up.
struct SpinningCeilingRegisters : MovingSectorRegisters {
  using MovingSectorRegisters::MovingSectorRegisters;
  int64_t& home_ceiling() const { return t(3); }
};

// Kind 17, the warp elevator: its direction (0, -1 up, +1 down), whether a
// trip looks for its partner, its floor at set-up and the heights it stops
// at going up and going down.
struct WarpElevatorRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& direction() const { return t(0); }
  int64_t& travelling() const { return t(1); }
  int64_t& home_floor() const { return t(2); }
  int64_t& top() const { return t(3); }
  int64_t& bottom() const { return t(4); }
};

// Kind 18, the stepping lift: running, the height it ends at and the ticks
// of the current step.
struct SteppingLiftRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& running() const { return t(0); }
  int64_t& goal() const { return t(1); }
  int64_t& ticks() const { return t(2); }
};

// Kinds 19, 21 and 35 keep their stage in t0: the shot-down ceiling's
// (1 set off, 2 falling), the delayed move's (1 set off, 2 moving) and the
// bursting ceiling's direction (0 down, 1 up).
struct StateRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& state() const { return t(0); }
};

// Kind 27, the demo camera: counting up to taking the view when below 0,
// 999 while it follows its player.
struct DemoCameraRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& follow() const { return t(0); }
};

// Kinds 36 (the shooter, set going by 1) and 130, 131 (explosion rain):
// their clock.
struct ClockRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& clock() const { return t(0); }
};

// Kind 20, the extending bridge: its direction (1 out, else back), the two
// walls it drags and how far it is out.
struct BridgeRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& direction() const { return t(0); }
  int64_t& wall() const { return t(1); }
  int64_t& other_wall() const { return t(2); }
  int64_t& extension() const { return t(3); }
};

// Kind 22, the ceiling that follows a piston: the piston's sector and
// whether it follows.
struct PistonFollowerRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& piston_sector() const { return t(0); }
  int64_t& following() const { return t(1); }
};

// Kinds 24 and 34, conveyors: stopped by a switch.
struct ConveyorRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& stopped() const { return t(4); }
};

// Kind 25, the piston ceiling: the top it rises to and running.
struct PistonRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& top() const { return t(3); }
  int64_t& running() const { return t(4); }
};

// Kind 26, the escalator floor: the point it jumps back to.
struct EscalatorRegisters : MovingSectorRegisters {
  using MovingSectorRegisters::MovingSectorRegisters;
  int64_t& home_x() const { return t(3); }
  int64_t& home_y() const { return t(4); }
};

// Kind 28, lightning: running, the flash's length, its clock and the
// ticks it waits at level start.
struct LightningRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& running() const { return t(0); }
  int64_t& length() const { return t(1); }
  int64_t& clock() const { return t(2); }
  int64_t& delay() const { return t(5); }
};

// Kinds 31 and 32, floors and ceilings between two heights: running, the
// height at set-up, whether it is going back (kind 32 starts it from its
// high tag) and the wait at each end (kind 31).
struct TwoHeightRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& running() const { return t(0); }
  int64_t& home_height() const { return t(1); }
  int64_t& returning() const { return t(2); }
  int64_t& wait() const { return t(3); }
};

// Kind 35, the bursting ceiling: its direction (0 down, 1 up) is its state;
// the top it returns to.
struct BurstingCeilingRegisters : StateRegisters {
  using StateRegisters::StateRegisters;
  int64_t& top() const { return t(4); }
};

// Kind 128, a breaking glass wall: the frame shown, the frames it has and
// the wall.
struct BreakingGlassRegisters : EffectorRegisters {
  using EffectorRegisters::EffectorRegisters;
  int64_t& frame() const { return t(0); }
  int64_t& frames() const { return t(1); }
  int64_t& wall() const { return t(2); }
};

}  // namespace tolmar
