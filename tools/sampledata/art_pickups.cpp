// Pick-ups: weapons, ammunition, health and inventory items lying on the
// floor. Ammunition comes in boxes marked with its weapon's colour, health in
// red and white, the carried items each in a colour of their own.
#include "art_items.h"

namespace sampledata::art {

namespace {

struct Pickup {
  int tile;
  Item item;
};

constexpr Pickup PICKUPS[] = {
    {21, Item::pistol},         {22, Item::chaingun},       {23, Item::launcher},     {24, Item::freezer},
    {25, Item::shrinker},       {26, Item::pipebomb},       {27, Item::tripbomb},     {28, Item::shotgun},
    {29, Item::devastator},     {32, Item::alt_shrinker},   {37, Item::freezer_ammo}, {40, Item::shells_small},
    {41, Item::belt_ammo},      {42, Item::devastator_ammo}, {44, Item::rockets},     {45, Item::crate_ammo},
    {46, Item::crystal_ammo},   {47, Item::bomb_box},       {48, Item::cell_ammo},    {49, Item::shells},
    {51, Item::small_health},   {52, Item::health},         {53, Item::medkit},       {54, Item::armour},
    {55, Item::steroids},       {56, Item::scuba},          {57, Item::jetpack},      {59, Item::night_vision},
    {60, Item::key_card},       {61, Item::boots},          {100, Item::super_health}, {1348, Item::holo_double},
};

}  // namespace

void draw_pickups(ArtBook& book) {
  for (const Pickup& p : PICKUPS) book.put(p.tile, item_sprite(p.item));
}

}  // namespace sampledata::art
