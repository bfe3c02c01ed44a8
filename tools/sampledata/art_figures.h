#pragma once
// Figures: people and creatures built from a skeleton and a pose, and the
// frame sets the game's actions step through. A standing figure is 56 units
// tall; the views scale it to the height its sprite needs.
#include <functional>
#include <vector>

#include "actor_frames.h"
#include "art_items.h"

namespace sampledata::art {

// Joint angles in degrees; forward swings are positive.
struct Pose {
  double hip_l = 0, hip_r = 0, knee_l = 0, knee_r = 0;
  double arm_l = 0, arm_r = 0, elbow_l = 0, elbow_r = 0;
  double spread_l = 12, spread_r = 12;  // arms held away from the body
  double lean = 0;                      // the upper body bends forward
  double fall = 0;                      // the whole figure tips over backward (90: lying)
  double flap = 0;                      // wings beat up by this many degrees
  bool jetpack = false;                 // a jetpack on the back
};

enum class HeadKind { visor, helmet, bare, snout, dome, horned, wick };

struct Body {
  Material skin, suit, trim, boots;
  Material eyes = glowing(Ramp::fire, 0.8);
  HeadKind head = HeadKind::visor;
  double bulk = 1;        // width of the trunk and limbs
  double tail = 0;        // length of a tail
  double wings = 0;       // span of a pair of wings
  bool legs = true;       // floating bodies have none
  bool has_weapon = false;
  Item weapon = Item::pistol;
  bool jetpack_when_flying = false;
};

Model humanoid(const Body& body, const Pose& pose);
// The player's look: a suit in the ramp each player's remap recolours.
Body player_body();

// The pose of frame `frame` of an action of `frames` frames.
Pose pose_for(frames::Act act, int frame, int frames);
Pose standing();
Pose lying();

// A frame of a figure: the model and the yaw step between views.
using Frame = std::function<Model(int view)>;

// Draws `views` view directions of a frame at tiles first.. (views 0..4:
// front to back, 45 degrees apart; seven views: 30 degrees apart), scaled so
// that the standing model's 56 units become `height` pixels.
void put_views(ArtBook& book, int first, const Frame& frame, int views, double height, double pitch = 4);
// A single picture of a model seen from the side, for falls and bodies.
void put_side(ArtBook& book, int tile, const Model& model, double height);
// A single picture of a model standing on its origin, seen as `view` says.
void put_still(ArtBook& book, int tile, const Model& model, const View& view);

// Draws the actions' frames of a figure whose standing height is `height`
// pixels: five views of each frame, or one side view for single-view actions.
void put_actions(ArtBook& book, const Body& body, double height, const frames::Action* actions, size_t count);
template <size_t N>
void put_actions(ArtBook& book, const Body& body, double height, const frames::Action (&actions)[N]) {
  put_actions(book, body, height, actions, N);
}
// Draws a family in the common layout of thirty pictures.
void put_standard(ArtBook& book, const Body& body, double height, const frames::Standard& layout);

}  // namespace sampledata::art
