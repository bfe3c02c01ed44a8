#pragma once
// What the tick asks of a player's screen: the view border and status bar
// drawn again, the palette loaded again, a quote on the status bar, a shake
// of the view, the end of a look through a camera. The flags sit here, below the view that reads
// and clears them each frame, because the actors and the player code set
// them in the middle of the tick. Main thread only.
#include <cstdint>

namespace tolmar {

extern uint8_t redraw_border;
extern uint8_t redraw_status_bar;
extern uint8_t palette_changed;
// A flash (a shot's muzzle, an explosion) lights the view until the game
// clock reaches this; the view then fades back to the level's visibility.
extern int32_t flash_until_clock;

// Quote shown for this many ticks.
inline constexpr int16_t QUOTE_TICKS = 100;

// Puts the quote on the player's status bar when messages are on; quotes
// 115 and 116 hold the bar against others while they show. Asking again for
// the quote on show (other than 26) only renews its timer.
void show_player_quote(int16_t player, int16_t quote);

// Shakes the player's view: one draw of the game's generator; his pitch
// tips by 64, he looks and rolls to one side by half the distance of the
// draw's low byte from 128, and his view is centred again over 9 ticks.
// The byte drawn is returned.
int32_t shake_player_view(int16_t player);

// Brings a player who looks through a camera back to his own eyes: the
// position and yaw of the tick's start, his sector and palette again, and
// every camera of the active actors free for the next look.
void end_camera_view(int16_t player);

}  // namespace tolmar
