/*
 * Works on a copy of the installed services, changes the entries this folder answers and installs
 * the whole record again, which is how the other entries survive.
 */
#include "actor_routines.h"

#include "actor_services.h"
#include "damage.h"
#include "effectors.h"
#include "debris.h"
#include "player_screen.h"
#include "spawn.h"
#include "weapon_routines.h"

namespace tolmar {

void install_actor_routines() {
  ActorServices s = actor_services();
  s.spawn_by_picture = spawn_by_picture;
  s.set_up_sector_effector = setup_sector_effector;
  s.radius_damage = radius_damage;
  s.apply_pending_hit = apply_pending_hit;
  s.is_squished = is_squished;
  s.spawn_debris_pieces = spawn_debris_pieces;
  s.spawn_money_pieces = spawn_money_pieces;
  s.spawn_mail_pieces = spawn_mail_pieces;
  s.spawn_paper_pieces = spawn_paper_pieces;
  s.spawn_glass_at_sprite = spawn_glass_at_sprite;
  s.add_weapon_to_player = add_weapon_to_player;
  // The slot passes the quote first and the routine takes the player first. Both are int16_t, so a
  // direct assignment would compile and swap them.
  s.show_player_quote = [](int16_t quote, int16_t player) { show_player_quote(player, quote); };
  set_actor_services(s);
}

}  // namespace tolmar
