#pragma once
// Where the sample art puts the action frames of the player and of each
// enemy family, for the game script's actions: an action's first frame
// offset is `first` minus the family's base picture, its views `views`, and
// frame n of view k is picture first + views * n + k. Views run from the
// front (0) to the back (4) in 45-degree steps and are mirrored for the
// other side.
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
    {Act::stand, 1405, 1, 5}, {Act::walk, 1430, 4, 5}, {Act::aim, 1450, 2, 5},  {Act::crouch, 1460, 1, 5},
    {Act::fly, 1465, 1, 5},   {Act::jump, 1470, 1, 5}, {Act::hurt, 1475, 1, 5}, {Act::fall, 1480, 5, 1},
    {Act::lying, 1485, 1, 1}, {Act::swim, 1795, 1, 5},
};

// The trooper family (base 1680; 1681, 1682, 1715, 1725, 1741, 1742 and
// 1744 are pictures of its frames).
inline constexpr Action TROOPER[] = {
    {Act::stand, 1680, 1, 5}, {Act::walk, 1685, 4, 5},      {Act::aim, 1705, 2, 5},   {Act::crouch, 1715, 1, 5},
    {Act::hurt, 1720, 1, 5},  {Act::fly, 1725, 1, 5},       {Act::fall, 1730, 5, 1},  {Act::lying, 1735, 1, 1},
    {Act::swim, 1736, 1, 5},  {Act::crouch_aim, 1741, 1, 5},
};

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

inline constexpr Standard BRUTE{1550};
inline constexpr Standard HEAVY{1820};       // also crouching at 1850, hurt at 1855
inline constexpr Standard LIZARD{1920};      // also crouching at 1950, jumping at 1955
inline constexpr Standard WINGED{2000};      // its walk frames are wing beats
inline constexpr Standard BEAST{2045};
inline constexpr Standard RUNNER{2120};
inline constexpr Standard RUNNER_TALL{2165};
inline constexpr Standard CIVILIAN{4610};
inline constexpr Standard GIANT_MACHINE{2630};
inline constexpr Standard GIANT_BRUTE{2710};
inline constexpr Standard GIANT_HORNED{2760};

inline constexpr Action HEAVY_EXTRA[] = {{Act::crouch, 1850, 1, 5}, {Act::hurt, 1855, 1, 5}};
inline constexpr Action LIZARD_EXTRA[] = {{Act::crouch, 1950, 1, 5}, {Act::jump, 1955, 1, 5}};
inline constexpr Action RUNNER_SQUAT[] = {{Act::stand, 2150, 1, 5}, {Act::aim, 2155, 1, 5}};
inline constexpr Action RUNNER_POSTED[] = {{Act::stand, 2160, 1, 5}};
inline constexpr Action SENTRY[] = {{Act::stand, 1880, 1, 5}, {Act::aim, 1885, 1, 5}};
inline constexpr Action ROBOT[] = {{Act::stand, 2420, 1, 5}};
inline constexpr Action GIANT[] = {{Act::stand, 4740, 1, 5}};

}  // namespace sampledata::frames
