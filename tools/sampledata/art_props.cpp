// Props: the things that stand about, block the way, burn or break, each
// built from a kind of object in a colour, and broken ones as a wreck of the
// same object. The game names them by number; what each number shows is
// this table's choice.
#include <cmath>
#include <numbers>

#include "actors/pictures.h"
#include "art_figures.h"

namespace sampledata::art {

namespace {

// Builds numbered prop pictures from a table. draw_props walks PROPS, turns a row into a Model
// through prop(), or through wreck() when the row is marked broken, and hands it to put_still with
// one shared view. wreck() starts from prop() with the same arguments, so a change to a shape
// reaches its broken form too. Floor panels, wall charges and targets are painted straight onto a
// Canvas instead, and the crane parts have small models of their own. A new kind needs an
// enumerator, a case in prop() and rows that use it.
enum class Kind {
  barrel, crate, lamp, plant, chair, table, vase, terminal, machine, column, statue, hydrant, bin, sign, fountain,
  toilet, bottle, hanging, tank, rock, ball, cabinet, cone, bench, poster, case_, pipe, antenna, beacon, sack, trophy,
  pump, drum_stack, barrier
};

// The model of a kind; `variant` varies its shape. One case per kind, so the
// switch is long.
Model prop(Kind k, Ramp r, int variant) {
  // The double copy goes into braced coordinates, where a non-constant int would be a narrowing
  // error. The integer itself is kept for the remainder tests in the machine and statue cases.
  double v = variant;
  Model m;
  Material main = matte(r, 0.55), steel = metal(Ramp::steel, 0.5), dark = matte(Ramp::grey, 0.25);
  // There is no default, so a kind without a case would leave the switch with nothing added and
  // return an empty model. Compilers can warn about the missing enumerator only while no default
  // is added.
  switch (k) {
    // The braces give body a scope of its own; without them the later case labels would jump past
    // its initialisation, which does not compile.
    case Kind::barrel: {
      Material body = metal(r, 0.55);
      // The band is coloured by height rather than built as a shape: points between 11.5 and 16.5
      // on the 26 high drum turn yellow. The lambda captures nothing, so it can outlive this case.
      body.pattern = [](const Vec3& p, Material& mat) {
        if (std::abs(p.y - 14) < 2.5) mat.ramp = Ramp::yellow, mat.level = 0.7;
      };
      m.drum({0, 0, 0}, {0, 26, 0}, 9, body);
      // The hoops are 0.6 wider than the drum so that they show outside it. They span heights 1 to
      // 3 and 23 to 25.
      for (double y : {2.0, 24.0}) m.drum({0, y - 1, 0}, {0, y + 1, 0}, 9.6, steel);
      break;
    }
    case Kind::crate:
      // Centre height and half size both grow by v, which keeps the bottom at height 0. Variant 3
      // has its centre at 15 and half size 15, so it is 30 high against 24 for variant 0.
      m.box({0, 12 + v, 0}, Vec3{12, 12, 12} + Vec3{1.0 * v, 1.0 * v, 1.0 * v}, matte(Ramp::wood, 0.5 + 0.03 * v));
      // The band is 0.6 larger than the crate on each side; at equal size the two surfaces would
      // coincide.
      m.box({0, 12 + v, 0}, {12.6 + v, 2, 12.6 + v}, matte(Ramp::wood, 0.38));
      break;
    case Kind::lamp:
      m.drum({0, 0, 0}, {0, 2, 0}, 6, steel);
      m.capsule({0, 2, 0}, {0, 40 + 4 * v, 0}, 1.2, steel);
      m.ellipsoid({0, 42 + 4 * v, 0}, {6, 4, 6}, glowing(Ramp::yellow, 0.85));
      break;
    case Kind::plant:
      m.drum({0, 0, 0}, {0, 10, 0}, 6, matte(r, 0.5));
      for (int i = 0; i < 6; ++i) {
        // Six leaves stand 60 degrees apart, and the variant turns the whole ring by that many
        // radians. Heights repeat as 18, 23, 28, so leaves opposite each other share a height.
        double a = i * std::numbers::pi / 3 + v;
        m.ellipsoid({std::cos(a) * 6, 18.0 + (i % 3) * 5, std::sin(a) * 6}, {5, 2, 3}, matte(Ramp::green, 0.5), roll_turn(i * 40 - 80));
      }
      break;
    case Kind::chair:
      m.box({0, 12, 0}, {8, 1.5, 8}, main);
      m.box({0, 24, -7}, {8, 11, 1.5}, main);
      // The legs run up to 11, a little into the seat, whose underside is at 10.5, so no gap shows
      // between them.
      for (double x : {-6.5, 6.5}) {
        for (double z : {-6.5, 6.5}) m.capsule({x, 0.5, z}, {x, 11, z}, 1, steel);
      }
      break;
    case Kind::table:
      // Only the top widens with the variant, from a half width of 16 in steps of 2. The legs stay
      // at 13, so a larger variant has a longer overhang.
      m.box({0, 18, 0}, {16 + 2 * v, 1.5, 10}, matte(Ramp::wood, 0.55));
      for (double x : {-13.0, 13.0}) {
        for (double z : {-8.0, 8.0}) m.capsule({x, 0.5, z}, {x, 17, z}, 1.2, matte(Ramp::wood, 0.4));
      }
      break;
    case Kind::vase:
      m.ellipsoid({0, 10, 0}, {7, 10, 7}, metal(r, 0.55));
      m.drum({0, 18, 0}, {0, 24 + 2 * v, 0}, 3.2, metal(r, 0.6));
      break;
    case Kind::terminal:
      m.box({0, 14, 0}, {10, 14, 7}, main);
      // The front of the housing is at depth 7 and the screen reaches 7.6. It has to stand proud
      // like this, or the housing would hide it.
      m.box({0, 22, 7.2}, {7, 5, 0.4}, glowing(Ramp::green, 0.6));
      m.box({0, 10, 9}, {8, 1, 3}, dark, pitch_turn(20));
      break;
    case Kind::machine:
      m.box({0, 16, 0}, {14, 16, 10}, main);
      // The remainder picks which of the three lights is red, from left to right. Nothing else in
      // this case depends on the variant, so variants 0 and 3 give the same model.
      for (int i = 0; i < 3; ++i) m.ball({-8.0 + 8 * i, 26, 10}, 1.6, glowing(i == variant % 3 ? Ramp::brick : Ramp::green, 0.75));
      m.drum({10, 32, 0}, {10, 42, 0}, 2.2, steel);
      break;
    case Kind::column:
      m.drum({0, 0, 0}, {0, 4, 0}, 10, matte(r, 0.45));
      m.drum({0, 4, 0}, {0, 60, 0}, 7, matte(r, 0.55));
      m.drum({0, 60, 0}, {0, 64, 0}, 10, matte(r, 0.45));
      break;
    case Kind::statue: {
      Body b;
      // One material for skin, suit, trim and boots makes the figure look cut from a single block;
      // the eyes differ only by being darker.
      b.skin = b.suit = b.trim = b.boots = matte(r, 0.6);
      b.eyes = matte(r, 0.4);
      // Head and pose follow separate remainders: variant 0 is helmeted and aiming, 1 is
      // bareheaded and standing, 2 is helmeted and standing.
      b.head = variant % 2 ? HeadKind::bare : HeadKind::helmet;
      m = humanoid(b, pose_for(variant % 3 == 0 ? frames::Act::aim : frames::Act::stand, 0, 1));
      // The figure is lifted by 6, the full height of the plinth, before the plinth is added. The
      // transform moves everything already in the model, so in the other order the plinth would
      // rise as well.
      m.transform({}, {0, 6, 0});
      m.box({0, 3, 0}, {10, 3, 10}, matte(Ramp::stone, 0.4));
      break;
    }
    case Kind::hydrant:
      m.drum({0, 0, 0}, {0, 16, 0}, 4, metal(r, 0.6));
      m.ball({0, 16, 0}, 4.2, metal(r, 0.6));
      // Both outlets start on the axis and end at 5, so they come out 1 beyond the body's radius
      // of 4 with no seam where they join it.
      for (double x : {-5.0, 5.0}) m.drum({0, 10, 0}, {x, 10, 0}, 1.8, metal(r, 0.5));
      break;
    case Kind::bin:
      m.drum({0, 0, 0}, {0, 22, 0}, 8, metal(r, 0.5));
      m.drum({0, 22, 0}, {0, 24, 0}, 8.8, steel);
      break;
    case Kind::sign:
      m.capsule({0, 0, 0}, {0, 36, 0}, 1, steel);
      m.box({0, 38, 0}, {10, 8, 0.8}, metal(r, 0.6));
      break;
    case Kind::fountain:
      m.drum({0, 0, 0}, {0, 16, 0}, 7, matte(Ramp::grey, 0.8));
      m.ellipsoid({0, 18, 2}, {8, 2.5, 7}, matte(Ramp::grey, 0.85));
      // Variant 0 is a dry fountain. Variants 1, 2 and 3 raise the jet's end to 26, 28 and 30,
      // which gives rising water over consecutive pictures.
      if (v > 0) m.capsule({0, 20, 2}, {0, 24 + 2 * v, 3}, 0.8, glowing(Ramp::sky, 0.8));
      break;
    case Kind::toilet:
      m.drum({0, 0, 0}, {0, 10, 0}, 5, matte(Ramp::grey, 0.85));
      m.ellipsoid({0, 12, 2}, {8, 3, 9}, matte(Ramp::grey, 0.85));
      m.box({0, 20, -8}, {7, 8, 2.5}, matte(Ramp::grey, 0.8));
      break;
    case Kind::bottle:
      m.drum({0, 0, 0}, {0, 14, 0}, 3.5, metal(r, 0.55));
      m.drum({0, 14, 0}, {0, 20, 0}, 1.4, metal(r, 0.6));
      break;
    case Kind::hanging:
      m.capsule({0, 30, 0}, {0, 56, 0}, 0.5, steel);
      m.ellipsoid({0, 20, 0}, {7, 11, 7}, matte(r, 0.5));
      break;
    case Kind::tank:
      m.capsule({0, 8, 0}, {0, 34, 0}, 8, metal(r, 0.55));
      m.drum({0, 40, 0}, {0, 44, 0}, 2, steel);
      break;
    case Kind::rock:
      m.ellipsoid({0, 8, 0}, {12, 9, 10}, matte(Ramp::stone, 0.5), roll_turn(10.0 * v));
      m.ellipsoid({7, 5, 4}, {6, 5, 6}, matte(Ramp::stone, 0.45));
      break;
    case Kind::ball:
      m.ball({0, 8, 0}, 8, metal(r, 0.6));
      break;
    case Kind::cabinet:
      m.box({0, 22, 0}, {11, 22, 8}, main);
      // This thin strip down the middle of the front stands 0.5 out from it and reads as the gap
      // between two doors, with a knob on either side.
      m.box({0, 22, 8.2}, {0.4, 20, 0.3}, dark);
      for (double x : {-2.0, 2.0}) m.ball({x, 24, 8.6}, 0.9, steel);
      break;
    case Kind::cone:
      // Five drums, each 4 high, narrow from radius 7 to 1.8 in steps of 1.3. Even ones are
      // orange, so the stack both starts and ends in orange with two grey bands between.
      for (int i = 0; i < 5; ++i) m.drum({0, i * 4.0, 0}, {0, i * 4.0 + 4, 0}, 7 - i * 1.3, matte(i % 2 ? Ramp::grey : Ramp::orange, 0.65));
      m.box({0, 0.8, 0}, {8, 0.8, 8}, matte(Ramp::orange, 0.5));
      break;
    case Kind::bench:
      m.box({0, 10, 0}, {22, 1.5, 6}, matte(Ramp::wood, 0.55));
      for (double x : {-18.0, 18.0}) m.box({x, 4.5, 0}, {1.5, 4.5, 5}, steel);
      break;
    case Kind::poster:
      m.box({0, 30, 0}, {12, 16, 0.5}, matte(Ramp::grey, 0.85));
      m.ellipsoid({0, 33, 0.6}, {8, 8, 0.2}, matte(r, 0.6));
      m.capsule({-6, 0, 0}, {-6, 14, 0}, 0.8, steel);
      m.capsule({6, 0, 0}, {6, 14, 0}, 0.8, steel);
      break;
    // The underscore is needed because case is a keyword.
    case Kind::case_:
      m.box({0, 8, 0}, {10, 8, 8}, matte(Ramp::wood, 0.45));
      m.box({0, 24, 0}, {9, 8, 7}, glowing(Ramp::sky, 0.55));
      m.ball({0, 23, 0}, 4, metal(r, 0.7));
      break;
    case Kind::pipe:
      m.drum({-16, 8, 0}, {16, 8, 0}, 6, metal(r, 0.5));
      for (double x : {-14.0, 14.0}) m.drum({x - 1, 8, 0}, {x + 1, 8, 0}, 7, steel);
      break;
    case Kind::antenna:
      m.box({0, 3, 0}, {8, 3, 8}, steel);
      m.capsule({0, 6, 0}, {0, 44, 0}, 1, steel);
      m.ellipsoid({0, 34, 3}, {9, 9, 2}, metal(r, 0.6), pitch_turn(30));
      break;
    case Kind::beacon:
      m.drum({0, 0, 0}, {0, 6, 0}, 5, steel);
      m.ellipsoid({0, 10, 0}, {4, 5, 4}, glowing(r, 0.8));
      break;
    case Kind::sack:
      m.ellipsoid({0, 8, 0}, {9, 8, 7}, matte(Ramp::olive, 0.5));
      m.ellipsoid({0, 15, 0}, {3, 3, 3}, matte(Ramp::olive, 0.45));
      break;
    case Kind::trophy:
      m.box({0, 3, 0}, {6, 3, 6}, matte(Ramp::wood, 0.4));
      m.ellipsoid({0, 14, 0}, {5, 6, 5}, metal(Ramp::yellow, 0.7));
      for (double x : {-6.0, 6.0}) m.capsule({x * 0.8, 16, 0}, {x, 12, 0}, 0.8, metal(Ramp::yellow, 0.7));
      break;
    case Kind::pump:
      m.box({0, 18, 0}, {7, 18, 5}, metal(r, 0.55));
      m.box({0, 28, 5.2}, {4, 3, 0.3}, glowing(Ramp::yellow, 0.6));
      m.capsule({7, 20, 0}, {11, 12, 2}, 1, dark);
      break;
    case Kind::drum_stack:
      for (double x : {-7.0, 7.0}) m.drum({x, 0, 0}, {x, 14, 0}, 6.5, metal(r, 0.5));
      // The third drum starts at 14, the top of the two below, and sits midway between them.
      m.drum({0, 14, 0}, {0, 28, 0}, 6.5, metal(r, 0.55));
      break;
    case Kind::barrier:
      for (double x : {-14.0, 14.0}) m.drum({x, 0, 0}, {x, 40, 0}, 2.5, steel);
      m.box({0, 20, 0}, {12, 18, 0.6}, glowing(r, 0.6));
      break;
  }
  return m;
}

// A wreck: the object tipped over and sunk, with a few pieces beside it.
Model wreck(Kind k, Ramp r, int v) {
  Model m = prop(k, r, v);
  // Tipping comes before the rubble is added, so the mound and the loose pieces stay level. The
  // roll is applied first and the pitch second; swapping them would give a different lean.
  m.transform(roll_turn(35).then(pitch_turn(15)), {});
  // lowest() has to be read after the tipping, which changes it. The shift puts the object's
  // lowest point at -6, so the rubble placed around height 0 covers its lower part.
  m.transform({}, {0, -m.lowest() - 6, 0});
  m.ellipsoid({0, 2, 0}, {12, 2.5, 10}, matte(Ramp::grey, 0.2));
  for (int i = 0; i < 4; ++i) {
    // Steps of 1.7 radians are a little over a quarter turn, so four pieces go round without
    // meeting. The variant shifts the starting angle, and the radii 12 and 10 place the pieces
    // along the rim of the mound.
    double a = i * 1.7 + v;
    // The pieces take the row's colour even for kinds whose own shape ignores it. A broken lamp,
    // for example, shows its ramp only here.
    m.box({std::cos(a) * 12, 1.5, std::sin(a) * 10}, {2.5, 1.5, 2}, matte(r, 0.35), yaw_turn(40.0 * i));
  }
  // The whole group moves together until its lowest point is at 0, as intact props stand. The
  // offset between object and rubble is kept.
  m.transform({}, {0, -m.lowest(), 0});
  return m;
}

// One row of the table. The rows are filled by position, so a change to the order of these fields
// has to be made in every row as well.
struct PropTile {
  int tile;
  Kind kind;
  Ramp ramp;
  // Its meaning belongs to the kind: height for a lamp, the red light for a machine, head and pose
  // for a statue. Kinds that do not read it, such as the barrel, have the same model for any
  // value.
  int variant;
  // Selects wreck() over prop() with the other values unchanged. Rows 595 and 596 are the same
  // cabinet and differ only in this flag.
  bool broken;
};

using R = Ramp;
using K = Kind;

// Every prop picture the game names, by number.
constexpr PropTile PROPS[] = {
    {160, K::column, R::stone, 0, false},   {255, K::cone, R::orange, 0, false},   {285, K::rock, R::stone, 0, false},
    {387, K::bin, R::olive, 0, false},      {391, K::bench, R::wood, 0, false},    {514, K::crate, R::wood, 0, false},
    {516, K::column, R::steel, 1, false},   {517, K::column, R::steel, 2, false},  {551, K::barrel, R::olive, 0, false},
    {554, K::vase, R::teal, 0, false},      {556, K::terminal, R::steel, 0, false}, {557, K::terminal, R::olive, 1, false},
    {559, K::terminal, R::steel, 0, true},  {563, K::fountain, R::grey, 0, false}, {564, K::fountain, R::grey, 1, false},
    {565, K::fountain, R::grey, 2, false},  {566, K::fountain, R::grey, 3, false}, {567, K::fountain, R::grey, 0, true},
    {568, K::poster, R::brick, 0, false},   {569, K::toilet, R::grey, 0, false},   {571, K::toilet, R::grey, 1, false},
    {573, K::toilet, R::grey, 1, true},     {577, K::poster, R::violet, 0, false}, {578, K::machine, R::olive, 0, false},
    {579, K::machine, R::olive, 1, false},  {580, K::machine, R::olive, 2, false}, {581, K::machine, R::olive, 3, false},
    {595, K::cabinet, R::brick, 0, false},  {596, K::cabinet, R::brick, 0, true},  {602, K::column, R::steel, 3, false},
    {603, K::trophy, R::yellow, 0, false},  {607, K::column, R::moss, 0, false},   {609, K::hydrant, R::brick, 0, false},
    {615, K::toilet, R::grey, 0, true},     {616, K::lamp, R::steel, 0, false},    {617, K::plant, R::brick, 0, true},
    {618, K::vase, R::orange, 0, false},    {619, K::plant, R::brick, 0, false},   {633, K::lamp, R::steel, 0, true},
    {669, K::pump, R::orange, 0, false},    {678, K::tank, R::sky, 0, false},      {680, K::crate, R::wood, 1, false},
    {685, K::terminal, R::teal, 2, false},  {686, K::cabinet, R::steel, 1, false}, {689, K::antenna, R::grey, 0, false},
    {693, K::poster, R::green, 0, false},   {694, K::pipe, R::orange, 0, false},   {695, K::beacon, R::brick, 0, false},
    {697, K::drum_stack, R::olive, 0, false}, {700, K::vase, R::orange, 0, true},  {716, K::bottle, R::brick, 0, false},
    {753, K::case_, R::violet, 0, false},   {762, K::beacon, R::sky, 0, false},    {765, K::case_, R::sky, 1, false},
    {768, K::poster, R::teal, 0, false},    {769, K::poster, R::orange, 0, false}, {774, K::poster, R::sky, 0, false},
    {779, K::poster, R::yellow, 0, false},  {792, K::vase, R::teal, 1, false},     {830, K::tank, R::olive, 0, false},
    {869, K::case_, R::orange, 2, false},   {901, K::ball, R::brick, 0, false},    {902, K::ball, R::yellow, 0, false},
    {903, K::bin, R::grey, 1, false},       {908, K::sack, R::olive, 0, false},    {910, K::chair, R::wood, 0, false},
    {911, K::barrier, R::sky, 0, false},    {913, K::crate, R::wood, 1, false},    {914, K::tank, R::steel, 0, false},
    {915, K::sign, R::yellow, 0, false},    {916, K::barrel, R::brick, 0, false},  {939, K::barrier, R::sky, 0, true},
    {950, K::cabinet, R::brick, 2, true},   {951, K::hanging, R::wood, 0, false},  {954, K::bottle, R::green, 0, false},
    {955, K::vase, R::violet, 0, false},    {956, K::plant, R::orange, 1, false},  {957, K::lamp, R::yellow, 1, false},
    {963, K::poster, R::blue, 0, false},    {964, K::poster, R::moss, 0, false},   {965, K::statue, R::stone, 1, false},
    {969, K::case_, R::teal, 0, false},     {971, K::machine, R::steel, 1, false}, {972, K::pump, R::steel, 0, false},
    {973, K::terminal, R::brick, 1, false}, {974, K::cabinet, R::olive, 0, false}, {975, K::tank, R::orange, 0, false},
    {977, K::trophy, R::yellow, 1, false},  {978, K::chair, R::wood, 1, false},    {979, K::crate, R::wood, 2, false},
    {981, K::cabinet, R::brick, 2, false},  {988, K::cabinet, R::steel, 0, false}, {990, K::barrel, R::olive, 1, false},
    {994, K::vase, R::violet, 1, false},    {995, K::lamp, R::wood, 0, false},     {996, K::bottle, R::green, 1, false},
    {997, K::bottle, R::green, 1, true},    {1003, K::bottle, R::sky, 0, false},   {1005, K::vase, R::violet, 1, true},
    {1012, K::table, R::wood, 0, false},    {1013, K::chair, R::steel, 0, false},  {1014, K::bin, R::steel, 0, false},
    {1024, K::plant, R::stone, 0, false},   {1025, K::case_, R::teal, 1, false},   {1059, K::bench, R::steel, 1, false},
    {1069, K::plant, R::moss, 2, false},    {1079, K::barrel, R::orange, 0, false}, {1080, K::barrel, R::orange, 1, false},
    {1081, K::barrel, R::orange, 2, false}, {1088, K::machine, R::steel, 0, false}, {1092, K::antenna, R::steel, 1, false},
    {1096, K::machine, R::steel, 0, true},  {1113, K::sign, R::sky, 0, false},     {1114, K::sign, R::sky, 0, true},
    {1124, K::cone, R::orange, 1, false},   {1157, K::cabinet, R::yellow, 1, false}, {1158, K::bottle, R::brick, 1, false},
    {1159, K::vase, R::sky, 0, false},      {1160, K::plant, R::stone, 1, false},  {1161, K::lamp, R::steel, 1, false},
    {1162, K::chair, R::brick, 0, false},   {1163, K::table, R::wood, 1, false},   {1164, K::bin, R::brick, 0, false},
    {1165, K::terminal, R::sky, 0, false},  {1166, K::hydrant, R::yellow, 0, false}, {1174, K::sack, R::olive, 1, false},
    {1232, K::hanging, R::yellow, 1, false}, {1247, K::barrel, R::brick, 0, false}, {1248, K::barrel, R::fire, 0, false},
    {1249, K::barrel, R::brick, 0, true},   {1255, K::beacon, R::yellow, 0, false}, {1260, K::lamp, R::wood, 0, true},
    {1294, K::trophy, R::yellow, 2, false}, {1306, K::poster, R::brick, 1, false}, {1312, K::trophy, R::steel, 0, false},
    {1317, K::vase, R::brick, 0, false},    {1321, K::trophy, R::sky, 0, false},   {1322, K::poster, R::teal, 1, false},
    {1323, K::vase, R::yellow, 0, false},   {1324, K::statue, R::stone, 0, false}, {1325, K::bottle, R::violet, 0, false},
    {1334, K::trophy, R::brick, 1, false},  {1335, K::poster, R::violet, 1, false}, {1336, K::vase, R::green, 1, false},
    {1347, K::poster, R::orange, 1, false}, {1352, K::hanging, R::brick, 0, false}, {1353, K::hanging, R::wood, 0, false},
    {1354, K::hanging, R::olive, 0, false}, {1355, K::hanging, R::steel, 0, false}, {1358, K::case_, R::green, 0, false},
    {1359, K::case_, R::green, 0, true},    {1395, K::trophy, R::teal, 0, false},  {2300, K::column, R::stone, 1, false},
    {2301, K::statue, R::stone, 0, false},  {2302, K::statue, R::stone, 1, false}, {2303, K::statue, R::stone, 2, false},
    {2304, K::statue, R::moss, 0, false},   {2305, K::statue, R::moss, 1, false},  {2306, K::statue, R::steel, 0, false},
    {2307, K::statue, R::steel, 1, false},  {2308, K::statue, R::steel, 2, false}, {2309, K::column, R::steel, 0, false},
    {2380, K::beacon, R::green, 0, false},  {3400, K::crate, R::wood, 3, false},   {3450, K::trophy, R::steel, 1, false},
    {4099, K::terminal, R::olive, 0, false}, {4100, K::terminal, R::olive, 0, true}, {4397, K::sign, R::green, 0, false},
    {4427, K::poster, R::sky, 1, false},    {4444, K::machine, R::brick, 2, false}, {4465, K::pipe, R::steel, 0, false},
    {4470, K::poster, R::yellow, 1, false}, {4498, K::statue, R::stone, 2, false}, {4502, K::crate, R::wood, 0, false},
    {4545, K::vase, R::orange, 1, false},   {4557, K::bottle, R::teal, 0, false},  {4560, K::poster, R::green, 1, false},
    {4561, K::poster, R::brick, 2, false},  {4562, K::poster, R::blue, 2, false},  {4580, K::hanging, R::yellow, 2, false},
    {4581, K::hanging, R::sky, 2, false},   {4582, K::hanging, R::orange, 2, false}, {4591, K::statue, R::moss, 2, false},
    {4592, K::statue, R::stone, 1, false},  {4864, K::trophy, R::yellow, 0, false}, {4866, K::trophy, R::sky, 1, false},
    {4871, K::vase, R::teal, 0, false},     {4872, K::vase, R::brick, 1, false},   {4874, K::bottle, R::orange, 0, false},
    {4893, K::beacon, R::violet, 0, false}, {4909, K::sign, R::orange, 0, false},
    {4943, K::hanging, R::brick, 1, false}, {4946, K::poster, R::yellow, 2, false},
    {4947, K::poster, R::teal, 2, false},   {4957, K::statue, R::stone, 0, false},
};

// The turn of 25 shows a side as well as the front. The scale of 1 is shared by all the table's
// props, so their sizes stay in proportion: a column is 64 high beside a barrel of about 26.
constexpr View PROP_VIEW{25, 16, 0, 1, 0};

// Square panels that serve both as floor pictures and as props that break.
ArtTile floor_panel(bool wooden, bool cracked) {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Wood has a seam every 16 rows, giving four planks; steel has one every 8 pixels both ways,
      // giving an 8 by 8 grid. Row 0 is a seam and row 63 is not, so panels laid next to each
      // other keep even spacing.
      bool seam = wooden ? y % 16 == 0 : (x % 8 == 0 || y % 8 == 0);
      c.set(x, y, wooden ? Ramp::wood : Ramp::steel, seam ? 0.25 : 0.5 + 0.08 * smooth_noise(x, y, 8, 8, 8, 901));
    }
  }
  if (cracked) {
    // Five cracks leave the centre 1.3 radians apart. At length 30 from (32, 32) their ends stay
    // between 2 and 62, inside the panel.
    for (int i = 0; i < 5; ++i) c.line(32, 32, 32 + 30 * std::cos(i * 1.3), 32 + 30 * std::sin(i * 1.3), 1.5, {Ramp::grey, 0.1});
  }
  return c.finish();
}

// A charge fixed to a wall, seen face on.
ArtTile wall_charge(int v) {
  Canvas c(32, 24);
  c.panel(0, 0, 31, 23, {Ramp::olive, 0.5}, 2);
  for (int x = 3; x < 29; ++x) {
    for (int y = 15; y < 20; ++y) {
      // Dividing the sum by 3 gives diagonal stripes 3 pixels wide. In row 15, columns 3 to 5 have
      // sums 18 to 20 and stay plain, while columns 6 to 8 have sums 21 to 23 and turn yellow.
      if ((x + y) / 3 % 2) c.set(x, y, Ramp::yellow, 0.7);
    }
  }
  // Only this lamp changes between the four pictures, from level 0.6 to 0.75, so shown in turn
  // they make it brighten.
  c.fill_ellipse(24, 7, 2.5, 2.5, {Ramp::brick, 0.6 + 0.05 * v}, Shading::ball);
  c.small_text(4, 5, "TNT", {Ramp::grey, 0.9});
  return c.finish(false);
}

// A shooting target seen face on: rings, or a figure.
ArtTile target(bool figure) {
  Canvas c(32, 48);
  if (figure) {
    c.fill_ellipse(16, 9, 6, 7, {Ramp::grey, 0.2});
    c.fill_polygon({{4, 47}, {28, 47}, {26, 18}, {6, 18}}, {Ramp::grey, 0.2});
    c.ring(16, 28, 4, 6, {Ramp::grey, 0.9});
  } else {
    // The discs are painted from the largest inwards, radii 15, 11, 7 and 3, each covering the
    // middle of the one before. That order leaves rings 4 wide; reversed, the first disc painted
    // would be hidden by the last.
    for (int i = 0; i < 4; ++i) c.fill_ellipse(16, 24, 15 - i * 4, 15 - i * 4, {i % 2 ? Ramp::grey : Ramp::brick, i % 2 ? 0.9 : 0.55});
  }
  return c.finish(false);
}

// The crane: its pole, and the claw idle, moving, gripping, and its hook.
Model crane_claw(double open, bool hook) {
  // Positive values of open spread the arms and negative ones close them. It is not read when hook
  // is set, because that branch returns before the arms are built.
  Model m;
  Material steel = metal(Ramp::yellow, 0.55);
  m.capsule({0, 40, 0}, {0, 60, 0}, 0.6, metal(Ramp::steel, 0.5));
  m.box({0, 36, 0}, {8, 4, 4}, steel);
  if (hook) {
    m.capsule({0, 32, 0}, {0, 22, 0}, 1.2, metal(Ramp::steel, 0.55));
    m.capsule({0, 22, 0}, {4, 18, 0}, 1.2, metal(Ramp::steel, 0.55));
    return m;
  }
  for (double side : {-1.0, 1.0}) {
    // The knee moves by the full amount and the tip by 0.6 of it. At 3 they are 11 and 4.8 from
    // the middle, at -3 they are 5 and 1.2. Below -5 the tips would cross over to the other side.
    Vec3 root{side * 6, 32, 0}, knee{side * (8 + open), 22, 0}, tip{side * (3 + open * 0.6), 14, 0};
    m.capsule(root, knee, 1.5, steel);
    m.capsule(knee, tip, 1.3, steel);
  }
  return m;
}

}  // namespace

void draw_props(ArtBook& book) {
  for (const PropTile& p : PROPS) {
    Model m = p.broken ? wreck(p.kind, p.ramp, p.variant) : prop(p.kind, p.ramp, p.variant);
    put_still(book, p.tile, m, PROP_VIEW);
  }
  book.put(341, floor_panel(false, true));
  book.put(342, floor_panel(false, false));
  book.put(343, floor_panel(true, false));
  // The four pictures take consecutive numbers from the first, in order of brightness.
  for (int i = 0; i < 4; ++i) book.put(tolmar::WALL_CHARGE_FIRST_PICTURE + i, wall_charge(i));
  book.put(4359, target(false));
  book.put(4361, target(true));
  Model pole;
  pole.drum({0, 0, 0}, {0, 64, 0}, 3, metal(Ramp::yellow, 0.55));
  // The pole goes under the hook's constant, while the bent hook shape goes under
  // CRANE_LAST_PICTURE below. It is viewed with all angles at zero, unlike the other parts, so it
  // appears as a plain upright bar.
  put_still(book, tolmar::CRANE_HOOK_PICTURE, pole, {0, 0, 0, 1, 0});
  put_still(book, tolmar::CRANE_PICTURE, crane_claw(0, false), PROP_VIEW);
  // The same claw at its widest, between the idle shape above and the gripping one below.
  put_still(book, 1223, crane_claw(3, false), PROP_VIEW);
  put_still(book, tolmar::CRANE_SHOWN_PICTURE, crane_claw(-3, false), PROP_VIEW);
  put_still(book, tolmar::CRANE_LAST_PICTURE, crane_claw(0, true), PROP_VIEW);
}

}  // namespace sampledata::art
