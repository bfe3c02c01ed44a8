/*
 * Small blocking steps for full-screen pages: palette fades, clearing, pictures, key waits and
 * silence. Fades scale the local player's palette, or the base one, into a temporary copy, so the
 * stored palette is untouched.
 */
#include "view/screen_steps.h"

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "engine/game_clock.h"
#include "engine/palette.h"
#include "engine/screen_tiles.h"
#include "engine/video.h"
#include "engine/view_window.h"
#include "gamesound/sounds.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "sound/mixer.h"
#include "view/menu_services.h"

namespace tolmar {

namespace {

PlayerState* local_record() { return valid_player(local_player) ? &players[local_player] : nullptr; }

}  // namespace

void darken_palette(const uint8_t* palette, int32_t darkness, uint8_t* out) {
  int32_t keep = 64 - darkness;
  // Darkness 16 keeps 48 parts of 64, so 200 becomes 150; 64 gives black.
  for (int32_t i = 0; i < PALETTE_SIZE_BYTES; ++i) out[i] = static_cast<uint8_t>(palette[i] * keep / 64);
}

const uint8_t* palette_in_use() {
  const PlayerState* p = local_record();
  return p && p->screen_palette ? p->screen_palette : base_palette;
}

void use_palette(const uint8_t* palette) {
  // Only the pointer is stored, so the palette must outlive its use. Without a valid local player
  // nothing happens.
  if (PlayerState* p = local_record()) p->screen_palette = palette;
}

void show_darkness(int32_t darkness) {
  uint8_t shown[PALETTE_SIZE_BYTES];
  darken_palette(palette_in_use(), darkness, shown);
  apply_brightness(game_settings.gamma_level >> 2, shown);
}

// Shows every level before returning. The step must be positive, or the loop does not end.
void fade_darkness(int32_t from, int32_t to, int32_t step) {
  if (from <= to) {
    for (int32_t k = from; k <= to; k += step) show_darkness(k);
  } else {
    for (int32_t k = from; k >= to; k -= step) show_darkness(k);
  }
}

void fade_out() { fade_darkness(0, DARKNESS_BLACK, 7); }
// Goes no lower than darkness 7; full brightness needs a further call.
void fade_in() { fade_darkness(DARKNESS_BLACK, 7, 7); }
void slow_fade_out() { fade_darkness(0, DARKNESS_BLACK, 1); }
void slow_fade_in(int32_t to) { fade_darkness(DARKNESS_BLACK, to, 1); }

void clear_whole_frame() {
  // The clear covers only the current window, so that is widened first, and it stays widened
  // afterwards.
  if (frame_width > 0 && frame_height > 0) set_view_window(0, 0, frame_width - 1, frame_height - 1);
  clear_view_window(0);
}

void empty_screen_tile_queue() { screen_tile_queue_head = screen_tile_queue_tail = 0; }

void draw_picture(int32_t x, int32_t y, int16_t tile, uint8_t flags, int32_t zoom) {
  put_tile(x, y, tile, 0, 0, flags, whole_frame(), 0, zoom);
}

bool key_typed() {
  // Events are serviced first so that a fresh key press can reach the queue.
  service_platform_events(0);
  return key_char_waiting();
}

void dispatch_messages() {
  if (menu_services().receive_game_packets) menu_services().receive_game_packets();
}

void wait_for_key() {
  // Drops keys typed earlier, which would end the wait at once.
  flush_key_chars();
  for (;;) {
    dispatch_messages();
    if (key_typed()) return;
  }
}

void lower_sound_locks() { clamp_sound_locks(); }

void silence_game() {
  mixer_drop_all_voices();
  lower_sound_locks();
}

int32_t clock_now() { return game_clock.load(std::memory_order_relaxed); }
void set_clock(int32_t value) { game_clock.store(value, std::memory_order_relaxed); }

}  // namespace tolmar
