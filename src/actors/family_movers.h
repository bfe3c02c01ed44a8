#pragma once
// The large families of the active actors whose behaviour is built in and
// replaces their script: the patrol flyer, the face-latching crawler and the
// bombs (the thrown bomb, the proximity mine, the bouncing bomb). The
// active actors' mover calls one of them for each such actor, once per
// tick. Main thread only.
#include <cstdint>

namespace tolmar {

void move_patrol_flyer(int16_t actor);
void move_face_crawler(int16_t actor);
void move_bomb(int16_t actor);

// The patrol flyer's script_temps and its states.
inline constexpr int32_t FLYER_STATE = 0;
inline constexpr int32_t FLYER_COUNT = 2;        // ticks of the current state
inline constexpr int32_t FLYER_LAST_TURN = 3;    // what its banking is drawn from
inline constexpr int32_t FLYER_ROUTE_START = 5;  // node number the route starts again from
inline constexpr int64_t FLYER_SHOT_DOWN = -1;
inline constexpr int64_t FLYER_CHOOSE_NODE = 0;
inline constexpr int64_t FLYER_PATROL = 1;
inline constexpr int64_t FLYER_DESCEND = 2;
inline constexpr int64_t FLYER_HOVER = 3;
inline constexpr int64_t FLYER_ATTACK = 4;
inline constexpr int64_t FLYER_RESUME_ATTACK = 5;

}  // namespace tolmar

namespace tolmar {

// The face-latching crawler's script_temps and its states.
inline constexpr int32_t CRAWLER_STATE = 0;
inline constexpr int32_t CRAWLER_WOBBLE = 1;       // phase of its size wobble
inline constexpr int32_t CRAWLER_FACE_HEIGHT = 2;  // on a face: offset sliding to its rest
inline constexpr int32_t CRAWLER_FRAME = 3;        // on a face: bite frame; frozen: ticks frozen
inline constexpr int32_t CRAWLER_MEAL = 5;         // the corpse being eaten, -1 after a meal
inline constexpr int64_t CRAWLER_ON_FLOOR = 0;
inline constexpr int64_t CRAWLER_CLIMBING = 1;
inline constexpr int64_t CRAWLER_ON_CEILING = 2;
inline constexpr int64_t CRAWLER_DROPPING = 3;
inline constexpr int64_t CRAWLER_SHRINKING = -1;
inline constexpr int64_t CRAWLER_EATING = -2;
inline constexpr int64_t CRAWLER_ON_FACE = -4;
inline constexpr int64_t CRAWLER_FROZEN = -5;

}  // namespace tolmar
