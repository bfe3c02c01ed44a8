#pragma once
// What every art maker shares: the palette's colour ramps, a finished tile,
// the book of all 6144 tiles that the art files are written from, and the
// deterministic noise that keeps the pictures the same on every run.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grp_writer.h"

namespace sampledata::art {

// The sample palette's sixteen ramps, sixteen steps each from dark to light.
enum class Ramp : uint8_t { grey, stone, brick, orange, yellow, olive, green, teal, sky, blue, violet, skin, wood, steel, moss, fire };
inline constexpr int RAMP_STEPS = 16;
inline constexpr uint8_t CLEAR = 255;  // transparent in masked pictures

// The palette index of a ramp step 0..15 (the fire ramp stops at 14: index
// 255 is the transparent colour).
uint8_t ramp_colour(Ramp ramp, int step);
// The step for a level 0..1 (0.62 is the ramp's main colour).
int ramp_step(Ramp ramp, double level);
inline uint8_t ramp_level(Ramp ramp, double level) { return ramp_colour(ramp, ramp_step(ramp, level)); }

// The ramp whose colours the player-colour and key-card remaps replace; the
// player's suit, the key cards and the remapped enemy family wear it.
inline constexpr Ramp REMAP_RAMP = Ramp::blue;

struct ArtTile {
  int width = 0;
  int height = 0;
  int32_t anim = 0;
  std::vector<uint8_t> pixels;  // column-major: (x, y) at x * height + y
  bool empty() const { return width == 0 || height == 0; }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(x * height + y)]; }
};

enum class AnimKind : int { none = 0, oscillating = 1, forward = 2, backward = 3 };
// The animation word: frame count, kind, centre offsets and clock shift.
int32_t anim_word(int frames, AnimKind kind, int offset_x, int offset_y, int speed);
// Only the centre offsets of a picture (no animation).
inline int32_t centre_offset(int offset_x, int offset_y) { return anim_word(0, AnimKind::none, offset_x, offset_y, 0); }

// Every tile of the sample art; each number is drawn once.
class ArtBook {
 public:
  ArtBook();
  // Throws when the number is outside 0..6143 or already drawn.
  void put(int tile, ArtTile art);
  bool has(int tile) const;
  const ArtTile& at(int tile) const;
  ArtTile& edit(int tile);
  // One art file of the tiles first..last (empty ones included).
  std::vector<uint8_t> file_bytes(int first, int last) const;

 private:
  std::vector<ArtTile> tiles_;
  std::vector<bool> drawn_;
};

// Deterministic noise.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed);
double random01(int x, int y, uint32_t seed);
// Value noise on a lattice of `cell` pixels that repeats every `period_x`
// and `period_y` lattice points, so textures tile without seams.
double smooth_noise(double x, double y, int cell, int period_x, int period_y, uint32_t seed);

// The themes: each draws its pictures into the book.
void draw_surfaces(ArtBook& book);
void draw_markers(ArtBook& book);
void draw_pickups(ArtBook& book);
void draw_status_bar(ArtBook& book);
void draw_fonts(ArtBook& book);
void draw_menus(ArtBook& book);
void draw_screens(ArtBook& book);
void draw_weapon_views(ArtBook& book);
void draw_walls(ArtBook& book);
void draw_props(ArtBook& book);
void draw_player(ArtBook& book);
void draw_enemies(ArtBook& book);
void draw_creatures(ArtBook& book);
void draw_harbour_creatures(ArtBook& book);
void draw_effects(ArtBook& book);
void draw_debris(ArtBook& book);

}  // namespace sampledata::art
