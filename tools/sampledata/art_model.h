#pragma once
// Small solid models (balls, rods, boxes, drums) ray-cast into a canvas, so
// that one model gives every view direction of a sprite with the same light.
// Model space: x to the model's right, y up, z forward (where it faces).
#include <functional>
#include <vector>

#include "art_canvas.h"

namespace sampledata::art {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b);
Vec3 normalise(Vec3 a);

// A rotation as the images of the three axes.
struct Turn {
  Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  Vec3 apply(Vec3 v) const { return x * v.x + y * v.y + z * v.z; }
  Turn then(const Turn& next) const { return {next.apply(x), next.apply(y), next.apply(z)}; }
};
// Turns by degrees about the up axis (toward the right), the right axis
// (nose up) and the forward axis.
Turn yaw_turn(double degrees);
Turn pitch_turn(double degrees);
Turn roll_turn(double degrees);

struct Material {
  Ramp ramp = Ramp::grey;
  double level = 0.6;
  bool glow = false;   // lights itself: full-bright, barely shaded
  double shine = 0;    // strength of the highlight
  // Changes the material by the model-space point that was hit (stripes, marks).
  std::function<void(const Vec3& point, Material& m)> pattern;
};

enum class Shape { ellipsoid, capsule, box, drum };

struct Part {
  Shape shape = Shape::ellipsoid;
  Vec3 a, b;     // the centre (ellipsoid, box); the two ends (capsule, drum)
  Vec3 size;     // radii (ellipsoid) or half sizes (box) along the part's axes
  double radius = 0;
  Turn axes;     // the part's own axes (ellipsoid, box)
  Material material;
};

class Model {
 public:
  Model& ellipsoid(Vec3 centre, Vec3 radii, const Material& m, const Turn& axes = {});
  Model& ball(Vec3 centre, double radius, const Material& m) { return ellipsoid(centre, {radius, radius, radius}, m); }
  Model& capsule(Vec3 a, Vec3 b, double radius, const Material& m);
  Model& drum(Vec3 a, Vec3 b, double radius, const Material& m);
  Model& box(Vec3 centre, Vec3 half, const Material& m, const Turn& axes = {});
  // Moves and turns every part: turned about the origin, then moved.
  Model& transform(const Turn& turn, Vec3 offset = {});
  // Scales every part about the origin.
  Model& scaled(double k);
  // The lowest height any part reaches.
  double lowest() const;
  Model& add(const Model& other);
  const std::vector<Part>& parts() const { return parts_; }

 private:
  std::vector<Part> parts_;
};

struct View {
  double yaw = 0;     // degrees: 0 the model faces the viewer, 90 it faces screen left
  double pitch = 0;   // degrees the viewer looks down onto the model
  double roll = 0;    // degrees the picture turns clockwise
  double scale = 1;   // pixels per model unit
  double eye = 0;     // 0: parallel projection; else the eye's distance (perspective)
};

struct Bounds {
  double left = 0, top = 0, right = 0, bottom = 0;  // pixels from the model's origin, y down
};
Bounds measure(const Model& model, const View& view);
Bounds merge(const Bounds& a, const Bounds& b);

// Casts the model into the canvas with its origin at (origin_x, origin_y).
void render(const Model& model, const View& view, Canvas& canvas, double origin_x, double origin_y);

// A sprite standing on its origin: the canvas is `width` wide with the origin
// on its middle column and on its bottom row; outlined and finished.
ArtTile standing_sprite(const Model& model, const View& view, int width, int height);
// The canvas size that holds every one of the models' views as a standing sprite.
void standing_size(const std::vector<Model>& models, const std::vector<View>& views, int& width, int& height);
// A sprite centred on the model's origin (floating things: shots, effects).
ArtTile centred_sprite(const Model& model, const View& view, int width, int height);

}  // namespace sampledata::art
