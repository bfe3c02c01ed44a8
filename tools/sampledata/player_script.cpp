// The players' own actor: in a game of several players a player's sprite
// takes the hits of the others' weapons, so that they can score. Alone, the
// player stays as the sample levels have always had him.
#include "script_data.h"

namespace sampledata {

const char* const PLAYERS_CON = R"CON(
// The players' sprites: hurt by weapons only in a game of several.
actor PLAYER_BODY
  ifmultiplayer
    ifhitweapon
      nullop
enda
)CON";

}  // namespace sampledata
