#pragma once
// The player records of the game: where each player is and looks, how it
// moves, its weapons, inventory, timed animations and level statistics.
// Saved games store the whole table byte for byte, so the layout is fixed.
// The table sits here, beside the actors, because the script interpreter and
// every mover read and write it on every tick; the player module above owns
// what happens to it. Main thread only.
#include <cstddef>
#include <cstdint>

#include "pictures.h"

namespace tolmar {

inline constexpr int32_t MAX_PLAYERS = 16;
inline constexpr int32_t PLAYER_WEAPON_COUNT = 12;
inline constexpr int32_t MAX_WEAPON_PICKUPS = 16;
inline constexpr int32_t MAX_SPLATS = 64;

// A player's own sprite: its extra is the health, its vel_y the player
// number, its remap 1 a frozen player. The eye is this far above the feet.
inline constexpr int32_t PLAYER_EYE_HEIGHT = 9728;

// Weapon numbers.
inline constexpr int16_t WEAPON_KICK = 0;
inline constexpr int16_t WEAPON_PISTOL = 1;
inline constexpr int16_t WEAPON_SHOTGUN = 2;
inline constexpr int16_t WEAPON_CHAINGUN = 3;
inline constexpr int16_t WEAPON_RPG = 4;
inline constexpr int16_t WEAPON_PIPEBOMB = 5;
inline constexpr int16_t WEAPON_SHRINKER = 6;
inline constexpr int16_t WEAPON_DEVASTATOR = 7;
inline constexpr int16_t WEAPON_TRIPBOMB = 8;
inline constexpr int16_t WEAPON_FREEZER = 9;
inline constexpr int16_t WEAPON_REMOTE = 10;  // counts pipebombs through ammo[5]
inline constexpr int16_t WEAPON_GROWER = 11;  // shares slot 6 with the shrinker

// Inventory items as `selected_item` numbers them.
inline constexpr uint8_t ITEM_MEDKIT = 1;
inline constexpr uint8_t ITEM_STEROIDS = 2;
inline constexpr uint8_t ITEM_HOLOGRAM = 3;
inline constexpr uint8_t ITEM_JETPACK = 4;
inline constexpr uint8_t ITEM_NIGHT_VISION = 5;
inline constexpr uint8_t ITEM_SCUBA = 6;
inline constexpr uint8_t ITEM_BOOTS = 7;
// A full charge of steroids, as a pick-up gives it: it waits until the item
// is used, then runs down from one below.
inline constexpr int16_t STEROIDS_FULL = 400;

// Key-card bits of `key_cards`, by the card's palette 0, 21, 23.
inline constexpr uint16_t KEY_CARD_BLUE = 1;
inline constexpr uint16_t KEY_CARD_RED = 2;
inline constexpr uint16_t KEY_CARD_YELLOW = 4;

// Bits of `flow_flags` that steer the main routine's loops.
inline constexpr uint8_t FLOW_MENU = 1;
inline constexpr uint8_t FLOW_TO_TITLE = 2;
inline constexpr uint8_t FLOW_IN_GAME = 4;
inline constexpr uint8_t FLOW_LEVEL_DONE = 8;
inline constexpr uint8_t FLOW_MESSAGE_ENTRY = 16;
inline constexpr uint8_t FLOW_RESTART = 32;
inline constexpr uint8_t FLOW_CHOOSE_RECIPIENT = 64;
inline constexpr uint8_t FLOW_QUIT = 128;

struct PlayerState {
  int32_t map_zoom;
  int32_t exit_point_x;
  int32_t exit_point_y;
  int32_t splat_x[MAX_SPLATS];
  int32_t splat_y[MAX_SPLATS];
  int32_t splat_count;
  int32_t splat_timer;
  int32_t x;
  int32_t y;
  int32_t z;      // the eye; grows downward; the sprite stands PLAYER_EYE_HEIGHT lower
  int32_t pitch;  // horizon offset, 100 is level
  int32_t prev_pitch;
  int32_t prev_slope_pitch;
  int32_t inventory_display_time;
  int32_t last_x;
  int32_t last_y;
  int32_t prev_x;  // position at the start of the tick
  int32_t prev_y;
  int32_t prev_z;
  int32_t bob_offset;
  int32_t prev_bob_offset;
  int32_t vel_x;  // 1/16384 world units a tick
  int32_t vel_y;
  int32_t vel_z;  // world units a tick, positive down
  int32_t toilet_timer;
  int32_t floor_z;
  int32_t ceiling_z;
  int32_t level_tics;
  int32_t visibility;
  int32_t bob_counter;
  int32_t weapon_sway;
  int32_t tint_amount;
  uint8_t reserved_632[4];
  int32_t idle_timer;
  int32_t aiming_setting;  // 1: the look input moves the pitch
  int16_t yaw;
  int16_t prev_yaw;
  int16_t yaw_speed;
  int16_t current_sector;
  int16_t look_offset;
  int16_t last_health;
  uint16_t alt_weapon_bits;
  int16_t ammo[PLAYER_WEAPON_COUNT];
  int16_t killer_sprite;
  int16_t player_kills;
  int16_t self_kills;
  int16_t weapon;
  int16_t prev_weapon;
  int16_t tip_count;
  int16_t slope_pitch;
  int16_t wanted_weapon;
  int16_t holo_charge;
  int16_t camera_sprite;  // -1: the player's own view
  int16_t force_field_cooldown;
  int16_t throw_hold;
  int16_t jump_count;
  int16_t air_left;
  int16_t stomp_timer;
  int16_t key_use_count;
  int16_t quote_timer;
  int16_t quote_number;
  int16_t key_use_wall;
  int16_t key_use_sprite;
  int16_t weapon_frame;
  uint16_t key_cards;
  uint8_t reserved_726[2];
  int16_t medkit_charge;
  int16_t attached_actor;
  int16_t crane_sprite;
  int16_t sprite;  // the player's own sprite
  int16_t sky_sector;
  int16_t behind_view;
  int16_t weapon_cycle;
  int16_t exit_count;
  int16_t turnaround_count;
  int16_t input_lock;
  int16_t splash_sprite;
  int16_t drowning_damage;
  int16_t quick_kick_count;
  int16_t night_vision_charge;
  int16_t stomped_actor;
  int16_t exit_sound_timer;
  int16_t exit_sound;
  int16_t weapon_pickups[MAX_WEAPON_PICKUPS];
  int16_t weapon_pickup_count;
  int16_t special_key_latch;
  int16_t view_roll;
  int16_t death_angle;  // 0 while alive
  int16_t empty_weapon_timer;
  int16_t scuba_charge;
  int16_t jetpack_charge;
  int16_t steroids_charge;
  int16_t armor;
  int16_t holo_sprite;
  int16_t bob_angle;
  int16_t weapon_raise;
  int16_t last_attacker;
  int16_t transport_hold;
  int16_t last_full_weapon;
  int16_t footprint_shade;
  int16_t boots_charge;
  int32_t scream_voice;
  uint8_t flow_flags;
  uint8_t on_warp_sector;
  uint8_t footprint_count;
  uint8_t pipebomb_out;
  uint8_t jump_held;
  uint8_t fire_hold;
  uint8_t feet_on_floor;
  uint8_t reserved_839[32];
  uint8_t selected_item;
  uint8_t secret_exit;
  uint8_t jetpack_on;
  uint8_t on_floor_sprite;
  uint8_t reserved_875;
  uint8_t scuba_on;
  uint8_t footprint_palette;
  uint8_t night_vision_on;
  uint8_t weapon_holstered;
  uint8_t fall_count;
  uint8_t has_weapon[PLAYER_WEAPON_COUNT];
  uint8_t padding_893[3];
  // Which palette the screen uses. Meaningless to another run, so whoever
  // restores a record chooses it again. Eight bytes wide on every machine,
  // so that the fields after it keep their places where pointers are
  // narrower.
  union {
    const uint8_t* screen_palette;
    uint8_t screen_palette_width[8];
  };
  uint8_t use_key_latch;
  uint8_t knuckle_count;
  uint8_t walk_sound_toggle;
  uint8_t color_palette;
  uint8_t hard_landing;
  uint8_t secrets_total;
  uint8_t secrets_found;
  uint8_t tint_color[3];
  uint8_t enemies_total;
  uint8_t enemies_killed;
  uint8_t recenter_count;
  uint8_t padding_917[3];
};

#define TOLMAR_AT(field, offset) static_assert(offsetof(PlayerState, field) == (offset), #field)
static_assert(sizeof(PlayerState) == 920);
TOLMAR_AT(map_zoom, 0); TOLMAR_AT(exit_point_x, 4); TOLMAR_AT(exit_point_y, 8); TOLMAR_AT(splat_x, 12);
TOLMAR_AT(splat_y, 268); TOLMAR_AT(splat_count, 524); TOLMAR_AT(splat_timer, 528); TOLMAR_AT(x, 532);
TOLMAR_AT(y, 536); TOLMAR_AT(z, 540); TOLMAR_AT(pitch, 544); TOLMAR_AT(prev_pitch, 548);
TOLMAR_AT(prev_slope_pitch, 552); TOLMAR_AT(inventory_display_time, 556); TOLMAR_AT(last_x, 560);
TOLMAR_AT(last_y, 564); TOLMAR_AT(prev_x, 568); TOLMAR_AT(prev_y, 572); TOLMAR_AT(prev_z, 576);
TOLMAR_AT(bob_offset, 580); TOLMAR_AT(prev_bob_offset, 584); TOLMAR_AT(vel_x, 588); TOLMAR_AT(vel_y, 592);
TOLMAR_AT(vel_z, 596); TOLMAR_AT(toilet_timer, 600); TOLMAR_AT(floor_z, 604); TOLMAR_AT(ceiling_z, 608);
TOLMAR_AT(level_tics, 612); TOLMAR_AT(visibility, 616); TOLMAR_AT(bob_counter, 620);
TOLMAR_AT(weapon_sway, 624); TOLMAR_AT(tint_amount, 628); TOLMAR_AT(reserved_632, 632);
TOLMAR_AT(idle_timer, 636); TOLMAR_AT(aiming_setting, 640); TOLMAR_AT(yaw, 644); TOLMAR_AT(prev_yaw, 646);
TOLMAR_AT(yaw_speed, 648); TOLMAR_AT(current_sector, 650); TOLMAR_AT(look_offset, 652);
TOLMAR_AT(last_health, 654); TOLMAR_AT(alt_weapon_bits, 656); TOLMAR_AT(ammo, 658);
TOLMAR_AT(killer_sprite, 682); TOLMAR_AT(player_kills, 684); TOLMAR_AT(self_kills, 686);
TOLMAR_AT(weapon, 688); TOLMAR_AT(prev_weapon, 690); TOLMAR_AT(tip_count, 692); TOLMAR_AT(slope_pitch, 694);
TOLMAR_AT(wanted_weapon, 696); TOLMAR_AT(holo_charge, 698); TOLMAR_AT(camera_sprite, 700);
TOLMAR_AT(force_field_cooldown, 702); TOLMAR_AT(throw_hold, 704); TOLMAR_AT(jump_count, 706);
TOLMAR_AT(air_left, 708); TOLMAR_AT(stomp_timer, 710); TOLMAR_AT(key_use_count, 712);
TOLMAR_AT(quote_timer, 714); TOLMAR_AT(quote_number, 716); TOLMAR_AT(key_use_wall, 718);
TOLMAR_AT(key_use_sprite, 720); TOLMAR_AT(weapon_frame, 722); TOLMAR_AT(key_cards, 724);
TOLMAR_AT(reserved_726, 726); TOLMAR_AT(medkit_charge, 728); TOLMAR_AT(attached_actor, 730);
TOLMAR_AT(crane_sprite, 732); TOLMAR_AT(sprite, 734); TOLMAR_AT(sky_sector, 736); TOLMAR_AT(behind_view, 738);
TOLMAR_AT(weapon_cycle, 740); TOLMAR_AT(exit_count, 742); TOLMAR_AT(turnaround_count, 744);
TOLMAR_AT(input_lock, 746); TOLMAR_AT(splash_sprite, 748); TOLMAR_AT(drowning_damage, 750);
TOLMAR_AT(quick_kick_count, 752); TOLMAR_AT(night_vision_charge, 754); TOLMAR_AT(stomped_actor, 756);
TOLMAR_AT(exit_sound_timer, 758); TOLMAR_AT(exit_sound, 760); TOLMAR_AT(weapon_pickups, 762);
TOLMAR_AT(weapon_pickup_count, 794); TOLMAR_AT(special_key_latch, 796); TOLMAR_AT(view_roll, 798);
TOLMAR_AT(death_angle, 800); TOLMAR_AT(empty_weapon_timer, 802); TOLMAR_AT(scuba_charge, 804);
TOLMAR_AT(jetpack_charge, 806); TOLMAR_AT(steroids_charge, 808); TOLMAR_AT(armor, 810);
TOLMAR_AT(holo_sprite, 812); TOLMAR_AT(bob_angle, 814); TOLMAR_AT(weapon_raise, 816);
TOLMAR_AT(last_attacker, 818); TOLMAR_AT(transport_hold, 820); TOLMAR_AT(last_full_weapon, 822);
TOLMAR_AT(footprint_shade, 824); TOLMAR_AT(boots_charge, 826); TOLMAR_AT(scream_voice, 828);
TOLMAR_AT(flow_flags, 832); TOLMAR_AT(on_warp_sector, 833); TOLMAR_AT(footprint_count, 834);
TOLMAR_AT(pipebomb_out, 835); TOLMAR_AT(jump_held, 836); TOLMAR_AT(fire_hold, 837);
TOLMAR_AT(feet_on_floor, 838); TOLMAR_AT(reserved_839, 839); TOLMAR_AT(selected_item, 871);
TOLMAR_AT(secret_exit, 872); TOLMAR_AT(jetpack_on, 873); TOLMAR_AT(on_floor_sprite, 874);
TOLMAR_AT(reserved_875, 875); TOLMAR_AT(scuba_on, 876); TOLMAR_AT(footprint_palette, 877);
TOLMAR_AT(night_vision_on, 878); TOLMAR_AT(weapon_holstered, 879); TOLMAR_AT(fall_count, 880);
TOLMAR_AT(has_weapon, 881); TOLMAR_AT(padding_893, 893); TOLMAR_AT(screen_palette, 896);
TOLMAR_AT(use_key_latch, 904); TOLMAR_AT(knuckle_count, 905); TOLMAR_AT(walk_sound_toggle, 906);
TOLMAR_AT(color_palette, 907); TOLMAR_AT(hard_landing, 908); TOLMAR_AT(secrets_total, 909);
TOLMAR_AT(secrets_found, 910); TOLMAR_AT(tint_color, 911); TOLMAR_AT(enemies_total, 914);
TOLMAR_AT(enemies_killed, 915); TOLMAR_AT(recenter_count, 916); TOLMAR_AT(padding_917, 917);
#undef TOLMAR_AT

// The bytes of a record that mean nothing outside this run (the screen
// palette); a saved game stores them but nobody compares or hashes them.
inline constexpr size_t PLAYER_RUN_LOCAL_OFFSET = offsetof(PlayerState, screen_palette);
inline constexpr size_t PLAYER_RUN_LOCAL_BYTES = 8;

extern PlayerState players[MAX_PLAYERS];

// The record as saved games store it: every field little-endian at its
// offset above, the screen palette as eight zero bytes.
inline constexpr int32_t PLAYER_RECORD_BYTES = 920;
void write_player_record(const PlayerState& player, uint8_t* out);
// Reads a stored record back; the screen palette is left null for the
// caller to choose again.
void read_player_record(const uint8_t* in, PlayerState& player);

// Whether a player number names a row of `players`.
inline bool valid_player(int32_t player) { return player >= 0 && player < MAX_PLAYERS; }

// Dead from the first dying tick until a respawn: the record marks it with
// `death_angle`, which every reader of a "death state" asks through here.
inline bool player_is_dead(const PlayerState& p) { return p.death_angle != 0; }

}  // namespace tolmar
