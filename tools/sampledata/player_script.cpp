// The players' own actor: a player's sprite takes the hits of weapons and
// blasts, his own among them, and a ceiling that comes down on him crushes
// him. A dead player goes on with Open (Fire counts as Open once he is dead):
// in a game of several at a start spot, alone at his last save or, without
// one, at the start of the level.
#include "script_data.h"

namespace sampledata {

const char* const PLAYERS_CON = R"CON(
// The players' sprites.
actor PLAYER_BODY
  ifdead
  {
    ifhitspace
      resetplayer
    break
  }
  ifsquished
  {
    palfrom 48 63 0 0
    guts GRIT 8
    strength 0
    break
  }
  ifhitweapon
    palfrom 24 48 0 0
enda
)CON";

}  // namespace sampledata
