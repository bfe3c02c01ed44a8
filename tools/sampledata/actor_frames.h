#pragma once
// Where the sample art puts the action frames of the player and of each
// enemy family, for the game script's actions: an action's first frame
// offset is `first` minus the family's base picture, its views `views`, and
// frame n of view k is picture first + views * n + k. Views run from the
// front (0) to the back (4) in 45-degree steps and are mirrored for the
// other side. Creatures read the acts as their own: a mite's walk is its
// crawl, its aim its bite, its body its husk.
#include "actors/pictures.h"

namespace sampledata::frames {

enum class Act { stand, walk, aim, crouch, crouch_aim, hurt, jump, fly, swim, fall, lying };

struct Action {
  Act act;
  int first;
  int frames;
  int views;
};

// The player (base 1405). The air and under-water views are the ones the
// holographic double uses (1405 + 60, 1405 + 390).
inline constexpr Action PLAYER[] = {
    {Act::stand, tolmar::PLAYER_PICTURE, 1, 5}, {Act::walk, 1430, 4, 5}, {Act::aim, 1450, 2, 5},
    {Act::crouch, 1460, 1, 5},
    {Act::fly, 1465, 1, 5},   {Act::jump, 1470, 1, 5}, {Act::hurt, 1475, 1, 5}, {Act::fall, 1480, 5, 1},
    {Act::lying, 1485, 1, 1}, {Act::swim, 1795, 1, 5},
};

// The sample script's creatures, as its actions lay out their pictures.
// The gravel mite (base 1680): crawling, biting, hurt, dying, its husk; and
// a leap and a curled pose on 1725 and 1741, which the game also names.
inline constexpr Action GRAVELMITE[] = {
    {Act::walk, tolmar::GRAVEL_MITE_PICTURE, 4, 5},
    {Act::aim, 1700, 2, 5},
    {Act::hurt, 1710, 1, 1},
    {Act::fall, 1711, 4, 1},
    {Act::lying, tolmar::GRAVEL_MITE_LYING_PICTURE, 1, 1},
    {Act::jump, tolmar::GRAVEL_MITE_LEAPING_PICTURE, 1, 5},
    {Act::crouch, tolmar::GRAVEL_MITE_CURLED_PICTURE, 1, 5},
};
// A dead mite becomes its husk (base 1682), whose action shows 1682 + 35.
inline constexpr int GRAVELMITE_HUSK_SHOWN = tolmar::GRAVEL_MITE_HUSK_PICTURE + 35;
// The lamp hound (base 1920): prowling, shooting, and a fall and its body
// inside its own run (the script's dying action counts from 1960, the patrol
// flyer's pictures).
inline constexpr Action LAMPHOUND[] = {
    {Act::walk, tolmar::LAMP_HOUND_PICTURE, 4, 5},
    {Act::aim, 1940, 2, 5},
    {Act::fall, 1950, 5, 1},
    {Act::lying, 1955, 1, 1},
};
inline constexpr Action SPOREHEAD[] = {{Act::stand, tolmar::SPOREHEAD_PICTURE, 2, 1}};
inline constexpr Action WICKSTALKER[] = {{Act::stand, tolmar::WICK_STALKER_PICTURE, 1, 5},
                                         {Act::walk, 2125, 4, 5}};
inline constexpr Action LANTERNBUG[] = {{Act::stand, 4900, 2, 1}};
inline constexpr Action HARBOURBELL[] = {{Act::stand, 4910, 3, 1}};
inline constexpr int TIDEJAR = 4920;
inline constexpr int SPORE_PUFF = 2230;
inline constexpr int HOUND_SHOT = 2240;

// The common layout of thirty pictures from a base: stand, three walk
// frames, aim, four falling pictures and the body.
struct Standard {
  int base;
  constexpr Action stand() const { return {Act::stand, base, 1, 5}; }
  constexpr Action walk() const { return {Act::walk, base + 5, 3, 5}; }
  constexpr Action aim() const { return {Act::aim, base + 20, 1, 5}; }
  constexpr Action fall() const { return {Act::fall, base + 25, 4, 1}; }
  constexpr Action lying() const { return {Act::lying, base + 29, 1, 1}; }
  constexpr int end() const { return base + 30; }
};

inline constexpr Standard BRUTE{tolmar::BRUTE_PICTURE};
inline constexpr Standard HEAVY{tolmar::HEAVY_PICTURE};  // also crouching at 1850, hurt at 1855
inline constexpr Standard BEAST{tolmar::BEAST_PICTURE};
inline constexpr Standard CIVILIAN{4610};
inline constexpr Standard GIANT_MACHINE{tolmar::GIANT_MACHINE_PICTURE};
inline constexpr Standard GIANT_BRUTE{tolmar::GIANT_BRUTE_PICTURE};
inline constexpr Standard GIANT_HORNED{tolmar::GIANT_HORNED_PICTURE};

inline constexpr Action HEAVY_EXTRA[] = {{Act::crouch, 1850, 1, 5}, {Act::hurt, 1855, 1, 5}};
// The wick stalker's kin that the game names: a squat one, a posted one and
// a tall one.
inline constexpr Action WICK_SQUAT[] = {{Act::stand, tolmar::WICK_SQUAT_PICTURE, 1, 5}, {Act::aim, 2155, 1, 5}};
inline constexpr Action WICK_POSTED[] = {{Act::stand, tolmar::WICK_POSTED_PICTURE, 1, 5}};
inline constexpr Action WICK_TALL[] = {{Act::stand, tolmar::WICK_TALL_PICTURE, 1, 5}, {Act::walk, 2170, 4, 5}};
inline constexpr Action SENTRY[] = {{Act::stand, tolmar::SENTRY_PICTURE, 1, 5}, {Act::aim, 1885, 1, 5}};
inline constexpr Action ROBOT[] = {{Act::stand, tolmar::ROBOT_PICTURE, 1, 5}};
inline constexpr Action GIANT[] = {{Act::stand, tolmar::GIANT_PICTURE, 1, 5}};

}  // namespace sampledata::frames
