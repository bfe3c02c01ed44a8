/*
 * Takes a chat line from typing to sending, one step per frame, with the local player's flow flags
 * and chat_recipient remembering the step between frames. Frames edit chat_text until Enter sets
 * the recipient flag; then the list of players is drawn each frame until a key moves
 * chat_recipient away from -1, and the following frame sends. With fewer than three players, or
 * when tics_per_packet is 4, the list is skipped. Sending or giving up clears both flags, and
 * sending also sets chat_recipient back to -1 for the next line.
 */
#include "game/chat_entry.h"

#include <cstdio>
#include <cstring>

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "actors/player_screen.h"
#include "game/game_session.h"
#include "game/messages.h"
#include "platform/input.h"
#include "view/fonts.h"
#include "view/message_log.h"
#include "view/text_entry.h"

namespace tolmar {

char chat_text[CHAT_TEXT_LENGTH + 1] = {};
int32_t chat_recipient = -1;

namespace {

constexpr uint8_t SMALL_TEXT_REMAP = 26;
constexpr int8_t SHADOW_SHADE = 26;

PlayerState& local() { return players[local_player & (MAX_PLAYERS - 1)]; }
int16_t chat_y() { return game_settings.view_size > 0 ? 155 : 192; }

void end_entry() {
  local().flow_flags &= static_cast<uint8_t>(~(FLOW_MESSAGE_ENTRY | FLOW_CHOOSE_RECIPIENT));
}

void type_line() {
  int16_t done = edit_text_line(SCREEN_CENTRE_X, chat_y(), chat_text, CHAT_TEXT_LENGTH, 1);
  if (done == 1) {
    // Uses up the key press, so code that polls key_down does not act on the same Enter.
    key_down[SCAN_ENTER] = 0;
    local().flow_flags |= FLOW_CHOOSE_RECIPIENT;
  } else if (done == -1) {
    end_entry();
  } else {
    redraw_border = 1;
  }
}

void small_line_with_shadow(int16_t x, int16_t y, const char* text) {
  draw_small_text_shaded(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), text, SHADOW_SHADE,
                         SMALL_TEXT_REMAP, TEXT_FLAGS);
  draw_small_text_shaded(x, y, text, 0, SMALL_TEXT_REMAP, TEXT_FLAGS);
}

void draw_recipient_choice() {
  draw_proportional_text(SCREEN_CENTRE_X, 50, "SEND MESSAGE TO...", 0, TEXT_FLAGS);
  int16_t y = 58;
  // The row position moves in the loop header, so the local player's row, which leaves by
  // continue, still takes its 7 pixels, and y ends below the last row for the ESC line.
  for (int16_t p = first_player; valid_player(p); p = next_player_in_chain(p), y = static_cast<int16_t>(y + 7)) {
    if (p == local_player) {
      small_line_with_shadow(120, y, "A/ENTER - ALL");
      continue;
    }
    char line[64];
    std::snprintf(line, sizeof line, "      %d - %s", p + 1, game_settings.player_names[p]);
    small_line_with_shadow(114, y, line);
  }
  small_line_with_shadow(116, y, "    ESC - Abort");
  draw_proportional_text(SCREEN_CENTRE_X, chat_y(), chat_text, 0, TEXT_FLAGS);
}

void choose_recipient() {
  draw_recipient_choice();
  if (!key_char_waiting()) return;
  uint8_t c = get_key_char();
  // The player count stands for everybody. Digits count from 1 on screen and from 0 inside, so '3'
  // gives 2. Escape lies below '0' and gives -2, since -1 would keep the list open.
  if (c == 13 || c == 'A' || c == 'a')
    chat_recipient = game_settings.player_count;
  else if (c > '0')
    chat_recipient = c - '1';
  else
    chat_recipient = -2;
  // The keys that answer the list are released here, so that they do not also act as game keys.
  for (uint8_t k = SCAN_TOP_ROW_1; k < SCAN_TOP_ROW_1 + 8; ++k) key_down[k] = 0;
  key_down[SCAN_A] = 0;
  key_down[SCAN_ESCAPE] = 0;
  key_down[SCAN_ENTER] = 0;
}

void send_line() {
  int32_t count = game_settings.player_count;
  // With one or two players, 2 is at least the count, which leads to the branch for everybody.
  if (count < 3) chat_recipient = 2;
  std::snprintf(chat_line, sizeof chat_line, "%s: %s", game_settings.player_names[local_player & 15], chat_text);
  uint8_t message[CHAT_LINE_BYTES] = {MSG_CHAT};
  auto length = static_cast<int32_t>(std::strlen(chat_line));
  std::memcpy(message + 1, chat_line, static_cast<size_t>(length));
  // When tics_per_packet is 4 the list was never shown and chat_recipient may still be -1, so that
  // test has to stand beside the count. A negative recipient otherwise matches neither branch and
  // the line is dropped.
  if (tics_per_packet == 4 || chat_recipient >= count) {
    // The length counts the type byte and the text, without the closing zero.
    send_to_other_players(message, length + 1);
    add_message_line(chat_line);
    message_bar_y += 8;
    message_bar_goal = message_bar_y;
  } else if (chat_recipient >= 0) {
    send_to_player(static_cast<int16_t>(chat_recipient), message, length + 1);
  }
  chat_recipient = -1;
  end_entry();
}

}  // namespace

void enter_chat_message() {
  if (!(local().flow_flags & FLOW_CHOOSE_RECIPIENT)) return type_line();
  if (chat_recipient == -1 && game_settings.player_count > 2 && tics_per_packet != 4) return choose_recipient();
  send_line();
}

}  // namespace tolmar
