// "EPISODE.CON", which GAME.CON includes: what the sample episode's levels
// need of the script beyond the creatures. Every pick-up picture gives what
// it stands for, and the doors, lifts and machines of the maps and the
// game's own fixed sounds have sounds to play.
#include "script_data.h"

namespace sampledata {

// Holds the script as one raw string, so every line up to the closing delimiter, comments
// included, is script text and not C++. Each pick-up actor waits for the player to come within
// 512, gives its item, shows a quote and ends in pickup_gone; the ammunition actors share the last
// two steps through ammo_taken, which therefore stands before them. ARM_SIDEARM, ARM_SCATTER,
// ARM_CHARGE, HEALTH_MAX, P_LIVE, the KIT_ names and pickup_gone are used but not defined in this
// text, so the including script must define them before the include. Sound number 166 is repeated
// as SND_DOOR in episode_wings.cpp, so change both together.
const char* const EPISODE_CON = R"CON(// EPISODE.CON - the pick-ups of the sample episode, the sounds of its
// doors, lifts and machines, and the quotes they show.

define ARM_RATTLER 3
define ARM_ROCKET 4
define ARM_SHRINK 6
define ARM_SPLITTER 7
define ARM_TRIPLINE 8
define ARM_FROST 9
define ARM_GROWER 11

define SIDEARM_PICKUP 21
define RATTLER_PICKUP 22
define ROCKET_PICKUP 23
define FROST_PICKUP 24
define SHRINK_PICKUP 25
define TRIPLINE_PICKUP 27
define SCATTER_PICKUP 28
define SPLITTER_PICKUP 29
define FROST_CELLS 37
define RATTLER_BELT 41
define SPLITTER_CELLS 42
define ROCKET_CRATE 44
define SIDEARM_BOX 45
define SHRINK_CELLS 46
define CHARGE_BAG 47
define GROWER_CELLS 48
define SCATTER_SHELLS 49
define TONIC_SMALL 51
define TONIC 52
define PLATING_VEST 54
define BREATHER_MASK 56
define GOGGLES 59
define AMBER_CARD 60
define TREAD_BOOTS 61
define TONIC_GREAT 100
define DECOY_BOX 1348

// The game's own sounds that the episode makes heard, then the maps' own.
define SND_SURFACE 25
define SND_DIVE 48
define SND_TELEPORT 70
define SND_SWITCH 76
define SND_DOOR 166
define SND_LIFT 167
define SND_PUMP_HUM 168
define SND_VIEWSCREEN 212
define SND_SCREAM 245

definesound SND_SURFACE BLIP.VOC 0 0 100 0 0
definesound SND_DIVE BLIP.VOC -200 -100 100 0 0
definesound SND_TELEPORT CHIME.VOC 100 200 150 0 0
definesound SND_SWITCH CLICK.WAV 0 0 120 0 0
definesound SND_DOOR HUM.WAV -300 -300 110 0 0
definesound SND_LIFT HUM.WAV -500 -500 110 0 0
definesound SND_PUMP_HUM HUM.WAV -700 -700 40 3 2048
definesound SND_VIEWSCREEN CLICK.WAV 200 200 120 0 0
definesound SND_SCREAM HUM.WAV 400 600 200 0 0

definequote 135 YOU GOT THE SIDEARM
definequote 136 YOU GOT THE RATTLER
definequote 137 YOU GOT THE LAUNCHER
definequote 138 YOU GOT THE FROST GUN
definequote 139 YOU GOT THE SHRINKER
definequote 140 YOU GOT TRIPLINES
definequote 141 YOU GOT THE SCATTER GUN
definequote 142 YOU GOT THE SPLITTER
definequote 143 AMMUNITION
definequote 144 TONIC
definequote 145 YOU GOT THE AMBER CARD
definequote 146 PLATING
definequote 147 A BREATHER
definequote 148 GOGGLES
definequote 149 TREADS
definequote 150 A DECOY

// A pick-up that gives a weapon with some rounds.
actor SIDEARM_PICKUP
  ifpdistl 512
    ifp P_LIVE
    {
      addweapon ARM_SIDEARM 24
      quote 135
      state pickup_gone
    }
enda

actor RATTLER_PICKUP
  ifpdistl 512
    ifp P_LIVE
    {
      addweapon ARM_RATTLER 50
      quote 136
      state pickup_gone
    }
enda

actor ROCKET_PICKUP
  ifpdistl 512
    ifp P_LIVE
    {
      addweapon ARM_ROCKET 5
      quote 137
      state pickup_gone
    }
enda

actor FROST_PICKUP
  ifpdistl 512
    ifp P_LIVE
    {
      addweapon ARM_FROST 30
      quote 138
      state pickup_gone
    }
enda

actor SHRINK_PICKUP
  ifpdistl 512
    ifp P_LIVE
    {
      addweapon ARM_SHRINK 10
      quote 139
      state pickup_gone
    }
enda

actor TRIPLINE_PICKUP
  ifpdistl 512
    ifp P_LIVE
    {
      addweapon ARM_TRIPLINE 2
      quote 140
      state pickup_gone
    }
enda

actor SCATTER_PICKUP
  ifpdistl 512
    ifp P_LIVE
    {
      addweapon ARM_SCATTER 10
      quote 141
      state pickup_gone
    }
enda

actor SPLITTER_PICKUP
  ifpdistl 512
    ifp P_LIVE
    {
      addweapon ARM_SPLITTER 15
      quote 142
      state pickup_gone
    }
enda

// Rounds for a weapon.
state ammo_taken
  quote 143
  state pickup_gone
ends

actor FROST_CELLS
  ifpdistl 512
  {
    addammo ARM_FROST 25
    state ammo_taken
  }
enda

actor RATTLER_BELT
  ifpdistl 512
  {
    addammo ARM_RATTLER 50
    state ammo_taken
  }
enda

actor SPLITTER_CELLS
  ifpdistl 512
  {
    addammo ARM_SPLITTER 15
    state ammo_taken
  }
enda

actor ROCKET_CRATE
  ifpdistl 512
  {
    addammo ARM_ROCKET 5
    state ammo_taken
  }
enda

actor SIDEARM_BOX
  ifpdistl 512
  {
    addammo ARM_SIDEARM 48
    state ammo_taken
  }
enda

actor SHRINK_CELLS
  ifpdistl 512
  {
    addammo ARM_SHRINK 5
    state ammo_taken
  }
enda

actor CHARGE_BAG
  ifpdistl 512
  {
    addammo ARM_CHARGE 5
    state ammo_taken
  }
enda

actor GROWER_CELLS
  ifpdistl 512
  {
    addammo ARM_GROWER 10
    state ammo_taken
  }
enda

actor SCATTER_SHELLS
  ifpdistl 512
  {
    addammo ARM_SCATTER 10
    state ammo_taken
  }
enda

// Tonics heal up to the limit; the great one past it.
actor TONIC_SMALL
  ifpdistl 512
    ifphealthl HEALTH_MAX
    {
      addphealth 10
      quote 144
      state pickup_gone
    }
enda

actor TONIC
  ifpdistl 512
    ifphealthl HEALTH_MAX
    {
      addphealth 30
      quote 144
      state pickup_gone
    }
enda

actor TONIC_GREAT
  ifpdistl 512
    ifp P_LIVE
    {
      addphealth 50
      quote 144
      state pickup_gone
    }
enda

// Kit that goes into the inventory.
// Braced for the same reason as the flask: the else stays with the inner if.
actor AMBER_CARD
  ifpdistl 512
  {
    ifpinventory KIT_KEY 0
      nullop
    else
    {
      addinventory KIT_KEY 0
      quote 145
      state pickup_gone
    }
  }
enda

actor PLATING_VEST
  ifpdistl 512
    ifpinventory KIT_PLATING 0
    {
      addinventory KIT_PLATING 100
      quote 146
      state pickup_gone
    }
enda

actor BREATHER_MASK
  ifpdistl 512
    ifpinventory KIT_BREATHER 6400
    {
      addinventory KIT_BREATHER 6400
      quote 147
      state pickup_gone
    }
enda

actor GOGGLES
  ifpdistl 512
    ifpinventory KIT_GOGGLES 1200
    {
      addinventory KIT_GOGGLES 1200
      quote 148
      state pickup_gone
    }
enda

actor TREAD_BOOTS
  ifpdistl 512
    ifpinventory KIT_TREADS 2000
    {
      addinventory KIT_TREADS 2000
      quote 149
      state pickup_gone
    }
enda

actor DECOY_BOX
  ifpdistl 512
    ifpinventory KIT_DECOY 2400
    {
      addinventory KIT_DECOY 2400
      quote 150
      state pickup_gone
    }
enda
)CON";

}  // namespace sampledata
