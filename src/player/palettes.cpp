/*
 * Gives the palettes their one storage, zeroed until start-up.
 */
#include "player/palettes.h"

namespace tolmar {

uint8_t alt_palettes[ALT_PALETTE_COUNT][ALT_PALETTE_BYTES] = {};

}  // namespace tolmar
