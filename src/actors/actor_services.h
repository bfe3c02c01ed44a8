#pragma once
// Calls from the script interpreter and the actor movement into the folders
// above this one: shooting, weapons, the sector operations, the player's
// palette and spawn spots, the input record, menus, the sound module and the
// hit reactions. The game fills the slots at start-up and the tests fill
// them with recording fakes. An empty slot does what is said beside it.
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {

struct ActorServices {
  // Fires the picture from the shooter. Empty: nothing.
  void (*shoot_projectile)(int16_t shooter, int16_t picture);
  void (*drop_current_weapon)(int16_t player);
  // Operates the sector by its tag for the actor. Empty: nothing.
  void (*trigger_sector_by_tag)(int16_t sector, int16_t actor);
  // Brings back the respawn triggers of the tag. Empty: nothing.
  void (*trigger_respawns)(int16_t tag);
  // The free distance along the sprite's angle and the sprite hit (or -1).
  // Empty: nothing in the way (0x7FFFFFFF, no sprite).
  int32_t (*hitscan_distance_ahead)(int16_t sprite, int16_t* hit_sprite);
  // Picks the player's screen palette again. Empty: nothing.
  void (*choose_player_palette)(int16_t player);
  // Moves the player to a start spot. Empty: the player stays where it is.
  void (*choose_spawn_spot)(int16_t player);
  void (*reset_player_inventory)(int16_t player);
  void (*reset_player_weapons)(int16_t player);
  // Brings the behind-the-player view back to its start. Empty: nothing.
  void (*reset_third_person_view)();
  // The buttons of the player's input for this tick. Empty: those of the
  // tick's input record (current_inputs).
  uint32_t (*player_buttons)(int16_t player);
  // The save slot last saved or loaded, -1 for none. Empty: -1.
  int32_t (*last_save_slot)();
  // Opens a menu page with the cursor on its first line and no page to go
  // back to. Empty: nothing.
  void (*open_menu_page)(int32_t page);
  // The hit reactions: a sprite (or a clip result 0xC000 + sprite) struck
  // by the hitter, a wall struck at a point by a weapon picture (-1 for a
  // body), a ceiling struck (true when it was a breakable light).
  // Empty: nothing reacts (false).
  void (*hit_sprite)(uint16_t hit, int16_t hitter);
  void (*hit_wall)(int16_t hitter, int16_t wall, int32_t x, int32_t y, int32_t z, int16_t weapon_picture);
  bool (*hit_ceiling)(int16_t sector);
};

// Installs the slots; an entry left null keeps doing what an empty slot
// does. Passing a record of nulls empties every slot.
void set_actor_services(const ActorServices& services);
// The slots as installed, with the empty ones filled by their stand-ins, so
// that every entry may be called.
const ActorServices& actor_services();
// The slots that hold their stand-ins, as "ActorServices.name".
std::vector<std::string> unfilled_actor_services();

}  // namespace tolmar
