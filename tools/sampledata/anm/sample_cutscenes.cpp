#include "sample_cutscenes.h"

#include <algorithm>

namespace sampledata {

namespace {

// Frame counts: enough for the logo's second sound (frame 19) and the
// openings' early sounds; the long endings are cut short.
const std::vector<SampleCutscene> SCENES = {
    {"cineov2.anm", 1, 10},  {"cineov3.anm", 2, 10}, {"ZUZAZAR.ANM", 3, 8},  {"BRAXTEAM.ANM", 4, 8},
    {"logo.anm", 5, 24},     {"vol41a.anm", 6, 14},  {"vol42a.anm", 7, 12},  {"vol4e1.anm", 8, 8},
    {"vol43a.anm", 9, 12},   {"vol4e2.anm", 10, 12}, {"vol4e3.anm", 11, 8},
};

// Colours 3-3-2 with multiples of 4 only, so that the 6-bit display shows
// them exactly; each scene turns the components around.
void make_palette(AnmMovie& movie, int32_t turn) {
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t c[3] = {static_cast<uint8_t>((i & 7) * 36), static_cast<uint8_t>(((i >> 3) & 7) * 36),
                          static_cast<uint8_t>((i >> 6) * 84)};
    for (int32_t k = 0; k < 3; ++k) movie.palette[3 * i + k] = c[(k + turn) % 3];
  }
}

void fill_rect(AnmPicture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, uint8_t colour) {
  for (int32_t y = std::max(0, y0); y < std::min(ANM_HEIGHT, y0 + h); ++y)
    for (int32_t x = std::max(0, x0); x < std::min(ANM_WIDTH, x0 + w); ++x) p[y * ANM_WIDTH + x] = colour;
}

void fill_disc(AnmPicture& p, int32_t cx, int32_t cy, int32_t r, uint8_t colour) {
  for (int32_t y = cy - r; y <= cy + r; ++y)
    for (int32_t x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < ANM_WIDTH && y < ANM_HEIGHT)
        p[y * ANM_WIDTH + x] = colour;
}

// Bands, then a sign of the scene (stripes from its type), a disc crossing
// the picture, a bar that grows and one tick per frame along the top.
AnmPicture draw_frame(const SampleCutscene& scene, int32_t f) {
  AnmPicture p(ANM_IMAGE_BYTES, 0);
  for (int32_t y = 0; y < ANM_HEIGHT; ++y)
    fill_rect(p, 0, y, ANM_WIDTH, 1, static_cast<uint8_t>(64 + ((y / 10 + scene.type) & 7) * 8));
  for (int32_t s = 0; s < 8; ++s)
    if ((scene.type + 1) >> (s % 4) & 1) fill_rect(p, 120 + s * 10, 60, 6, 50, static_cast<uint8_t>(255 - s));
  const int32_t span = std::max(1, scene.frames - 1);
  fill_disc(p, 30 + f * 260 / span, 140 - (f * 7 % 40), 14, static_cast<uint8_t>(200 + scene.type));
  fill_rect(p, 10, 180, 10 + f * 300 / span, 10, 7);
  for (int32_t t = 0; t <= f; ++t) fill_rect(p, 4 + t * 12, 4, 8, 6, 255);
  return p;
}

}  // namespace

const std::vector<SampleCutscene>& sample_cutscenes() { return SCENES; }

AnmMovie sample_cutscene_movie(const SampleCutscene& scene) {
  AnmMovie movie;
  make_palette(movie, scene.type);
  movie.frames_per_second = 10;
  for (int32_t f = 0; f < scene.frames; ++f) movie.frames.push_back(draw_frame(scene, f));
  return movie;
}

}  // namespace sampledata
