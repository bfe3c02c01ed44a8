// Switches on walls and sprites, and the tag machinery a switch fires:
// activators, lock activators, shade cyclers, effectors, force fields,
// master switches, respawn triggers.
#include <utility>

#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/sound_voices.h"
#include "actors/game_settings.h"
#include "actors/game_sound_services.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "actors/shade_cyclers.h"
#include "actors/spawn.h"
#include "engine/tables.h"
#include "player/sector.h"
#include "player/sector_anims.h"
#include "player/sector_internal.h"

namespace tolmar {

namespace {

// Carries out the press of a tagged wall or sprite and hands its tag on to whatever shares it.
// press_switch copies the switch first, since turning the pictures changes the world while later
// steps need the picture from before the press. Card pads, moving sectors and unsolved
// combinations can end the press early; otherwise effectors, activators, force fields and master
// switches follow in that order. Activators can also be fired without a player, given as -1, and
// then show no quotes. Touching a force field is a separate path, held back by the player's
// force_field_cooldown.
constexpr int16_t ACCESS_PADS[] = {130, 170};
// A press on one of these is refused while a sector with an activator of the same tag is moving.
constexpr int16_t SWITCHES_WAITING_FOR_MOTION[] = {130, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 146, 147,
                                                   148, 149, 164, 165, 168, 169, 170, 712, 713, 860, 861, 862, 863,
                                                   864, 865, 1111, 1112, 1122, 1123};
constexpr int16_t DOOR_WALL_PICTURES[] = {150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 395, 447,
                                          448, 449, 717,  781, 1102, 1144, 1169, 1178, 1179, 4391};
// Two-state switches: each pair's first picture and its second.
constexpr std::pair<int16_t, int16_t> SWITCH_PAIRS[] = {
    {132, 133}, {134, 135}, {136, 137}, {138, 139}, {164, 165}, {168, 169},
    {712, 713}, {860, 861}, {862, 863}, {864, 865}, {1111, 1112}, {1122, 1123}};
// As a sprite it flips between the two pictures; as a wall it keeps the one it has.
constexpr std::pair<int16_t, int16_t> SPRITE_ONLY_PAIR = {140, 141};
// An accepted pad changes once and stays so: may_press admits none of the second pictures, so it
// can't be pressed again.
constexpr std::pair<int16_t, int16_t> PAD_ACCEPTED[] = {{130, 131}, {170, 171}};
constexpr std::pair<int16_t, int16_t> COMBINATION_PAIRS[] = {{162, 163}, {166, 167}, {1142, 1143}};
constexpr int16_t FOUR_STATE_FIRST = 146;
constexpr int16_t FOUR_STATE_LAST = 149;

// Key-card pads by palette: the card bit needed and the quote without it.
struct PadKey {
  uint8_t palette;
  uint16_t card;
  int16_t quote;
};
constexpr PadKey PAD_KEYS[] = {{0, KEY_CARD_BLUE, 70}, {21, KEY_CARD_RED, 71}, {23, KEY_CARD_YELLOW, 72}};

// Tags are signed 16-bit, so this one is stored as -1 and must be compared after a cast to
// uint16_t.
constexpr uint16_t LEVEL_END_TAG = 65535;
constexpr int32_t LAST_LEVEL_OF_EPISODES = 11;
constexpr int32_t LAST_LEVEL_OF_FIRST_EPISODE = 6;
constexpr int32_t SWITCH_SOUND = 76;
constexpr int32_t LOCK_CLICK_SOUND = 272;
constexpr int32_t LOCK_OPEN_SOUND = 83;
constexpr int16_t LOCK_SOUND_PICTURES[] = {1142, 1143};
constexpr uint8_t HERO_SPEECH = 0x4;
constexpr int16_t QUOTE_TURNED_ON = 15;
constexpr int16_t QUOTE_TURNED_OFF = 2;
constexpr int16_t QUOTE_LOCKED = 4;
constexpr int16_t QUOTE_UNLOCKED = 8;
constexpr int16_t CONVEYOR_KINDS[] = {KIND_CONVEYOR, KIND_PISTON, KIND_SECOND_CONVEYOR};
constexpr int16_t TOGGLED_BY_ACTIVATORS[] = {KIND_STEPPING_LIFT, KIND_TWO_HEIGHT_FLOOR, KIND_TWO_HEIGHT_CEILING,
                                             KIND_SHOOTER};
constexpr int16_t MOVING_BY_T0[] = {KIND_STEPPING_LIFT, KIND_BRIDGE, KIND_TWO_HEIGHT_FLOOR, KIND_TWO_HEIGHT_CEILING};
constexpr int16_t MOVING_BY_T4[] = {KIND_SWINGING_DOOR, KIND_SHUTTLE};
constexpr int16_t ONLY_WHEN_CLOSED = 1;
constexpr int16_t ONLY_WHEN_OPEN = 2;
constexpr int16_t FORCE_FIELD_TILES[] = {FORCE_FIELD_WALL_PICTURE, FORCE_FIELD_WALL_PICTURE + 1, FORCE_FIELD_WALL_LAST_PICTURE,
                                       FORCE_FIELD_PICTURE};
// The cstat of a field that is on; an off field has 0. touch_field_wall takes any of these bits as
// on.
constexpr uint16_t FIELD_ON = 0x55;
constexpr int16_t ARMED = 1;
constexpr int16_t RESPAWN_TRIGGERED = 54;
constexpr int32_t RESPAWN_RISE = 8192;

constexpr int16_t FIELD_DAMAGE = 5;
constexpr int16_t FIELD_COOLDOWN = 16;
constexpr int16_t FIELD_COOLDOWN_REPEAT = 7;
constexpr int16_t PANEL_COOLDOWN = 26;
constexpr int32_t FIELD_TINT = 32;
constexpr int32_t FIELD_SOUND = 211;
constexpr int32_t FIELD_PUSH = 256;

// A pressed switch: a wall or a sprite, with what the press reads of it.
struct Switch {
  SwitchKind kind;
  int16_t index;
  int16_t tag;
  int16_t picture;
  int16_t hitag;
  uint8_t palette;
  int32_t x, y;
};

// Fills out with a copy, which later changes to the wall or sprite don't reach. False, with out
// untouched, for a sprite not in use or a bad wall number.
bool read_switch(int16_t index, SwitchKind kind, Switch* out) {
  if (kind == SwitchKind::sprite) {
    if (!sprite_in_use(index)) return false;
    const SpriteRecord& s = sprites[index];
    *out = {kind, index, s.lotag, s.picnum, s.hitag, s.remap, s.x, s.y};
  } else {
    if (!wall_ok(index)) return false;
    const Wall& w = walls[index];
    *out = {kind, index, w.lotag, w.picnum, w.hitag, w.remap, w.x, w.y};
  }
  return true;
}

// Writes other only on a match. The picture comes in by value, so other may point at the very
// variable it was read from, as turn_switch does.
template <size_t N>
bool in_pair_list(const std::pair<int16_t, int16_t> (&list)[N], int16_t picture, int16_t* other) {
  for (const auto& [first, second] : list) {
    if (picture == first || picture == second) {
      if (other) *other = picture == first ? second : first;
      return true;
    }
  }
  return false;
}

bool is_combination(int16_t picture) { return in_pair_list(COMBINATION_PAIRS, picture, nullptr); }
bool combination_on(int16_t picture) { return picture == 163 || picture == 167 || picture == 1143; }

// The picture a switch of the tag shows after the press, as walls and
// sprites differ for the sprite-only pair.
int16_t pressed_picture(int16_t picture, SwitchKind kind) {
  int16_t other = picture;
  for (const auto& [pad, accepted] : PAD_ACCEPTED) {
    if (picture == pad) return accepted;
  }
  if (in_pair_list(SWITCH_PAIRS, picture, &other)) return other;
  if (picture == SPRITE_ONLY_PAIR.first || picture == SPRITE_ONLY_PAIR.second) {
    if (kind == SwitchKind::wall) return picture;
    return picture == SPRITE_ONLY_PAIR.first ? SPRITE_ONLY_PAIR.second : SPRITE_ONLY_PAIR.first;
  }
  if (picture >= FOUR_STATE_FIRST && picture <= FOUR_STATE_LAST) {
    // Goes round through 146, 147, 148, 149 and back to 146.
    return picture == FOUR_STATE_LAST ? FOUR_STATE_FIRST : static_cast<int16_t>(picture + 1);
  }
  return picture;
}

// The combination count: every switch of the combination counts in n; the
// pressed one is right by definition, the others when they show what their
// high tag asks for.
struct Combination {
  int32_t count = 0;
  // Starts at 1 for the pressed switch. With three switches, the pressed one and one correct other
  // give count 3 and right 2, so the lock stays shut.
  int32_t right = 1;
};

void turn_switch(int16_t& picture, int16_t hitag, SwitchKind kind, bool pressed, Combination& lock) {
  if (is_combination(picture)) {
    lock.count += 1;
    if (pressed) {
      in_pair_list(COMBINATION_PAIRS, picture, &picture);
    } else if (combination_on(picture) ? hitag == 1 : hitag == 0) {
      lock.right += 1;
    }
    return;
  }
  picture = pressed_picture(picture, kind);
}

// Turns all walls of the tag, but sprites only on the inert list. Wall and sprite numbers overlap,
// so the pressed one is known by kind and index together.
Combination turn_switches_of_tag(const Switch& sw) {
  Combination lock;
  for_each_on_status(STATUS_INERT, [&](int16_t i) {
    SpriteRecord& s = sprites[i];
    if (s.lotag != sw.tag) return;
    bool pressed = sw.kind == SwitchKind::sprite && sw.index == i;
    turn_switch(s.picnum, s.hitag, SwitchKind::sprite, pressed, lock);
  });
  for (int16_t w = 0; w < wall_count_total && w < MAX_WALLS; ++w) {
    Wall& wall = walls[w];
    if (wall.lotag != sw.tag) continue;
    bool pressed = sw.kind == SwitchKind::wall && sw.index == w;
    turn_switch(wall.picnum, wall.hitag, SwitchKind::wall, pressed, lock);
  }
  return lock;
}

// A switch's sound comes from the switch at the player's eye height, held
// by the switch sprite or, for a wall, by the player's sprite.
void play_at_switch(int32_t sound, const Switch& sw, const PlayerState& p) {
  if (!sound_ok(sound)) return;
  int16_t holder = sw.kind == SwitchKind::sprite ? sw.index : p.sprite;
  play_positional_sound(sound, holder, sw.x, sw.y, p.z);
}

void play_at_player(int32_t sound, const PlayerState& p) {
  if (sound_ok(sound) && sprite_ok(p.sprite)) play_sprite_sound(sound, p.sprite);
}

void end_level_by_switch() {
  GameSettings& g = game_settings;
  if (valid_player(local_player)) players[local_player].flow_flags = FLOW_LEVEL_DONE;
  // A secret exit names the next level itself and is cleared once used, so the following level end
  // counts on normally.
  if (g.secret_exit_taken != 0) {
    g.level = g.level_choice = g.secret_exit_taken;
    g.secret_exit_taken = 0;
    return;
  }
  int32_t last = g.episode != 0 ? LAST_LEVEL_OF_EPISODES : LAST_LEVEL_OF_FIRST_EPISODE;
  // In episode 0, level 4 leads to 5, while level 5 would reach 6 and goes back to 0.
  g.level = g.level + 1 == last ? 0 : g.level + 1;
  g.level_choice = g.level;
}

// A key-card pad starts the card's insertion when the player holds the
// card; the player's timers press it again once the card is in.
void insert_key_card(int16_t player, const Switch& sw) {
  PlayerState& p = players[player];
  for (const PadKey& k : PAD_KEYS) {
    // A palette without an entry in the table ends the loop with neither a quote nor an insertion.
    if (k.palette != sw.palette) continue;
    if (!(p.key_cards & k.card)) {
      show_player_quote(player, k.quote);
      return;
    }
    // While this count isn't zero, press_switch skips the card step, so the repeated press goes
    // through to the switch itself.
    p.key_use_count = 1;
    (sw.kind == SwitchKind::sprite ? p.key_use_sprite : p.key_use_wall) = sw.index;
    return;
  }
}

bool may_press(const Switch& sw) {
  if (picture_listed(SWITCHES_WAITING_FOR_MOTION, sw.picture)) return !activators_in_motion(sw.tag);
  // Combination switches and door walls don't wait for motion; a picture in none of the three
  // lists is no switch at all.
  return is_combination(sw.picture) || picture_is_door_wall(sw.picture);
}

void start_switched_effectors(int16_t player, int16_t tag) {
  for_each_on_status(STATUS_SECTOR_EFFECTORS, [&](int16_t i) {
    const SpriteRecord& e = sprites[i];
    if (e.hitag != tag) return;
    if (e.lotag == KIND_FADING_LIGHT) {
      if (sector_ok(e.sector_index)) sectors[e.sector_index].floor_remap = 0;
      int64_t& t0 = temp_of(i, T0);
      // Counts up but leaves out 2: from 0 to 1, then from 1 straight to 3.
      t0 = t0 == 1 ? 3 : t0 + 1;
    } else if (picture_listed(CONVEYOR_KINDS, e.lotag)) {
      int64_t& t4 = temp_of(i, T4);
      // Any nonzero value becomes 0, so the quote below tells only on from off.
      t4 = t4 == 0 ? 1 : 0;
      show_player_quote(player, t4 == 1 ? QUOTE_TURNED_ON : QUOTE_TURNED_OFF);
    } else if (e.lotag == KIND_DELAYED_MOVE) {
      // Goes to the player whose view is shown, who need not be the one who pressed.
      show_player_quote(viewed_player, QUOTE_TURNED_OFF);
    }
  });
}

// A switch's high tag is its sound number, 0 meaning the standard click, which door walls leave
// out. Speech, and any sound of a wall switch, comes from the player instead of the switch.
void press_sound(const Switch& sw, const PlayerState& p) {
  if (sw.hitag == 0) {
    if (!picture_is_door_wall(sw.picture)) play_at_switch(SWITCH_SOUND, sw, p);
    return;
  }
  if (!sound_ok(sw.hitag) || sw.hitag == 0) return;
  if (sw.kind == SwitchKind::sprite && !(sound_flags[sw.hitag] & HERO_SPEECH)) {
    play_at_switch(sw.hitag, sw, p);
  } else {
    play_at_player(sw.hitag, p);
  }
}

// The activator's high tag sets the condition: 1 fires only into a closed sector, whose floor and
// ceiling meet, 2 only into an open one, and other values always fire.
bool activator_condition(const SpriteRecord& a) {
  const Sector& sec = sectors[a.sector_index];
  bool closed = sec.floor_height == sec.ceiling_height;
  if (a.hitag == ONLY_WHEN_CLOSED) return closed;
  if (a.hitag == ONLY_WHEN_OPEN) return !closed;
  return true;
}

void fire_activator(int16_t a, int16_t player, int16_t& sounded) {
  const SpriteRecord& act = sprites[a];
  int16_t sector = act.sector_index;
  if (!sector_ok(sector)) return;
  Sector& sec = sectors[sector];
  if (act.picnum == LOCK_ACTIVATOR_PICTURE) {
    // Each firing turns the lock over, and the sector itself isn't set moving. Without a player
    // there is nobody to show the quote to.
    sec.lotag = static_cast<int16_t>(sec.lotag ^ SECTOR_TAG_LOCKED);
    if (player >= 0) show_player_quote(player, (sec.lotag & SECTOR_TAG_LOCKED) ? QUOTE_LOCKED : QUOTE_UNLOCKED);
    return;
  }
  if (!activator_condition(act)) return;
  if (sec.lotag < 3) {
    for_each_sprite_in_sector(sector, [&](int16_t k) {
      if (sprites[k].statnum != STATUS_SECTOR_EFFECTORS || !picture_listed(TOGGLED_BY_ACTIVATORS, sprites[k].lotag)) return;
      // Swaps 0 and 1, so the next firing sends the effector the other way.
      temp_of(k, T0) = 1 - temp_of(k, T0);
      trigger_sector_sounds(sector, k);
    });
  }
  // The door sound of a splitting door plays once for all activators of the tag.
  if (sounded == -1 && low_byte(sec.lotag) == 22) sounded = trigger_sector_sounds(sector, a);
  // Comes after the effectors and sounds above, which are chosen by the sector tag as it stood
  // before the trigger.
  trigger_sector_by_tag(sector, a);
}

void shade_sector(int16_t sector, int8_t shade) {
  if (!sector_ok(sector)) return;
  Sector& sec = sectors[sector];
  sec.ceiling_shade = shade;
  sec.floor_shade = shade;
  for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; ++w) {
    if (wall_ok(w)) walls[w].shade = shade;
  }
}

// A sector moves if an animation runs on it or one of its effectors is under way. Which temp shows
// that depends on the effector's kind, hence the two lists.
bool sector_is_moving(int16_t sector) {
  for (int32_t i = 0; i < sector_anim_count && i < MAX_SECTOR_ANIMS; ++i) {
    if (sector_anim_sectors[i] == sector) return true;
  }
  int16_t busy = first_in_sector(sector, [](int16_t k) {
    const SpriteRecord& e = sprites[k];
    if (e.statnum != STATUS_SECTOR_EFFECTORS) return false;
    if (picture_listed(MOVING_BY_T0, e.lotag)) return temp_of(k, T0) != 0;
    return picture_listed(MOVING_BY_T4, e.lotag) && temp_of(k, T4) != 0;
  });
  return busy >= 0;
}

void hurt_player(PlayerState& p, int16_t cooldown) {
  if (sprite_ok(p.sprite)) sprites[p.sprite].extra = static_cast<int16_t>(sprites[p.sprite].extra - FIELD_DAMAGE);
  p.force_field_cooldown = cooldown;
  p.tint_amount = FIELD_TINT;
  p.tint_color[0] = FIELD_TINT;
  p.tint_color[1] = 0;
  p.tint_color[2] = 0;
  if (sprite_ok(p.sprite)) play_sprite_sound(FIELD_SOUND, p.sprite);
}

void touch_field_wall(PlayerState& p, int16_t wall) {
  // Here the cooldown runs down by one for each touch of a wall, and such a touch does nothing
  // else.
  if (p.force_field_cooldown > 0) {
    p.force_field_cooldown -= 1;
    return;
  }
  const Wall& w = walls[wall];
  if (!(w.cstat & FIELD_ON)) return;
  int32_t cosine = sine_by_angle[(p.yaw + 512) & 2047];
  int32_t sine = sine_by_angle[p.yaw & 2047];
  // These fields hurt and throw the player back against his facing direction, whatever way he was
  // moving. The single panel picture below only starts its longer cooldown.
  if (w.mask_tile >= FORCE_FIELD_WALL_PICTURE && w.mask_tile <= FORCE_FIELD_WALL_LAST_PICTURE) {
    hurt_player(p, FIELD_COOLDOWN);
    p.vel_x = -(cosine * FIELD_PUSH);
    p.vel_y = -(sine * FIELD_PUSH);
  } else if (w.mask_tile == FORCE_FIELD_PICTURE) {
    p.force_field_cooldown = PANEL_COOLDOWN;
  } else {
    return;
  }
  // Reached by both kinds of field, at a point a little ahead of the player along his yaw; other
  // pictures have returned already.
  actor_services().hit_wall(p.sprite, wall, p.x + (cosine >> 9), p.y + (sine >> 9), p.z, -1);
}

}  // namespace

bool picture_is_door_wall(int16_t picture) { return picture_listed(DOOR_WALL_PICTURES, picture); }

// Long: the press's steps in their fixed order.
bool press_switch(int16_t player, int16_t index, SwitchKind kind) {
  Switch sw;
  // Tag 0 means the wall or sprite is no switch, so nothing is turned or sounded.
  if (!valid_player(player) || index < 0 || !read_switch(index, kind, &sw) || sw.tag == 0) return false;
  PlayerState& p = players[player];
  if (picture_listed(ACCESS_PADS, sw.picture) && p.key_use_count == 0) {
    insert_key_card(player, sw);
    return false;
  }
  if (!may_press(sw)) return false;
  // Turns the pictures before the combination is judged, so a press that doesn't open the lock
  // still changes the pressed switch.
  Combination lock = turn_switches_of_tag(sw);
  if (static_cast<uint16_t>(sw.tag) == LEVEL_END_TAG) {
    end_level_by_switch();
    return true;
  }
  bool combination = is_combination(sw.picture);
  if (combination) {
    play_at_switch(picture_listed(LOCK_SOUND_PICTURES, sw.picture) ? LOCK_CLICK_SOUND : SWITCH_SOUND, sw, p);
    // Right counts the pressed switch from the start, so equality means that each of the others
    // shows what its high tag asks for.
    if (lock.count != lock.right) return false;
    Switch at_player = sw;
    at_player.kind = SwitchKind::wall;  // held by the player's sprite
    play_at_switch(LOCK_OPEN_SOUND, at_player, p);
  }
  bool four_state = sw.picture >= FOUR_STATE_FIRST && sw.picture <= FOUR_STATE_LAST;
  // A four-state switch fires one of four neighbouring tags by the picture shown before the press:
  // with tag 10 and picture 148 it fires 12. The pictures themselves were turned by the plain tag.
  int16_t fired = four_state ? static_cast<int16_t>(sw.tag + (sw.picture - FOUR_STATE_FIRST)) : sw.tag;
  start_switched_effectors(player, fired);
  fire_activators_by_tag(fired, player);
  toggle_force_fields(p.sprite, fired);
  arm_master_switches(fired);
  // A combination has already played its click and opening sound, so the usual press sound is left
  // out.
  if (combination) return true;
  press_sound(sw, p);
  return true;
}

void fire_activators_by_tag(int16_t tag, int16_t player) {
  int32_t cyclers = shade_cycler_count < MAX_SHADE_CYCLERS ? shade_cycler_count : MAX_SHADE_CYCLERS;
  for (int32_t i = cyclers - 1; i >= 0; --i) {
    ShadeCycler& c = shade_cyclers[i];
    if (c.activator_tag != tag) continue;
    c.enabled = c.enabled ? 0 : 1;
    // The whole sector jumps to the highest shade whether the cycler was just enabled or disabled.
    shade_sector(c.sector, static_cast<int8_t>(c.highest_shade & 0xFF));
  }
  // Shared by all activators of this call: once a door sound is set here, the others of the tag
  // don't start it again.
  int16_t sounded = -1;
  for_each_on_status(STATUS_ACTIVATORS, [&](int16_t a) {
    if (sprites[a].lotag == tag) fire_activator(a, player, sounded);
  });
  trigger_respawns(tag);
}

// Each activator in the sector fires its whole tag, so two with the same tag fire it twice. The
// sector is triggered directly only when it holds none.
void activate_sector(int16_t sector, int16_t actor) {
  if (!sector_ok(sector)) return;
  bool any = false;
  for_each_sprite_in_sector(sector, [&](int16_t i) {
    if (sprites[i].picnum != ACTIVATOR_PICTURE) return;
    any = true;
    fire_activators_by_tag(sprites[i].lotag, -1);
  });
  if (!any) trigger_sector_by_tag(sector, actor);
}

bool activators_in_motion(int16_t tag) {
  int16_t moving = first_in_status(STATUS_ACTIVATORS, [&](int16_t a) {
    return sprites[a].lotag == tag && sector_ok(sprites[a].sector_index) && sector_is_moving(sprites[a].sector_index);
  });
  return moving >= 0;
}

void toggle_force_fields(int16_t sprite, int16_t tag) {
  bool shuttle = sprite_in_use(sprite) && sprites[sprite].picnum == EFFECTOR_PICTURE &&
                 sprites[sprite].lotag == KIND_SHUTTLE;
  // The count is cut to the table's size, so a larger number never reads past its end.
  int32_t count = animated_wall_count < MAX_ANIMATED_WALLS ? animated_wall_count : MAX_ANIMATED_WALLS;
  for (int32_t i = 0; i < count; ++i) {
    AnimatedWall& entry = animated_walls[i];
    if (!wall_ok(entry.wall)) continue;
    Wall& w = walls[entry.wall];
    // A tag of -1 switches all force fields, whatever their own tags.
    if (!picture_listed(FORCE_FIELD_TILES, w.mask_tile) || (tag != -1 && w.lotag != tag)) continue;
    entry.tag = 0;
    if (w.cstat == 0) {
      w.cstat = FIELD_ON;
    } else {
      w.cstat = 0;
      // With its tag gone, the field no longer answers to the tag that switched it off, so a later
      // switch of that tag can't turn it on again.
      if (shuttle) w.lotag = 0;
    }
  }
}

void arm_master_switches(int16_t tag) {
  for_each_on_status(STATUS_MASTER_SWITCHES, [&](int16_t i) {
    SpriteRecord& s = sprites[i];
    // Only a master switch whose vel_y is still 0 is armed; one already armed or running isn't
    // started afresh.
    if (s.picnum == MASTER_SWITCH_PICTURE && s.lotag == tag && s.vel_y == 0) s.vel_y = ARMED;
  });
}

void trigger_respawns(int16_t tag) {
  for_each_on_status(STATUS_RESPAWNS, [&](int16_t r) {
    SpriteRecord& s = sprites[r];
    if (s.picnum != RESPAWN_TRIGGER_PICTURE || s.lotag != tag) return;
    // With enemies off, a trigger for an enemy is passed over before the flash and isn't marked as
    // triggered.
    if (picture_is_enemy(s.hitag) && game_settings.no_enemies) return;
    int16_t made = spawn_by_picture(r, RESPAWN_FLASH_PICTURE);
    if (sprite_ok(made)) sprites[made].z -= RESPAWN_RISE;
    // Marked even when no flash could be spawned, so a lack of free sprites doesn't hold up the
    // respawn.
    s.extra = RESPAWN_TRIGGERED;
  });
}

void touch_force_field(int16_t player, uint16_t clip) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  // The top two bits tell what was touched and the low bits which one: 0xC005 is sprite 5, 0x8012
  // is wall 18. Other values are ignored.
  if ((clip & 0xC000) == 0xC000) {
    int16_t s = static_cast<int16_t>(clip & 0xFFF);
    // hurt_player sets the cooldown to 16, so a field sprite hurts again only once it has come
    // down to 7 or less.
    if (sprites[s].picnum == FORCE_FIELD_SPRITE_PICTURE && p.force_field_cooldown <= FIELD_COOLDOWN_REPEAT) {
      hurt_player(p, FIELD_COOLDOWN);
    }
  } else if ((clip & 0xC000) == 0x8000) {
    int16_t w = static_cast<int16_t>(clip & 0x1FFF);
    if (wall_ok(w)) touch_field_wall(p, w);
  }
}

}  // namespace tolmar
