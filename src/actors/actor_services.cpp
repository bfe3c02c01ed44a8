#include "actor_services.h"

#include "actors/input_record.h"
#include "engine/world.h"

namespace tolmar {

namespace {

// What each slot does while nothing fills it.
const ActorServices STAND_INS = {
    [](int16_t, int16_t) {},
    [](int16_t) {},
    [](int16_t, int16_t) {},
    [](int16_t) {},
    [](int16_t, int16_t* hit_sprite) -> int32_t {
      if (hit_sprite) *hit_sprite = -1;
      return 0x7FFFFFFF;
    },
    [](int16_t) {},
    [](int16_t) {},
    [](int16_t) {},
    [](int16_t) {},
    []() {},
    []() -> int32_t { return -1; },
    [](int32_t) {},
    [](uint16_t, int16_t) {},
    [](int16_t, int16_t, int32_t, int32_t, int32_t, int16_t) {},
    [](int16_t) { return false; },
};

// Every slot is copied one by one below; a new slot must be added there too.
static_assert(sizeof(ActorServices) == 15 * sizeof(void (*)()));

ActorServices INSTALLED = STAND_INS;

template <typename F>
void take(F& slot, F given, F stand_in) {
  slot = given ? given : stand_in;
}

}  // namespace

void set_actor_services(const ActorServices& s) {
  ActorServices& d = INSTALLED;
  const ActorServices& e = STAND_INS;
  take(d.shoot_projectile, s.shoot_projectile, e.shoot_projectile);
  take(d.drop_current_weapon, s.drop_current_weapon, e.drop_current_weapon);
  take(d.trigger_sector_by_tag, s.trigger_sector_by_tag, e.trigger_sector_by_tag);
  take(d.trigger_respawns, s.trigger_respawns, e.trigger_respawns);
  take(d.hitscan_distance_ahead, s.hitscan_distance_ahead, e.hitscan_distance_ahead);
  take(d.choose_player_palette, s.choose_player_palette, e.choose_player_palette);
  take(d.choose_spawn_spot, s.choose_spawn_spot, e.choose_spawn_spot);
  take(d.reset_player_inventory, s.reset_player_inventory, e.reset_player_inventory);
  take(d.reset_player_weapons, s.reset_player_weapons, e.reset_player_weapons);
  take(d.reset_third_person_view, s.reset_third_person_view, e.reset_third_person_view);
  take(d.last_save_slot, s.last_save_slot, e.last_save_slot);
  take(d.open_menu_page, s.open_menu_page, e.open_menu_page);
  take(d.hit_sprite, s.hit_sprite, e.hit_sprite);
  take(d.hit_wall, s.hit_wall, e.hit_wall);
  take(d.hit_ceiling, s.hit_ceiling, e.hit_ceiling);
}

const ActorServices& actor_services() { return INSTALLED; }

}  // namespace tolmar
