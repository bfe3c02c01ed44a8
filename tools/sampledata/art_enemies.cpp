// The enemies that walk on two legs: each family in its own colours, in
// the frame layouts of actor_frames.h.
#include "art_figures.h"

namespace sampledata::art {

namespace {

namespace fr = frames;

// Sets what every enemy here has; eyes, weapon, tail, wings and legs keep Body's defaults until a
// caller changes them. `bulk` thickens the trunk and limbs in humanoid but does not lengthen them:
// size comes from the height given to put_actions or put_standard.
Body body(Material skin, Material suit, Material trim, Material boots, HeadKind head, double bulk = 1) {
  Body b;
  b.skin = skin, b.suit = suit, b.trim = trim, b.boots = boots;
  b.head = head;
  b.bulk = bulk;
  return b;
}

// Takes its Body by value, so the caller's own stays unarmed. upper_body puts the weapon in the
// right hand.
Body armed(Body b, Item weapon) {
  b.has_weapon = true;
  b.weapon = weapon;
  return b;
}

// The wick stalker: a gaunt figure in a dark coat with a candle for a head.
Body wick(Ramp coat) {
  Body b = body(matte(Ramp::grey, 0.85), matte(coat, 0.35), matte(Ramp::wood, 0.3), matte(Ramp::grey, 0.2),
                HeadKind::wick, 0.75);
  b.eyes = glowing(Ramp::orange, 0.85);
  return b;
}

Body winged(Ramp ramp, double span) {
  Body b = body(matte(ramp, 0.55), matte(ramp, 0.5), matte(Ramp::grey, 0.3), matte(ramp, 0.4), HeadKind::horned, 1.1);
  b.wings = span;
  return b;
}

// One build in four coats. The height over 56 is the drawing scale, so the squat one is drawn at 1
// and the tall one at about 1.36.
void put_wick_stalkers(ArtBook& book) {
  put_actions(book, wick(Ramp::violet), 68, fr::WICKSTALKER);
  put_actions(book, wick(Ramp::brick), 56, fr::WICK_SQUAT);
  put_actions(book, wick(Ramp::moss), 66, fr::WICK_POSTED);
  put_actions(book, wick(Ramp::blue), 76, fr::WICK_TALL);
}

void put_families(ArtBook& book) {
  Body brute = body(matte(Ramp::moss, 0.55), matte(Ramp::moss, 0.5), matte(Ramp::wood, 0.4), matte(Ramp::moss, 0.4),
                    HeadKind::horned, 1.5);
  put_standard(book, brute, 54, fr::BRUTE);
  Body heavy = armed(body(matte(Ramp::skin), metal(Ramp::steel, 0.55), matte(Ramp::orange, 0.55), matte(Ramp::grey, 0.3),
                          HeadKind::helmet, 1.35), Item::devastator);
  put_standard(book, heavy, 62, fr::HEAVY);
  // The same body and height as in the standard layout, which keeps the figure alike across both
  // sets of tiles.
  put_actions(book, heavy, 62, fr::HEAVY_EXTRA);
  Body beast = body(matte(Ramp::brick, 0.55), matte(Ramp::brick, 0.5), matte(Ramp::stone, 0.4), matte(Ramp::brick, 0.4),
                    HeadKind::snout, 1.3);
  // tail() splits this into four pieces that reach about 4.3 down and 8.6 back in all.
  beast.tail = 9;
  put_standard(book, beast, 56, fr::BEAST);
  Body civilian = body(matte(Ramp::skin, 0.6), matte(Ramp::wood, 0.55), matte(Ramp::yellow, 0.6), matte(Ramp::stone, 0.35),
                       HeadKind::bare);
  civilian.eyes = matte(Ramp::grey, 0.1);
  put_standard(book, civilian, 58, fr::CIVILIAN);
}

void put_machines(ArtBook& book) {
  Body sentry = armed(body(metal(Ramp::steel, 0.5), metal(Ramp::steel, 0.45), metal(Ramp::orange, 0.5),
                           metal(Ramp::steel, 0.4), HeadKind::dome, 1.2), Item::chaingun);
  // Without legs, humanoid gives it one capsule below the hips and then lowers the whole to the
  // ground. Height is only a scale, so the sentry comes out shorter than a legged figure of the
  // same 56.
  sentry.legs = false;
  put_actions(book, sentry, 56, fr::SENTRY);
  Body robot = armed(body(metal(Ramp::steel, 0.55), metal(Ramp::yellow, 0.55), metal(Ramp::steel, 0.45),
                          metal(Ramp::steel, 0.4), HeadKind::dome, 1.15), Item::chaingun);
  put_actions(book, robot, 58, fr::ROBOT);
}

void put_giants(ArtBook& book) {
  Body machine = armed(body(metal(Ramp::steel, 0.5), metal(Ramp::steel, 0.55), metal(Ramp::yellow, 0.55),
                            metal(Ramp::steel, 0.4), HeadKind::dome, 1.6), Item::launcher);
  put_standard(book, machine, 70, fr::GIANT_MACHINE);
  Body brute = body(matte(Ramp::brick, 0.5), matte(Ramp::brick, 0.45), matte(Ramp::stone, 0.4), matte(Ramp::brick, 0.35),
                    HeadKind::horned, 1.8);
  put_standard(book, brute, 70, fr::GIANT_BRUTE);
  Body horned = winged(Ramp::violet, 26);
  // Replaces the 1.1 set by winged(). The wings do not depend on bulk, so their span of 26 stays
  // as given.
  horned.bulk = 1.5;
  put_standard(book, horned, 72, fr::GIANT_HORNED);
  Body giant = armed(body(matte(Ramp::skin, 0.5), matte(Ramp::olive, 0.5), metal(Ramp::steel, 0.5), matte(Ramp::grey, 0.3),
                          HeadKind::helmet, 1.7), Item::devastator);
  put_actions(book, giant, 70, fr::GIANT);
}

}  // namespace

void draw_enemies(ArtBook& book) {
  put_wick_stalkers(book);
  put_families(book);
  put_machines(book);
  put_giants(book);
}

}  // namespace sampledata::art
