#pragma once
// Models of the things a player carries: the weapons, their ammunition and
// the inventory items. The pick-up sprites, the status-bar icons and the
// weapons seen in other players' hands are all pictures of these models.
#include "art_model.h"

namespace sampledata::art {

enum class Item {
  pistol, shotgun, chaingun, launcher, pipebomb, shrinker, devastator, tripbomb, freezer, alt_shrinker,
  freezer_ammo, shells_small, belt_ammo, devastator_ammo, rockets, crate_ammo, crystal_ammo, bomb_box, cell_ammo,
  shells, small_health, health, medkit, armour, steroids, scuba, jetpack, night_vision, key_card, boots,
  super_health, holo_double, count
};

Model item_model(Item item);
Material matte(Ramp ramp, double level = 0.6);
Material metal(Ramp ramp, double level = 0.6);
Material glowing(Ramp ramp, double level = 0.8);

// An item as a pick-up sprite standing on the floor, seen from a little above.
ArtTile item_sprite(Item item);
// An item as a status-bar icon, fitted into width x height.
ArtTile item_icon(Item item, int width, int height);

}  // namespace sampledata::art
