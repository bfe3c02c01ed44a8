#pragma once
#include <string>

#include "grp_writer.h"

namespace sampledata {
// The game script files: "GAME.CON" and the "DEFS.CON" and "USER.CON" it
// includes; and "PHASES.CON", the simulation driver's script, which includes
// them too.
void add_script_files(GroupWriter& grp);
// Script text with every line feed preceded by a carriage return, as script
// files end their lines.
std::string with_crlf(const char* text);
// The includes and start-up values that the simulation driver's scripts
// begin with.
extern const char* const SIMULATION_PRELUDE;
// "EPISODE.CON": the sample episode's pick-ups, sounds and quotes.
extern const char* const EPISODE_CON;
// "EFFECTS.CON": the short scripted effects, each ending itself.
extern const char* const EFFECTS_CON;
// The players' own actor, at the end of "EPISODE.CON".
extern const char* const PLAYERS_CON;
// "SOUNDS.CON": the sounds the game plays by number beyond the others'.
extern const char* const SOUNDS_CON;
}
