// The use action: what the sector a player stands in does when he enters
// it, and what the Open key reaches in front of him.
#include "actors/actor_seams.h"
#include "actors/actor_services.h"
#include "actors/sound_voices.h"
#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/input_record.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "engine/engine_math.h"
#include "engine/probes.h"
#include "platform/input.h"
#include "player/aiming.h"
#include "player/sector.h"
#include "player/sector_internal.h"

namespace tolmar {

namespace {

// Carries out a player's use action. player_use first fires the one-shot place the player stands
// in, with no key needed, then deals with leaving a camera view, and after that lets a fresh press
// of the Open key through. use_open_key looks ahead with a hitscan and a near search and offers
// the press to switches, special sprites, door walls and sectors in a fixed order, where the first
// taker usually ends it. The latch in the player record makes a held key count once, and
// camera_sprite, -1 when unused, changes what the search and the key do.
constexpr uint32_t OPEN_BUTTON = 1u << 29;
constexpr uint8_t ESCAPE_SCAN = 1;

constexpr uint16_t SECRET_PLACE = 32767;
// Tags are compared as unsigned, so a stored low tag of -2 is this place and -1 is the level's
// end.
constexpr uint16_t EXIT_SOUND_PLACE = 65534;
constexpr uint16_t LEVEL_END_PLACE = 65535;
// The sound number is the tag less this base: tag 10036 plays sound 36. Numbers above MAX_SOUND
// are not played.
constexpr uint16_t FIRST_SOUND_PLACE = 10000;
constexpr uint16_t LAST_SOUND_PLACE = 16382;
constexpr int16_t SECRET_QUOTE = 9;
constexpr int16_t EXIT_SOUND_TICKS = 208;
constexpr int32_t LEVELS_BEFORE_WRAP = 6;

constexpr int32_t MONEY_PIECES = 2;
constexpr int32_t MONEY_SPREAD = 12032;
constexpr int8_t MONEY_SHADE = -32;
constexpr uint8_t MONEY_SIZE = 8;
constexpr uint16_t MONEY_FLIPS = 12;
constexpr int8_t MONEY_STATUS = 5;

constexpr int32_t CAMERA_LEAVING_MOVE = 769;
constexpr int32_t USE_REACH = 1280;
constexpr uint16_t MASKED_WALL = 0x10;
constexpr int32_t SEARCH_STEP = 2048;
constexpr int16_t BLOCKING_FINDS[] = {603, 753, 1294, 1312, 1317, 1321, 1323, 1325, 1334, 1336, 1395, 3450, 4864, 4866};
constexpr int16_t UNDERWATER = 2;
constexpr int16_t SECTOR_HOLDERS[] = {ACTIVATOR_PICTURE, MASTER_SWITCH_PICTURE};
constexpr int32_t BUMP_REACH = 512;
constexpr int32_t BUMP_SOUND = 209;
constexpr int32_t RARE_BUMP_SOUND = 207;

constexpr int16_t EXIT_BUTTON = 142;
constexpr int16_t VIEWSCREENS[] = {499, 502};
constexpr int32_t VIEWSCREEN_SOUND = 212;
constexpr int16_t FOUNTAIN = 563;
constexpr int32_t FOUNTAIN_SOUND = 36;
constexpr int16_t TOILETS[] = {569, 571};
constexpr int32_t TOILET_SOUND = 28;
constexpr int32_t TOILET_BUSY_SOUND = 79;
constexpr int32_t TOILET_TICKS = 5720;
constexpr int16_t TOILET_HOLD = 58;
constexpr int16_t SPARKING_WIRE = 1069;
constexpr int32_t WIRE_SOUND = 21;
constexpr uint8_t WIRE_TINT[] = {48, 48, 64};
constexpr int32_t WIRE_TINT_AMOUNT = 32;

// What the near search found in front of the player.
struct Found {
  // -1 means not found. More than one field can be set, so the callers test them in order of
  // precedence.
  int16_t sector = -1;
  int16_t wall = -1;
  int16_t sprite = -1;
  int32_t distance = 0;
  bool nothing() const { return sector < 0 && wall < 0 && sprite < 0; }
};

// Health lives in the extra field of the player's sprite. The sprite index is not checked here;
// player_use does that before the paths that lead to this call.
int16_t& health_of(const PlayerState& p) { return sprites[p.sprite].extra; }

void play_at_player(int32_t sound, const PlayerState& p) {
  if (sound_ok(sound) && sprite_ok(p.sprite)) play_sprite_sound(sound, p.sprite);
}

void leave_camera(int16_t player) {
  end_camera_view(player);
  // Clears the key so that the same press is not read again from the key table.
  key_down[ESCAPE_SCAN] = 0;
}

void end_level_by_sector() {
  // The counter bounds the walk even if the chain should loop.
  for (int16_t q = first_player, n = 0; valid_player(q) && n < MAX_PLAYERS; q = next_player_in_chain(q), ++n) {
    players[q].flow_flags = FLOW_LEVEL_DONE;
  }
  GameSettings& g = game_settings;
  // A secret exit taken earlier overrides the normal order of levels and is cleared so that it
  // counts for one level change.
  if (g.secret_exit_taken != 0) {
    g.level = g.level_choice = g.secret_exit_taken;
    g.secret_exit_taken = 0;
    return;
  }
  // Level 4 leads to 5, and 5 leads back to 0.
  g.level = g.level + 1 == LEVELS_BEFORE_WRAP ? 0 : g.level + 1;
  g.level_choice = g.level;
}

// The one-shot places: secrets, exit sounds, the level's end and sounds.
// True when the use action stops there.
bool touch_triggers(int16_t player) {
  PlayerState& p = players[player];
  if (!sector_ok(p.current_sector)) return false;
  Sector& sec = sectors[p.current_sector];
  uint16_t whole = static_cast<uint16_t>(sec.lotag);
  if (whole == SECRET_PLACE) {
    // Clearing the tag is what makes the place fire once, as this check runs on each call while
    // the player stands there.
    sec.lotag = 0;
    show_player_quote(player, SECRET_QUOTE);
    p.secrets_found += 1;
    return true;
  }
  if (whole == EXIT_SOUND_PLACE) {
    sec.lotag = 0;
    p.exit_sound_timer = EXIT_SOUND_TICKS;
    p.exit_sound = sec.hitag;
    return true;
  }
  if (whole == LEVEL_END_PLACE) {
    sec.lotag = 0;
    end_level_by_sector();
    return true;
  }
  // Unlike the places above, a sound place lets the use action go on, so a door can be opened on
  // the same call.
  if (whole >= FIRST_SOUND_PLACE && whole <= LAST_SOUND_PLACE) {
    int32_t sound = whole - FIRST_SOUND_PLACE;
    bool heard = player == viewed_player || game_settings.game_mode == GAME_MODE_COOPERATIVE;
    if (heard && sound <= MAX_SOUND) play_at_player(sound, p);
    // Cleared whether or not the sound was heard here; the sector's state must not depend on whose
    // view this machine shows.
    sec.lotag = 0;
  }
  return false;
}

// Two pieces of money thrown up around the player; three draws each.
void throw_money(const PlayerState& p) {
  const SpriteRecord& me = sprites[p.sprite];
  for (int32_t k = 0; k < MONEY_PIECES; ++k) {
    // Subtracting raises the piece, by 0 to 12031 units. The draws stand in statements of their
    // own because C++ leaves the order of evaluating call arguments open.
    int32_t z = me.z - engine_random() % MONEY_SPREAD;
    int16_t angle = static_cast<int16_t>(engine_random() & 2047);
    int16_t i = create_sprite(me.sector_index, me.x, me.y, z, MONEY_PICTURE, MONEY_SHADE, MONEY_SIZE, MONEY_SIZE,
                              angle, 0, 0, 0, MONEY_STATUS);
    // Drawn even when no sprite was created, so the number of draws stays the same. The result is
    // 0, 4, 8 or 12.
    uint16_t flips = static_cast<uint16_t>(engine_random() & MONEY_FLIPS);
    if (sprite_ok(i)) sprites[i].cstat = flips;
  }
}

void search(Found& f, int32_t x, int32_t y, int32_t z, int16_t sector, int16_t angle, uint8_t mode) {
  find_tagged_target(x, y, z, sector, angle, &f.sector, &f.wall, &f.sprite, &f.distance, USE_REACH, mode);
}

// The near search, lower and lower in front of the player; the last, by
// both tags, only finds what blocks the use.
Found search_ahead(const PlayerState& p, bool& blocked) {
  Found f;
  // In a camera view the player's previous position is used and a single search is made, with no
  // lowering and no blocking test.
  if (p.camera_sprite >= 0) {
    search(f, p.prev_x, p.prev_y, p.prev_z, p.current_sector, p.prev_yaw, TAG_LOW);
    return f;
  }
  // Searches at the eye, then 2048 and 4096 units lower, and stops at the first find, so a target
  // at eye level wins over one near the floor.
  for (int32_t drop = 0; drop <= 2 * SEARCH_STEP && f.nothing(); drop += SEARCH_STEP) {
    search(f, p.x, p.y, p.z + drop, p.current_sector, p.prev_yaw, TAG_LOW);
  }
  if (!f.nothing()) return f;
  search(f, p.x, p.y, p.z + 2 * SEARCH_STEP, p.current_sector, p.prev_yaw, TAG_BOTH);
  blocked = sprite_ok(f.sprite) && picture_listed(BLOCKING_FINDS, sprites[f.sprite].picnum);
  // What the last search found is dropped on purpose; its one effect is the blocked flag.
  return Found{};
}

bool sector_holds_switch_marker(int16_t sector) {
  return first_in_sector(sector, [](int16_t i) { return picture_listed(SECTOR_HOLDERS, sprites[i].picnum); }) >= 0;
}

void press_exit_button(PlayerState& p, int16_t s) {
  int16_t wall = -1;
  hitscan_from_player(p, &wall);
  // The button works only if the line of sight ends on a wall without a masked picture, so it
  // can't be pressed through a grating or a screen.
  if (!wall_ok(wall) || walls[wall].mask_tile != 0) return;
  // T0 remembers the press; later ones are ignored while it is set.
  if (temp_of(s, T0) != 0) return;
  temp_of(s, T0) = 1;
  sprites[s].owner_sprite = p.sprite;
  p.secret_exit = sprites[s].remap;
  // The button's low tag is taken as the secret level only when its remap is nonzero; otherwise 0
  // is stored.
  game_settings.secret_level = p.secret_exit != 0 ? sprites[s].lotag : 0;
}

// Each press at a viewscreen shows the next free camera of its link.
void look_through_viewscreen(int16_t player, int16_t s) {
  PlayerState& p = players[player];
  // A camera's vel_y is 0 until it has been shown, and its low tag must equal the screen's high
  // tag. With two linked cameras the first two presses show one each, and the third finds none and
  // leaves the view.
  int16_t c = first_in_status(STATUS_LIVE_ACTORS, [&](int16_t i) {
    return sprites[i].picnum == CAMERA_PICTURE && sprites[i].vel_y == 0 && sprites[i].lotag == sprites[s].hitag;
  });
  if (c < 0) {
    leave_camera(player);
    return;
  }
  sprites[c].vel_y = 1;
  play_sprite_sound(VIEWSCREEN_SOUND, s);
  sprites[s].owner_sprite = c;
  sprites[s].vel_y = 1;
  int16_t own_sector = p.current_sector;
  // The palette is chosen by the player's current sector, so the camera's sector is lent to him
  // for the call and his own put back right after. Left in place, it would make later code treat
  // him as standing at the camera.
  p.current_sector = sprites[c].sector_index;
  actor_services().choose_player_palette(player);
  p.current_sector = own_sector;
  p.camera_sprite = c;
}

void drink_from_fountain(PlayerState& p, int16_t s) {
  // T0 at 1 means the fountain is in use. It is set even for a player at full health, who gains
  // nothing and hears no sound.
  if (temp_of(s, T0) == 1) return;
  temp_of(s, T0) = 1;
  sprites[s].owner_sprite = p.sprite;
  if (health_of(p) < max_health) {
    health_of(p) += 1;
    play_at_player(FOUNTAIN_SOUND, p);
  }
}

void use_toilet(PlayerState& p) {
  // While the timer runs, a further use gives no health; it plays the busy sound, unless that is
  // still sounding.
  if (p.toilet_timer != 0) {
    if (voices_of(TOILET_BUSY_SOUND) == 0) play_at_player(TOILET_BUSY_SOUND, p);
    return;
  }
  if (!game_settings.adult_lock) play_at_player(TOILET_SOUND, p);
  p.toilet_timer = TOILET_TICKS;
  p.transport_hold = TOILET_HOLD;
  if (p.weapon_holstered == 0) {
    p.weapon_holstered = 1;
    p.weapon_raise = -1;
  }
  int32_t share = max_health / 5;
  int16_t& health = health_of(p);
  // With a maximum of 100 the share is 20: health 70 becomes 90, 80 becomes 100, and 90 is capped
  // at 100. Health already above the maximum is left as it is.
  if (health <= max_health - share) {
    health = static_cast<int16_t>(health + share);
    p.last_health = health;
  } else if (health < max_health) {
    health = static_cast<int16_t>(max_health);
  }
}

void touch_wire(PlayerState& p) {
  play_at_player(WIRE_SOUND, p);
  // Costs 2 to 5 points, by the two low bits of the draw.
  health_of(p) = static_cast<int16_t>(health_of(p) - (2 + (engine_random() & 3)));
  for (int32_t c = 0; c < 3; ++c) p.tint_color[c] = WIRE_TINT[c];
  p.tint_amount = WIRE_TINT_AMOUNT;
}

// A found sprite that is no switch acts by its picture; true when the use
// stops there.
bool use_sprite(int16_t player, int16_t s) {
  PlayerState& p = players[player];
  int16_t picture = sprites[s].picnum;
  if (picture == EXIT_BUTTON) {
    press_exit_button(p, s);
  } else if (picture_listed(VIEWSCREENS, picture)) {
    look_through_viewscreen(player, s);
  } else if (picture == FOUNTAIN) {
    drink_from_fountain(p, s);
  } else if (picture_listed(TOILETS, picture)) {
    use_toilet(p);
  } else {
    if (picture == SPARKING_WIRE) touch_wire(p);
    // The wire hurts but does not use up the press, so a door beyond it can still open.
    return false;
  }
  return true;
}

// Sectors with activators or master switches are worked by those alone.
void operate_unless_marked(int16_t sector, const PlayerState& p) {
  if (!sector_holds_switch_marker(sector)) trigger_sector_by_tag(sector, p.sprite);
}

// Long: the Open key's steps in their fixed order.
void use_open_key(int16_t player, uint32_t buttons) {
  PlayerState& p = players[player];
  // Set before the first return, so that a press that achieves nothing also counts as used until
  // the key is released.
  p.use_key_latch = 1;
  int16_t hit = -1;
  int32_t hit_distance = hitscan_from_player(p, &hit);
  if (wall_ok(hit)) {
    const Wall& w = walls[hit];
    // A near mirror with a low tag plays that tag as a sound, for the viewed player and only while
    // it is not already sounding.
    if (w.mask_tile == MIRROR_PICTURE && hit_distance < USE_REACH && w.lotag > 0 &&
        voices_of(w.lotag) == 0 && player == viewed_player) {
      play_at_player(w.lotag, p);
      return;
    }
    // A tagged masked wall in the line of sight stops the use, whatever lies behind it.
    if ((w.cstat & MASKED_WALL) && w.lotag != 0) return;
  }
  bool in_camera = p.camera_sprite >= 0;
  bool blocked = false;
  Found f = search_ahead(p, blocked);
  if (blocked) return;
  int16_t standing = sprites[p.sprite].sector_index;
  // With nothing ahead, the sector the player's sprite stands in is taken as the find, so lifts
  // and doors can be worked from inside.
  if (!in_camera && f.nothing() && sector_ok(standing) && sector_tag_is_usable_inside(sectors[standing].lotag)) {
    f.sector = standing;
  }
  if (sector_ok(f.sector) && (sectors[f.sector].lotag & SECTOR_TAG_LOCKED)) return;
  // Under water a hitscan straight from the player's sprite looks for a target when no sprite or
  // wall was found; a hit beyond 1280 units is discarded.
  if (f.sprite < 0 && f.wall < 0 && sector_ok(p.current_sector) && sectors[p.current_sector].lotag == UNDERWATER) {
    int32_t d = actor_services().hitscan_distance_ahead(p.sprite, &f.sprite);
    if (d > USE_REACH) f.sprite = -1;
  }
  if (sprite_in_use(f.sprite)) {
    // Switches come first; a sprite that is no switch is then tried by its picture.
    if (press_switch(player, f.sprite, SwitchKind::sprite) || use_sprite(player, f.sprite)) return;
  }
  if (!(buttons & OPEN_BUTTON)) return;
  // This comes after the sprite test, so pressing again at a viewscreen moves on to the next
  // camera, while a press that no sprite took ends the view.
  if (in_camera) {
    leave_camera(player);
    return;
  }
  if (f.nothing()) {
    // Within 512 units of an obstacle the press makes a bump sound. The draw's four tested bits
    // are all 0 in one case of 16, which picks the rare one.
    int32_t d = hitscan_from_sprite(p.sprite);
    if (d > -BUMP_REACH && d < BUMP_REACH) {
      play_at_player((engine_random() & 0xF0) == 0 ? RARE_BUMP_SOUND : BUMP_SOUND, p);
      return;
    }
  }
  if (wall_ok(f.wall) && walls[f.wall].lotag > 0 && picture_is_door_wall(walls[f.wall].picnum)) {
    // The hitscan must agree with the search or have hit no wall; a different wall in between
    // shields the door. The press is spent either way.
    if (hit == f.wall || hit < 0) press_switch(player, f.wall, SwitchKind::wall);
    return;
  }
  if (sector_ok(f.sector) && sector_tag_is_usable(sectors[f.sector].lotag)) {
    operate_unless_marked(f.sector, p);
    return;
  }
  if (sector_ok(standing)) {
    // The earlier lock test covered the found sector, which may be a different one from that stood
    // in.
    if (sectors[standing].lotag & SECTOR_TAG_LOCKED) return;
    if (sector_tag_is_usable_inside(sectors[standing].lotag)) {
      operate_unless_marked(standing, p);
      return;
    }
  }
  // Reached when neither the found sector nor the one stood in took the press. f.wall can still be
  // -1 here.
  press_switch(player, f.wall, SwitchKind::wall);
}

}  // namespace

void player_use(int16_t player) {
  if (!valid_player(player)) return;
  PlayerState& p = players[player];
  // Comes before the checks on health and buttons, so places fire merely by being entered.
  if (touch_triggers(player)) return;
  if ((p.flow_flags & FLOW_MESSAGE_ENTRY) || !sprite_in_use(p.sprite) || health_of(p) <= 0) return;
  uint32_t buttons = current_inputs[player].buttons;
  // Ahead of the latch test, so a held key keeps throwing money on each call.
  if (game_settings.money_cheat && (buttons & OPEN_BUTTON)) throw_money(p);
  const InputRecord& input = current_inputs[player];
  // A firm move on either axis leaves the camera: 769 does, 768 does not.
  if (p.camera_sprite >= 0 && (input.move_y >= CAMERA_LEAVING_MOVE || input.move_y <= -CAMERA_LEAVING_MOVE ||
                               input.move_x >= CAMERA_LEAVING_MOVE || input.move_x <= -CAMERA_LEAVING_MOVE)) {
    leave_camera(player);
    return;
  }
  if (!(buttons & (OPEN_BUTTON | BUTTON_ESCAPE))) {
    // Only letting go of both keys arms the next press.
    p.use_key_latch = 0;
    return;
  }
  if (p.use_key_latch) return;
  // Escape wins when both keys are down, and it does not set the latch.
  if (buttons & BUTTON_ESCAPE) {
    if (p.camera_sprite >= 0) leave_camera(player);
    return;
  }
  use_open_key(player, buttons);
}

}  // namespace tolmar
