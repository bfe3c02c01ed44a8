#pragma once
// The player records of the game: where each player is and looks, how it
// moves, its weapons, inventory, timed animations and level statistics.
// Saved games store the whole table byte for byte, so the layout is fixed.
// Main thread only.
#include <cstddef>
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_PLAYERS = 16;
inline constexpr int32_t PLAYER_WEAPON_COUNT = 12;

struct PlayerState {
  int32_t map_zoom;
  int32_t exit_point_x;
  int32_t exit_point_y;
  int32_t splat_x[64];
  int32_t splat_y[64];
  int32_t splat_count;
  int32_t splat_timer;
  int32_t x;
  int32_t y;
  int32_t z;  // the eye; grows downward
  int32_t pitch;  // horizon offset, 100 is level
  int32_t prev_pitch;
  int32_t prev_slope_pitch;
  int32_t inventory_display_time;
  int32_t last_x;
  int32_t last_y;
  int32_t prev_x;
  int32_t prev_y;
  int32_t prev_z;
  int32_t bob_offset;
  int32_t prev_bob_offset;
  int32_t vel_x;
  int32_t vel_y;
  int32_t vel_z;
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
  int16_t camera_sprite;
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
  int16_t sprite;  // the player's own sprite; its extra is the health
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
  int16_t weapon_pickups[16];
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
  // Which palette the screen uses; meaningless to another run, so a restored
  // record chooses it again.
  const uint8_t* screen_palette;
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
static_assert(sizeof(PlayerState) == 920);
static_assert(offsetof(PlayerState, splat_x) == 12 && offsetof(PlayerState, splat_y) == 268);
static_assert(offsetof(PlayerState, splat_count) == 524 && offsetof(PlayerState, x) == 532);
static_assert(offsetof(PlayerState, pitch) == 544 && offsetof(PlayerState, inventory_display_time) == 556);
static_assert(offsetof(PlayerState, prev_x) == 568 && offsetof(PlayerState, bob_offset) == 580);
static_assert(offsetof(PlayerState, vel_x) == 588 && offsetof(PlayerState, toilet_timer) == 600);
static_assert(offsetof(PlayerState, level_tics) == 612 && offsetof(PlayerState, tint_amount) == 628);
static_assert(offsetof(PlayerState, idle_timer) == 636 && offsetof(PlayerState, aiming_setting) == 640);
static_assert(offsetof(PlayerState, yaw) == 644 && offsetof(PlayerState, alt_weapon_bits) == 656);
static_assert(offsetof(PlayerState, ammo) == 658 && offsetof(PlayerState, killer_sprite) == 682);
static_assert(offsetof(PlayerState, player_kills) == 684 && offsetof(PlayerState, weapon) == 688);
static_assert(offsetof(PlayerState, camera_sprite) == 700 && offsetof(PlayerState, jump_count) == 706);
static_assert(offsetof(PlayerState, quote_timer) == 714 && offsetof(PlayerState, weapon_frame) == 722);
static_assert(offsetof(PlayerState, key_cards) == 724 && offsetof(PlayerState, medkit_charge) == 728);
static_assert(offsetof(PlayerState, sprite) == 734 && offsetof(PlayerState, behind_view) == 738);
static_assert(offsetof(PlayerState, input_lock) == 746 && offsetof(PlayerState, exit_sound) == 760);
static_assert(offsetof(PlayerState, weapon_pickups) == 762 && offsetof(PlayerState, weapon_pickup_count) == 794);
static_assert(offsetof(PlayerState, death_angle) == 800 && offsetof(PlayerState, armor) == 810);
static_assert(offsetof(PlayerState, boots_charge) == 826 && offsetof(PlayerState, scream_voice) == 828);
static_assert(offsetof(PlayerState, flow_flags) == 832 && offsetof(PlayerState, feet_on_floor) == 838);
static_assert(offsetof(PlayerState, selected_item) == 871 && offsetof(PlayerState, scuba_on) == 876);
static_assert(offsetof(PlayerState, fall_count) == 880 && offsetof(PlayerState, has_weapon) == 881);
static_assert(offsetof(PlayerState, screen_palette) == 896 && offsetof(PlayerState, use_key_latch) == 904);
static_assert(offsetof(PlayerState, color_palette) == 907 && offsetof(PlayerState, tint_color) == 911);
static_assert(offsetof(PlayerState, enemies_total) == 914 && offsetof(PlayerState, recenter_count) == 916);

extern PlayerState players[MAX_PLAYERS];

// [Controls] "MouseAiming": 1, mouse aiming is on while its key is held;
// 0, the key toggles it.
extern int32_t mouse_aiming_held_mode;
// The current mouse-aiming state ([Controls] "AimingFlag").
extern int32_t mouse_aiming_on;

}  // namespace tolmar
