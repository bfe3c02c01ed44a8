#include "actor_services.h"

#include "actors/input_record.h"
#include "engine/world.h"

namespace tolmar {

namespace {

constexpr int16_t EFFECTOR_STATUS = 3;

void hide_effector(int16_t sprite) {
  if (sprite < 0 || sprite >= MAX_SPRITES) return;
  SpriteRecord& s = sprites[sprite];
  s.cstat |= SPRITE_INVISIBLE;
  s.xrepeat = 0;
  s.yrepeat = 0;
  move_sprite_to_status(sprite, EFFECTOR_STATUS);
}

// What each slot does while nothing fills it.
const ActorServices STAND_INS = {
    [](int16_t, int16_t) -> int16_t { return -1; },
    [](int16_t, int16_t) {},
    [](int16_t, int32_t, int32_t, int32_t, int32_t, int32_t) {},
    [](int16_t) -> int16_t { return -1; },
    [](int16_t, int16_t) { return false; },
    [](int16_t, int16_t, int32_t, int16_t) {},
    [](int16_t, int32_t) {},
    [](int16_t, int32_t) {},
    [](int16_t, int32_t) {},
    [](int16_t, int32_t) {},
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
    [](int16_t player) -> uint32_t { return valid_player(player) ? current_inputs[player].buttons : 0; },
    [](int16_t, int16_t) {},
    []() -> int32_t { return -1; },
    [](int32_t) {},
    hide_effector,
    [](uint16_t, int16_t) {},
    [](int16_t, int16_t, int32_t, int32_t, int32_t, int16_t) {},
    [](int16_t) { return false; },
};

// Every slot is copied one by one below; a new slot must be added there too.
static_assert(sizeof(ActorServices) == 28 * sizeof(void (*)()));

ActorServices INSTALLED = STAND_INS;

template <typename F>
void take(F& slot, F given, F stand_in) {
  slot = given ? given : stand_in;
}

}  // namespace

void set_actor_services(const ActorServices& s) {
  ActorServices& d = INSTALLED;
  const ActorServices& e = STAND_INS;
  take(d.spawn_by_picture, s.spawn_by_picture, e.spawn_by_picture);
  take(d.shoot_projectile, s.shoot_projectile, e.shoot_projectile);
  take(d.radius_damage, s.radius_damage, e.radius_damage);
  take(d.apply_pending_hit, s.apply_pending_hit, e.apply_pending_hit);
  take(d.is_squished, s.is_squished, e.is_squished);
  take(d.spawn_debris_pieces, s.spawn_debris_pieces, e.spawn_debris_pieces);
  take(d.spawn_money_pieces, s.spawn_money_pieces, e.spawn_money_pieces);
  take(d.spawn_mail_pieces, s.spawn_mail_pieces, e.spawn_mail_pieces);
  take(d.spawn_paper_pieces, s.spawn_paper_pieces, e.spawn_paper_pieces);
  take(d.spawn_glass_at_sprite, s.spawn_glass_at_sprite, e.spawn_glass_at_sprite);
  take(d.add_weapon_to_player, s.add_weapon_to_player, e.add_weapon_to_player);
  take(d.drop_current_weapon, s.drop_current_weapon, e.drop_current_weapon);
  take(d.trigger_sector_by_tag, s.trigger_sector_by_tag, e.trigger_sector_by_tag);
  take(d.trigger_respawns, s.trigger_respawns, e.trigger_respawns);
  take(d.hitscan_distance_ahead, s.hitscan_distance_ahead, e.hitscan_distance_ahead);
  take(d.choose_player_palette, s.choose_player_palette, e.choose_player_palette);
  take(d.choose_spawn_spot, s.choose_spawn_spot, e.choose_spawn_spot);
  take(d.reset_player_inventory, s.reset_player_inventory, e.reset_player_inventory);
  take(d.reset_player_weapons, s.reset_player_weapons, e.reset_player_weapons);
  take(d.reset_third_person_view, s.reset_third_person_view, e.reset_third_person_view);
  take(d.player_buttons, s.player_buttons, e.player_buttons);
  take(d.show_player_quote, s.show_player_quote, e.show_player_quote);
  take(d.last_save_slot, s.last_save_slot, e.last_save_slot);
  take(d.open_menu_page, s.open_menu_page, e.open_menu_page);
  take(d.set_up_sector_effector, s.set_up_sector_effector, e.set_up_sector_effector);
  take(d.hit_sprite, s.hit_sprite, e.hit_sprite);
  take(d.hit_wall, s.hit_wall, e.hit_wall);
  take(d.hit_ceiling, s.hit_ceiling, e.hit_ceiling);
}

const ActorServices& actor_services() { return INSTALLED; }

}  // namespace tolmar
