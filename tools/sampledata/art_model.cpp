/*
 * Turns a list of simple solids into pixels by casting a ray through each pixel. Model's building
 * calls append parts and its transforms rewrite them in place, so render sees only their final
 * positions. render makes a Camera from the View, projects each part to a rectangle that spares
 * needless tests, finds the nearest hit among the rest and shades it. measure and standing_size
 * use the same projected rectangles to choose a canvas before anything is drawn. The sprite
 * functions place the origin, render, then add creases and outline before finishing the tile.
 */
#include "art_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace sampledata::art {

namespace {

// Parallel rays start this many model units in front of the plane through the origin; a part
// further out would lie behind the start and be missed.
constexpr double FAR = 1000;
constexpr double EPS = 1e-9;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

struct Camera {
  Vec3 right, up, ahead;  // screen right, screen up, into the screen
  double scale, eye;
  Vec3 light;

  // At zero angles right is -x and ahead is -z, so the viewer looks at the model's front. Roll
  // comes last and turns right and up about the viewing line. The light is built from the finished
  // screen axes, above, to the left and on the viewer's side, so it keeps its place on screen
  // however the view turns.
  explicit Camera(const View& v) : scale(v.scale), eye(v.eye) {
    double t = radians(v.yaw), p = radians(v.pitch), r = radians(v.roll);
    Vec3 sr{-std::cos(t), 0, -std::sin(t)}, world_up{0, 1, 0};
    Vec3 d = cross(sr, world_up);
    Vec3 su = world_up * std::cos(p) + d * std::sin(p);
    ahead = d * std::cos(p) - world_up * std::sin(p);
    right = sr * std::cos(r) + su * std::sin(r);
    up = su * std::cos(r) - sr * std::sin(r);
    light = normalise(right * -0.5 + up * 0.62 + ahead * -0.6);
  }

  // Pixel offset of a model point from the origin's pixel, and its scale factor.
  Point project(Vec3 c, double& factor) const {
    // Perspective scales by eye / (depth + eye): at eye 100 a point 100 behind the origin is drawn
    // at half size. The lower limit keeps points near or behind the eye from dividing by zero or
    // changing sign.
    factor = scale;
    if (eye > 0) factor *= eye / std::max(0.05 * eye, dot(c, ahead) + eye);
    return {dot(c, right) * factor, -dot(c, up) * factor};
  }

  // u and v are model units on the plane through the origin, where project's factor is the plain
  // scale, so the two agree. dir has length 1, which the ball, capsule and drum tests rely on.
  void ray(double u, double v, Vec3& origin, Vec3& dir) const {
    Vec3 on_plane = right * u + up * v;
    if (eye > 0) {
      origin = ahead * -eye;
      dir = normalise(on_plane - origin);
    } else {
      origin = on_plane - ahead * FAR;
      dir = ahead;
    }
  }
};

struct Hit {
  double t;
  Vec3 normal;
};

// Dividing by the radii makes the solid a unit ball. The direction is not normalised again, so t
// stays a distance in model units that render can compare between parts. With radius 2 along x and
// a ray from x = 10 toward -x, a = 0.25, b = -2.5 and c = 24 give t = 8, the surface at x = 2.
std::optional<Hit> hit_ellipsoid(const Part& p, Vec3 o, Vec3 d) {
  Vec3 rel = o - p.a;
  Vec3 q{dot(rel, p.axes.x) / p.size.x, dot(rel, p.axes.y) / p.size.y, dot(rel, p.axes.z) / p.size.z};
  Vec3 e{dot(d, p.axes.x) / p.size.x, dot(d, p.axes.y) / p.size.y, dot(d, p.axes.z) / p.size.z};
  double a = dot(e, e), b = dot(q, e), c = dot(q, q) - 1;
  double disc = b * b - a * c;
  if (disc < 0 || a < EPS) return std::nullopt;
  double t = (-b - std::sqrt(disc)) / a;
  if (t < 0) return std::nullopt;
  Vec3 h = q + e * t;
  Vec3 n = p.axes.x * (h.x / p.size.x) + p.axes.y * (h.y / p.size.y) + p.axes.z * (h.z / p.size.z);
  return Hit{t, normalise(n)};
}

std::optional<Hit> hit_ball(Vec3 centre, double r, Vec3 o, Vec3 d) {
  Vec3 oc = o - centre;
  double b = dot(d, oc), c = dot(oc, oc) - r * r, h = b * b - c;
  if (h < 0) return std::nullopt;
  double t = -b - std::sqrt(h);
  if (t < 0) return std::nullopt;
  return Hit{t, normalise(o + d * t - centre)};
}

// Tries the endless cylinder round the axis first. y runs from 0 at end a to baba at end b;
// outside that range only the end balls can be hit. A ray that misses the cylinder misses the
// balls too, as they share its radius. Coinciding ends leave a plain ball.
std::optional<Hit> hit_capsule(const Part& p, Vec3 o, Vec3 d) {
  Vec3 ba = p.b - p.a, oa = o - p.a;
  double baba = dot(ba, ba), bard = dot(ba, d), baoa = dot(ba, oa), rdoa = dot(d, oa), oaoa = dot(oa, oa);
  double a = baba - bard * bard;
  if (a > EPS * baba) {
    double b = baba * rdoa - baoa * bard, c = baba * oaoa - baoa * baoa - p.radius * p.radius * baba;
    double h = b * b - a * c;
    if (h < 0) return std::nullopt;
    double t = (-b - std::sqrt(h)) / a, y = baoa + t * bard;
    if (y > 0 && y < baba && t > 0) {
      Vec3 hit = o + d * t;
      return Hit{t, normalise(hit - (p.a + ba * (y / baba)))};
    }
  }
  std::optional<Hit> ha = hit_ball(p.a, p.radius, o, d), hb = hit_ball(p.b, p.radius, o, d);
  if (ha && (!hb || ha->t < hb->t)) return ha;
  return hb;
}

std::optional<Hit> hit_drum(const Part& p, Vec3 o, Vec3 d) {
  Vec3 ba = p.b - p.a, oc = o - p.a;
  double baba = dot(ba, ba), bard = dot(ba, d), baoc = dot(ba, oc);
  double k2 = baba - bard * bard, k1 = baba * dot(oc, d) - baoc * bard;
  double k0 = baba * dot(oc, oc) - baoc * baoc - p.radius * p.radius * baba;
  Vec3 axis = normalise(ba);
  if (k2 > EPS * baba) {
    double h = k1 * k1 - k2 * k0;
    if (h < 0) return std::nullopt;
    h = std::sqrt(h);
    double t = (-k1 - h) / k2, y = baoc + t * bard;
    if (y > 0 && y < baba && t > 0) return Hit{t, normalise(oc + d * t - ba * (y / baba))};
    if (std::abs(bard) < EPS) return std::nullopt;
    // The ray meets the cylinder beyond an end, so it can only enter through that end's cap. The
    // test against h holds between the two roots, that is, where the cap's plane is crossed inside
    // the radius.
    t = ((y < 0 ? 0 : baba) - baoc) / bard;
    if (t > 0 && std::abs(k1 + k2 * t) < h) return Hit{t, y < 0 ? axis * -1 : axis};
    return std::nullopt;
  }
  // Looking along the axis: only a cap shows.
  if (std::abs(bard) < EPS) return std::nullopt;
  double t = ((bard > 0 ? 0 : baba) - baoc) / bard;
  Vec3 at = oc + d * t;
  Vec3 radial = at - ba * (dot(at, ba) / baba);
  if (t <= 0 || dot(radial, radial) > p.radius * p.radius) return std::nullopt;
  return Hit{t, bard > 0 ? axis * -1 : axis};
}

std::optional<Hit> hit_box(const Part& p, Vec3 o, Vec3 d) {
  Vec3 rel = o - p.a;
  const Vec3* axes[3] = {&p.axes.x, &p.axes.y, &p.axes.z};
  double half[3] = {p.size.x, p.size.y, p.size.z};
  // The stretch of ray inside all slabs tested so far. With half size 1, q = -5 and e = 1 a slab
  // gives 4 to 6. The slab entered last sets the normal, turned against the ray.
  double near = -1e30, far = 1e30;
  Vec3 normal;
  for (int i = 0; i < 3; ++i) {
    double q = dot(rel, *axes[i]), e = dot(d, *axes[i]);
    if (std::abs(e) < EPS) {
      if (std::abs(q) > half[i]) return std::nullopt;
      continue;
    }
    double t1 = (-half[i] - q) / e, t2 = (half[i] - q) / e;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > near) near = t1, normal = *axes[i] * (e > 0 ? -1.0 : 1.0);
    far = std::min(far, t2);
    if (near > far) return std::nullopt;
  }
  if (near < 0) return std::nullopt;
  return Hit{near, normal};
}

std::optional<Hit> hit_part(const Part& p, Vec3 o, Vec3 d) {
  switch (p.shape) {
    case Shape::ellipsoid:
      return hit_ellipsoid(p, o, d);
    case Shape::capsule:
      return hit_capsule(p, o, d);
    case Shape::drum:
      return hit_drum(p, o, d);
    case Shape::box:
      return hit_box(p, o, d);
  }
  return std::nullopt;
}

// Two spheres that hold the part.
void bounding_spheres(const Part& p, Vec3& c1, Vec3& c2, double& r) {
  switch (p.shape) {
    case Shape::ellipsoid:
      c1 = c2 = p.a, r = std::max({p.size.x, p.size.y, p.size.z});
      return;
    case Shape::box:
      c1 = c2 = p.a, r = std::sqrt(dot(p.size, p.size));
      return;
    case Shape::capsule:
    case Shape::drum:
      c1 = p.a, c2 = p.b, r = p.radius;
      return;
  }
}

Bounds part_bounds(const Part& p, const Camera& cam) {
  Vec3 c1, c2;
  double r = 0, f1 = 1, f2 = 1;
  bounding_spheres(p, c1, c2, r);
  Point a = cam.project(c1, f1), b = cam.project(c2, f2);
  double ra = r * f1 + 1, rb = r * f2 + 1;
  return {std::min(a.x - ra, b.x - rb), std::min(a.y - ra, b.y - rb), std::max(a.x + ra, b.x + rb),
          std::max(a.y + ra, b.y + rb)};
}

// A glowing material moves only from 0.06 below to 0.04 above its level; a lit one moves up to
// 0.23 either way before the highlight is added.
double shade_level(const Material& m, Vec3 n, Vec3 dir, const Camera& cam) {
  Vec3 view = dir * -1;
  if (dot(n, view) < 0) n = n * -1;
  if (m.glow) return m.level + 0.1 * (dot(n, view) - 0.6);
  double lambert = std::max(0.0, dot(n, cam.light));
  double level = m.level + 0.46 * (lambert - 0.5);
  if (m.shine > 0) {
    double highlight = std::max(0.0, dot(n, normalise(cam.light + view)));
    level += m.shine * std::pow(highlight, 24);
  }
  return level;
}

}  // namespace

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 normalise(Vec3 a) {
  double l = std::sqrt(dot(a, a));
  return l > 0 ? a * (1 / l) : Vec3{0, 0, 1};
}

Turn yaw_turn(double degrees) {
  double a = radians(degrees), c = std::cos(a), s = std::sin(a);
  // Positive yaw turns the forward axis toward the right.
  return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

Turn pitch_turn(double degrees) {
  double a = radians(degrees), c = std::cos(a), s = std::sin(a);
  return {{1, 0, 0}, {0, c, -s}, {0, s, c}};
}

Turn roll_turn(double degrees) {
  double a = radians(degrees), c = std::cos(a), s = std::sin(a);
  return {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
}

Model& Model::ellipsoid(Vec3 centre, Vec3 radii, const Material& m, const Turn& axes) {
  parts_.push_back({Shape::ellipsoid, centre, {}, radii, 0, axes, m});
  return *this;
}

Model& Model::capsule(Vec3 a, Vec3 b, double radius, const Material& m) {
  parts_.push_back({Shape::capsule, a, b, {}, radius, {}, m});
  return *this;
}

Model& Model::drum(Vec3 a, Vec3 b, double radius, const Material& m) {
  parts_.push_back({Shape::drum, a, b, {}, radius, {}, m});
  return *this;
}

Model& Model::box(Vec3 centre, Vec3 half, const Material& m, const Turn& axes) {
  parts_.push_back({Shape::box, centre, {}, half, 0, axes, m});
  return *this;
}

Model& Model::transform(const Turn& turn, Vec3 offset) {
  for (Part& p : parts_) {
    p.a = turn.apply(p.a) + offset;
    p.b = turn.apply(p.b) + offset;
    p.axes = p.axes.then(turn);
  }
  return *this;
}

Model& Model::scaled(double k) {
  for (Part& p : parts_) {
    p.a = p.a * k;
    p.b = p.b * k;
    p.size = p.size * k;
    p.radius *= k;
  }
  return *this;
}

double Model::lowest() const {
  double low = 1e30;
  for (const Part& p : parts_) {
    switch (p.shape) {
      case Shape::ellipsoid: {
        // A turned ellipsoid reaches down by the root of the summed squares of each radius times
        // its axis's y part.
        Vec3 r{p.size.x * p.axes.x.y, p.size.y * p.axes.y.y, p.size.z * p.axes.z.y};
        low = std::min(low, p.a.y - std::sqrt(dot(r, r)));
        break;
      }
      case Shape::box:
        low = std::min(low, p.a.y - std::abs(p.size.x * p.axes.x.y) - std::abs(p.size.y * p.axes.y.y) -
                                std::abs(p.size.z * p.axes.z.y));
        break;
      case Shape::capsule:
        low = std::min({low, p.a.y - p.radius, p.b.y - p.radius});
        break;
      case Shape::drum: {
        // An upright drum has up = 1 and reaches no lower than its lower end; a lying one has up =
        // 0 and reaches a full radius lower.
        double up = normalise(p.b - p.a).y;
        low = std::min({low, std::min(p.a.y, p.b.y) - p.radius * std::sqrt(std::max(0.0, 1 - up * up))});
        break;
      }
    }
  }
  return low;
}

Model& Model::add(const Model& other) {
  parts_.insert(parts_.end(), other.parts_.begin(), other.parts_.end());
  return *this;
}

Bounds measure(const Model& model, const View& view) {
  Camera cam(view);
  // Starts inside out so that the first part replaces it; a model without parts returns it
  // unchanged.
  Bounds b{1e9, 1e9, -1e9, -1e9};
  for (const Part& p : model.parts()) b = merge(b, part_bounds(p, cam));
  return b;
}

Bounds merge(const Bounds& a, const Bounds& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void render(const Model& model, const View& view, Canvas& canvas, double origin_x, double origin_y) {
  Camera cam(view);
  const std::vector<Part>& parts = model.parts();
  std::vector<Bounds> boxes;
  for (const Part& p : parts) boxes.push_back(part_bounds(p, cam));
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      double px = x + 0.5 - origin_x, py = y + 0.5 - origin_y;
      Vec3 o, d;
      cam.ray(px / cam.scale, -py / cam.scale, o, d);
      double best = 1e30;
      int best_part = -1;
      Vec3 normal;
      for (size_t i = 0; i < parts.size(); ++i) {
        const Bounds& b = boxes[i];
        if (px < b.left || px > b.right || py < b.top || py > b.bottom) continue;
        std::optional<Hit> h = hit_part(parts[i], o, d);
        if (h && h->t < best) best = h->t, best_part = static_cast<int>(i), normal = h->normal;
      }
      if (best_part < 0) continue;
      Material m = parts[static_cast<size_t>(best_part)].material;
      // The pattern changes a copy, so its effect ends with this pixel. It gets the point after
      // all transforms and scaling of the model, not in the part's own axes.
      if (m.pattern) m.pattern(o + d * best, m);
      canvas.set(x, y, m.ramp, shade_level(m, normal, d, cam), best * cam.scale, best_part + 1);
    }
  }
}

ArtTile standing_sprite(const Model& model, const View& view, int width, int height) {
  Canvas c(width, height);
  render(model, view, c, width / 2.0, height);
  // render stores depth multiplied by scale, so this limit stands for 1.5 model units at any
  // scale.
  c.creases(1.5 * view.scale, 0.72);
  c.outline(0.1);
  return c.finish();
}

void standing_size(const std::vector<Model>& models, const std::vector<View>& views, int& width, int& height) {
  double half = 1, top = 1;
  for (const Model& m : models) {
    for (const View& v : views) {
      Bounds b = measure(m, v);
      half = std::max({half, -b.left, b.right});
      top = std::max(top, -b.top);
    }
  }
  // Takes off the pixel of slack that part_bounds adds: at scale 1 and level view, a ball of
  // radius 10 resting on the origin measures 11 to each side and 21 up, giving 20 by 20. Whatever
  // reaches below the origin gets no room.
  width = 2 * static_cast<int>(std::ceil(half - 1));
  height = static_cast<int>(std::ceil(top - 1));
}

ArtTile centred_sprite(const Model& model, const View& view, int width, int height) {
  Canvas c(width, height);
  render(model, view, c, width / 2.0, height / 2.0);
  c.creases(1.5 * view.scale, 0.72);
  c.outline(0.1);
  return c.finish();
}

}  // namespace sampledata::art
