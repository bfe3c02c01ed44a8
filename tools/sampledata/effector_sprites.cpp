/*
 * Each helper fills a sprite from placed_sprite, adds its tags or status, then hands it to the map
 * builder, so every field must be set before add_sprite.
 */
#include "effector_sprites.h"

namespace sampledata {

namespace {

constexpr int16_t EFFECTOR = 1;
constexpr int16_t LOCATOR = 6;

}  // namespace

void add_effector(MapBuilder& map, const Effector& e) {
  MapSprite s = placed_sprite(e.sector, e.x, e.y, e.z, EFFECTOR, HIDDEN_SPRITE, e.ang);
  // The kind travels in lotag, the same field that holds a locator's number.
  s.lotag = e.kind;
  s.hitag = e.hitag;
  s.shade = e.shade;
  s.remap = e.remap;
  s.extra = e.extra;
  s.xrepeat = s.yrepeat = 64;
  map.add_sprite(s);
}

void add_locator(MapBuilder& map, int sector, int32_t x, int32_t y, int16_t number, int16_t hitag) {
  MapSprite s = placed_sprite(sector, x, y, 0, LOCATOR, HIDDEN_SPRITE, 0);
  s.lotag = number;
  s.hitag = hitag;
  map.add_sprite(s);
}

void add_prop(MapBuilder& map, int sector, int32_t x, int32_t y, int32_t z, int16_t picture, int16_t status) {
  MapSprite s = placed_sprite(sector, x, y, z, picture, 0, 0);
  // Only this helper picks a status list; the others keep placed_sprite's.
  s.statnum = status;
  map.add_sprite(s);
}

void add_tagged_prop(MapBuilder& map, int sector, int32_t x, int32_t y, int16_t picture, int16_t lotag,
                     int16_t hitag) {
  // Height is fixed at 0, not taken from the sector: with a floor at -8192 the prop would sit 8192
  // units beneath it.
  MapSprite s = placed_sprite(sector, x, y, 0, picture, 0, 0);
  s.lotag = lotag;
  s.hitag = hitag;
  map.add_sprite(s);
}

}  // namespace sampledata
