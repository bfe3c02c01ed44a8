#pragma once
// A picture being drawn: each pixel holds a ramp and a level of light (or a
// fixed palette index), a depth for the ray-cast models and the number of the
// part that drew it. Finishing darkens the silhouette and the creases between
// parts and turns levels into ramp steps.
#include <limits>
#include <string_view>
#include <vector>

#include "art_core.h"

namespace sampledata::art {

struct Point {
  double x, y;
};

// How a filled shape is lit: flat, or as the front of a ball or a rod.
enum class Shading { flat, ball, rod_x, rod_y };

struct Ink {
  Ramp ramp = Ramp::grey;
  double level = 0.62;
};

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Draws when `depth` is not behind what the pixel holds (2D drawing uses
  // the default, so later shapes cover earlier ones).
  void set(int x, int y, Ramp ramp, double level, double depth = -std::numeric_limits<double>::infinity(),
           int part = 0);
  void set_index(int x, int y, uint8_t index);
  void clear(int x, int y);
  bool opaque(int x, int y) const;
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Ramp ramp_at(int x, int y) const;
  double level_at(int x, int y) const;
  // Scales the level of an opaque pixel (a ramp pixel) by k.
  void shade(int x, int y, double k);
  // Adds d to the level of an opaque ramp pixel.
  void lighten(int x, int y, double d);

  // Shapes in pixel coordinates; a pixel belongs to a shape when its centre does.
  void fill_rect(double x0, double y0, double x1, double y1, Ink ink);
  // A raised panel: light top and left edges, dark bottom and right ones.
  void panel(int x0, int y0, int x1, int y1, Ink ink, int bevel = 1, bool sunken = false);
  void fill_ellipse(double cx, double cy, double rx, double ry, Ink ink, Shading shading = Shading::flat);
  void ring(double cx, double cy, double r_in, double r_out, Ink ink);
  void fill_polygon(const std::vector<Point>& points, Ink ink, Shading shading = Shading::flat);
  // A line with round ends, `width` pixels across.
  void line(double x0, double y0, double x1, double y1, double width, Ink ink, Shading shading = Shading::flat);
  // Text in the 5 x 7 glyphs of the engine font, scaled; returns the end x.
  int text(int x, int y, std::string_view text, Ink ink, int scale = 1, bool shadow = false);
  static int text_width(std::string_view text, int scale = 1);
  // Text centred on x.
  void text_centred(int cx, int y, std::string_view text, Ink ink, int scale = 1, bool shadow = false);
  // Large lettering: each glyph cell a bevelled block of scale x scale pixels,
  // lit from the top, with a dark rim; returns the end x.
  int block_text(int x, int y, std::string_view text, Ramp ramp, int scale);
  void block_text_centred(int cx, int y, std::string_view text, Ramp ramp, int scale);
  // Small 3 x 5 text.
  int small_text(int x, int y, std::string_view text, Ink ink);

  // Copies another canvas's opaque pixels with their top-left at (x, y).
  void paste(const Canvas& other, int x, int y, bool mirror = false);
  // Adds up to +-amount of light by a fine grain, for worn surfaces.
  void grain(double amount, uint32_t seed);

  // Darkens the opaque pixels next to clear ones (the silhouette).
  void outline(double level = 0.12);
  // Darkens pixels where two parts meet at different depths.
  void creases(double depth_step, double k = 0.7);
  ArtTile finish(bool dither = true) const;

 private:
  struct Pixel {
    int8_t ramp = -1;  // -1 clear, -2 a fixed palette index
    uint8_t index = CLEAR;
    float level = 0;
    float depth = std::numeric_limits<float>::infinity();
    int16_t part = 0;
  };
  Pixel& px(int x, int y) { return pixels_[static_cast<size_t>(y * width_ + x)]; }
  const Pixel& px(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
  int width_, height_;
  std::vector<Pixel> pixels_;
};

// The light of a shading at a point of the shape, for level adjustment:
// (u, v) run -1..1 across the shape.
double shading_light(Shading shading, double u, double v);

// The 5 x 7 glyph rows of a character of the engine font ('#' set, '/' ends
// a row); none for characters without a glyph.
const char* glyph_5x7(char code);
// The glyph rows the menu fonts draw a character from: narrower capitals,
// the engine font's glyph for every other character.
const char* glyph_menu(char code);
// The 3 x 5 glyph rows of the small engine font (capitals only).
const char* glyph_3x5(char code);

}  // namespace sampledata::art
