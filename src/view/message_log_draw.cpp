// The message log and the quote drawn at the top of the play screen.
#include <algorithm>
#include <cstring>

#include "actors/game_settings.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "view/fonts.h"
#include "view/message_log.h"
#include "view/view_common.h"

namespace tolmar {

namespace {

constexpr int32_t LINE_SPACING = 8;
constexpr int32_t BAR_ROW_FULL_VIEW = 192;  // view size 0: nothing below the view
constexpr int32_t BAR_ROW = 155;
constexpr int32_t ENTRY_RAISE = 8;  // room for the message entry line
constexpr int16_t HOLDING_QUOTE_FIRST = 115;
constexpr int16_t HOLDING_QUOTE_LAST = 116;
constexpr int32_t HOLDING_QUOTE_LIFT = 4;
constexpr uint8_t FAINT_FLAGS = 27;    // translucent
constexpr uint8_t FAINTER_FLAGS = 59;  // the other translucency level

// Lines and quotes fade out over their last ticks.
uint8_t line_flags(int16_t timer) {
  if (timer >= 5) return TEXT_FLAGS;
  return timer >= 3 ? FAINT_FLAGS : FAINTER_FLAGS;
}

uint8_t quote_flags(int16_t timer) {
  if (timer >= 5) return TEXT_FLAGS;
  return timer == 2 ? FAINTER_FLAGS : FAINT_FLAGS;
}

bool line_showing(int32_t k) { return message_timers[k] >= 1 && message_lines[k][0] != '\0'; }

int32_t lines_showing() {
  int32_t k = 0;
  while (k < MESSAGE_LINE_COUNT && line_showing(k)) ++k;
  return k;
}

// The quote's row below the frag bar: one row of it per four players.
int32_t quote_row() {
  if (!multiplayer_match() || game_settings.view_size == 0) return 0;
  int32_t highest = highest_connected_player();
  if (highest <= 3) return 8;
  if (highest <= 8) return 16;
  return highest <= 12 ? 24 : 32;
}

void draw_quote() {
  if (!valid_player(viewed_player)) return;
  const PlayerState& p = players[viewed_player];
  if (p.quote_timer < 2 || p.quote_number < 0 || p.quote_number >= QUOTE_COUNT) return;
  int32_t y = quote_row();
  if (p.quote_number >= HOLDING_QUOTE_FIRST && p.quote_number <= HOLDING_QUOTE_LAST) {
    y = message_bar_y - HOLDING_QUOTE_LIFT - LINE_SPACING * lines_showing();
  }
  char text[QUOTE_BYTES + 1] = {};
  std::memcpy(text, quote_texts[p.quote_number], QUOTE_BYTES);
  draw_proportional_text(SCREEN_CENTRE_X, static_cast<int16_t>(y), text, 0, quote_flags(p.quote_timer));
}

}  // namespace

void draw_messages() {
  const bool full_view = game_settings.view_size < 1;
  const int32_t bottom = full_view ? BAR_ROW_FULL_VIEW : BAR_ROW;
  message_bar_y = std::min(message_bar_y, bottom);
  message_bar_goal = bottom;
  if (valid_player(local_player) && (players[local_player].flow_flags & FLOW_MESSAGE_ENTRY)) {
    message_bar_goal = bottom - ENTRY_RAISE;
  }
  for (int32_t k = 0; k < MESSAGE_LINE_COUNT && line_showing(k); ++k) {
    char text[MESSAGE_LINE_BYTES + 1] = {};
    std::memcpy(text, message_lines[k], MESSAGE_LINE_BYTES);
    draw_proportional_text(SCREEN_CENTRE_X, static_cast<int16_t>(message_bar_y - LINE_SPACING * k), text, 0,
                           line_flags(message_timers[k]));
  }
  draw_quote();
}

}  // namespace tolmar
