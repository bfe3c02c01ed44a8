#pragma once
// Right after a map is loaded, one walk over its sectors, marker sprites and
// walls turns the map maker's conventions into game state: the sky and the
// cloud ceilings, secret places and the exit point, shade cyclers, sector
// values carried by markers, the lights that switches control, mirrors and
// the animated walls; then every map sprite is set up by its picture. A full
// table ends the game with its message. Main thread only.
#include <cstdint>

namespace tolmar {

// The scan, with begin_level's entry flags. Ends the game with
// "\nToo many cycling sectors.", "\nToo many switches (64 max).",
// "\nToo many mirrors (64 max.)" or "\nToo many 'anim' walls (max 512.)".
void scan_level_objects(uint8_t entry_flags);
// The parallax sky of a sky picture (the scan's last sky sector decides).
void set_up_sky(int16_t tile);

}  // namespace tolmar
