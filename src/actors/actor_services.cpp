#include "actor_services.h"

#include "actors/input_record.h"
#include "engine/world.h"
#include "runtime/service_slots.h"

namespace tolmar {

namespace {

// What each slot does while nothing fills it.
const ActorServices STAND_INS = {
    [](int16_t, int16_t) {},
    [](int16_t) {},
    [](int16_t, int16_t) {},
    [](int16_t) {},
    [](int16_t, int16_t* hit_sprite) -> int32_t {
      // The caller may pass null when it wants only the distance.
      if (hit_sprite) *hit_sprite = -1;
      return 0x7FFFFFFF;
    },
    [](int16_t) {},
    [](int16_t) {},
    [](int16_t) {},
    [](int16_t) {},
    []() {},
    [](int16_t player) -> uint32_t { return valid_player(player) ? current_inputs[player].buttons : 0; },
    []() -> int32_t { return -1; },
    [](int32_t) {},
    [](uint16_t, int16_t) {},
    [](int16_t, int16_t, int32_t, int32_t, int32_t, int16_t) {},
    [](int16_t) { return false; },
};

// Every slot is in the list below; a new slot must be added there too.
static_assert(sizeof(ActorServices) == 16 * sizeof(void (*)()));

ActorServices INSTALLED = STAND_INS;

// Each slot with its name; installing and the start-up check walk it alike.
constexpr auto EACH_SLOT = [](auto visit) {
  using S = ActorServices;
  visit(&S::shoot_projectile, "shoot_projectile");
  visit(&S::drop_current_weapon, "drop_current_weapon");
  visit(&S::trigger_sector_by_tag, "trigger_sector_by_tag");
  visit(&S::trigger_respawns, "trigger_respawns");
  visit(&S::hitscan_distance_ahead, "hitscan_distance_ahead");
  visit(&S::choose_player_palette, "choose_player_palette");
  visit(&S::choose_spawn_spot, "choose_spawn_spot");
  visit(&S::reset_player_inventory, "reset_player_inventory");
  visit(&S::reset_player_weapons, "reset_player_weapons");
  visit(&S::reset_third_person_view, "reset_third_person_view");
  visit(&S::player_buttons, "player_buttons");
  visit(&S::last_save_slot, "last_save_slot");
  visit(&S::open_menu_page, "open_menu_page");
  visit(&S::hit_sprite, "hit_sprite");
  visit(&S::hit_wall, "hit_wall");
  visit(&S::hit_ceiling, "hit_ceiling");
};

}  // namespace

// A record with only some entries set empties the others instead of keeping them. To change a few
// slots, copy actor_services(), edit the copy and install that.
void set_actor_services(const ActorServices& s) { install_slots(INSTALLED, s, STAND_INS, EACH_SLOT); }

std::vector<std::string> unfilled_actor_services() {
  return unfilled_slots(INSTALLED, STAND_INS, "ActorServices", EACH_SLOT);
}

// The reference is to the live record, so a later install shows through it.
const ActorServices& actor_services() { return INSTALLED; }

}  // namespace tolmar
