// The sample game script: "GAME.CON" with the "DEFS.CON" and "USER.CON" it
// includes. Written for the sample world; every keyword of the language is
// used at least once, and the whole compiles without a warning. Lines end in
// a carriage return and a line feed, as script files do.
#include "script_data.h"

#include <string>

namespace sampledata {

namespace {

// Keeps the sample scripts as raw string literals and packs them into the archive under the names
// their include lines ask for. GAME.CON is one root script: it reads DEFS.CON for names of
// numbers, USER.CON for values, sounds and songs, and then the remaining pieces. PHASES.CON is a
// second root that shares DEFS.CON and USER.CON but none of the creatures. Names defined in those
// two are used by the scripts read after them, so the order of the includes matters. The literals
// hold bare line feeds, and each file added here gets its carriage returns from with_crlf.
const char* const DEFS_CON = R"CON(// DEFS.CON - names for the numbers of the Tolmar sample script.
// GAME.CON and USER.CON read as words because of this file.

/* Pictures. The creatures of the sample world stand on the pictures
   that the game treats as enemies; the rest are pick-ups and effects. */
define PLAYER_BODY 1405
define GRAVELMITE 1680
define GRAVELMITE_HUSK 1682
define LAMPHOUND 1920
define SPOREHEAD 2000
define WICKSTALKER 2120
define LANTERNBUG 4900
define HARBOURBELL 4910
define TIDEJAR 4920
define FIRSTAID_PACK 53
define THRUSTER_PACK 57
define OIL_FLASK 55
define SIDEARM_CLIP 40
define EMBER 1641
define BLAST_CLOUD 1890
define SCORCH_MARK 2219
define SPLASH 1380
define GLOW_RETURN 1630
define RESPAWN_MARK 3190
define GRIT 2286
define CRATE_SPLINTER 1226
define SPORE_PUFF 2230
define HOUND_SHOT 2240

// Sounds.
define SND_MITE_SPOTS 111
define SND_MITE_CHIRP 112
define SND_MITE_BITE 113
define SND_MITE_POP 114
define SND_HOUND_SPOTS 136
define SND_HOUND_BARK 137
define SND_HOUND_WHINE 138
define SND_SPORE_SPOTS 121
define SND_SPORE_COUGH 122
define SND_WICK_SPOTS 117
define SND_WICK_HUM 118
define SND_BELL_TOLL 400
define SND_JAR_SLOSH 401
define SND_BUG_BUZZ 402
define SND_PICKUP 210
define SND_BLAST 14
define SND_THUD 158
define SND_SPLAT 69
define SND_LOW_HEALTH 229
define SND_HARBOUR_WIND 403
// The sounds the game itself plays: weapons, landings and the menus.
define SND_MENU_MOVE 0
define SND_RICOCHET 1
define SND_MENU_CHOOSE 2
define SND_PISTOL 3
define SND_CLIP_OUT 4
define SND_CLIP_IN 5
define SND_CHAINGUN 6
define SND_ROCKET 7
define SND_FREEZER 10
define SND_SHRINKER 11
define SND_THROW 15
define SND_LAND 42
define SND_SHOTGUN 109
define SND_SHOTGUN_COCK 169
define SND_LAND_HURT 200
define SND_WEAPON_UP 219
define SND_MENU_BACK 243
define SND_GROWER 388

// Move flags: how an actor turns and keeps its speed.
define F_FACE 1
define F_SPEED 2
define F_HEIGHT 4
define F_RANDOM_TURN 8
define F_TURN 16
define F_SPIN 32
define F_LEAD 64
define F_WANDER 128
define F_HOP 256
define F_HUNT 512
define F_HUNT_OWNED 1024
define F_DODGE 4096

// What 'ifp' may ask about the nearest player.
define P_STILL 1
define P_WALK 2
define P_RUN 4
define P_CROUCH 8
define P_RISING 16
define P_HIGH_JUMP 32
define P_ABOVE 64
define P_BACK_WALK 128
define P_BACK_RUN 256
define P_KICK 512
define P_SMALL 1024
define P_THRUSTING 2048
define P_TONIC 4096
define P_GROUNDED 8192
define P_LIVE 16384
define P_LIFELESS 32768
define P_LOOKS_AT_ME 65536

// Kit codes of 'addinventory' and 'ifpinventory'.
define KIT_TONIC 0
define KIT_PLATING 1
define KIT_BREATHER 2
define KIT_DECOY 3
define KIT_THRUSTER 4
define KIT_KEY 6
define KIT_GOGGLES 7
define KIT_FIRSTAID 9
define KIT_TREADS 10

// Weapon numbers.
define ARM_BOOT 0
define ARM_SIDEARM 1
define ARM_SCATTER 2
define ARM_CHARGE 5
)CON";

// The start-up values count by their place in the gamestartup lists of GAME_CON and
// SIMULATION_PRELUDE, not by their names, so a value added or dropped here must change in both
// lists at the same place. UNUSED_SLOT therefore has to stay: it holds the fifth of 30 places, and
// without it RESPAWN_TICKS would be read as the fifth value and all later ones would move up too.
// HEALTH_MAX has a second use, as the amount that FIRSTAID_PACK tests for and gives, so changing
// its 100 changes the pick-up as well.
const char* const USER_CON = R"CON(// USER.CON - the values and names a player may want to change.

// Start-up values, in the order 'gamestartup' reads them.
define VISIBILITY_DEFAULT 512
define SPAWNED_STRENGTH 24
define HEALTH_MAX 100
define PLATING_START 0
define UNUSED_SLOT 768
define RESPAWN_TICKS 768
define FRICTION 52224
define GRAVITY 176
define BLAST_CASK 1780
define BLAST_CHARGE 1400
define BLAST_ROCKET 2048
define BLAST_TRIPLINE 2560
define BLAST_MINE 1780
define BLAST_SEEKER 2048
define BLAST_CRATE 1024
define AMMO_SIDEARM 180
define AMMO_SCATTER 40
define AMMO_RATTLER 160
define AMMO_ROCKET 40
define AMMO_CHARGE 40
define AMMO_SHRINK 60
define AMMO_SPLITTER 90
define AMMO_TRIPLINE 12
define AMMO_FROST 90
define AMMO_GROWER 60
define BREAKABLE_PROPS 1
define EMBER_BOUNCES 3
define EMBER_HURTS_OWNER 1
define BODY_QUEUE 32
define GLASS_DRAW_MODE 0

// Strength of the creatures.
define MITE_STRENGTH 12
define HOUND_STRENGTH 40
define SPORE_STRENGTH 30
define WICK_STRENGTH 60
define BUG_STRENGTH 8

definevolumename 0 The Lantern Coast
definevolumename 1 Under Tolmar
definevolumename 2 The Glass Orchard
definevolumename 3 Last Harbour

defineskillname 0 Stroll
defineskillname 1 Wander
defineskillname 2 March
defineskillname 3 Storm
defineskillname 4 Black Tide

// The sample episode (EPISODE.CON has what its levels need), then the
// older sample maps.
definelevelname 0 0 E1L1.MAP 02:00 00:50 Harbour Gate
definelevelname 0 1 E1L2.MAP 03:00 01:20 Pump Works
definelevelname 0 2 E1L3.MAP 03:30 01:40 Beacon Shaft
definelevelname 0 3 LEVEL1.MAP 02:30 01:10 Lantern Yard
definelevelname 0 4 TSKY.MAP 01:30 00:50 Open Sky
definelevelname 0 5 TPILLAR.MAP 01:45 00:55 The Pillar Hall
definelevelname 1 0 TMASKED.MAP 02:00 01:00 Screened Galleries
definelevelname 1 1 TMIRROR.MAP 02:15 01:05 Hall Of Glass
definelevelname 1 2 TSPRITES.MAP 02:45 01:20 The Crowded Quay
definelevelname 1 3 TROOM.MAP 00:45 00:20 A Plain Room
definelevelname 1 4 TPORTAL.MAP 01:00 00:30 Through The Arch
definelevelname 1 5 TSLOPE.MAP 01:15 00:40 Slipway

definequote 1 FULL CHART HIDDEN
definequote 2 SWITCHED OFF
definequote 3 FIRST AID PACK
definequote 4 THE DOOR IS BARRED
definequote 5 EVERYTHING YOU CAN CARRY
definequote 6 TREADS
definequote 7 THE PLATE GIVES WAY
definequote 8 THE DOOR IS FREE AGAIN
definequote 9 YOU FOUND A HIDDEN PLACE
definequote 10 CRUSHED
definequote 12 TONIC TAKEN
definequote 15 SWITCHED ON
definequote 17 NOTHING CAN HURT YOU NOW
definequote 18 YOU CAN BE HURT AGAIN
definequote 20 CROSSHAIR ON
definequote 21 CROSSHAIR OFF
definequote 22 VIEW CHANGED
definequote 23 MESSAGES ON
definequote 24 MESSAGES OFF
definequote 26 NO SONG
definequote 29 BRIGHTNESS 1
definequote 30 BRIGHTNESS 2
definequote 31 BRIGHTNESS 3
definequote 32 BRIGHTNESS 4
definequote 33 BRIGHTNESS 5
definequote 37 EVERYTHING SPEEDS UP
definequote 44 MOUSE AIMING OFF
definequote 45 MOUSE AIMING ON
definequote 47 DECOY SENT OUT
definequote 48 DECOY CALLED BACK
definequote 49 NO DECOY LEFT
definequote 50 NO THRUSTER FUEL
definequote 52 THRUSTER ON
definequote 53 THRUSTER OFF
definequote 70 THE PAD WANTS THE AMBER KEY
definequote 71 THE PAD WANTS THE GREEN KEY
definequote 72 THE PAD WANTS THE VIOLET KEY
definequote 73 WEAPON STOWED
definequote 74 WEAPON READY
definequote 75 TREADS KEEP YOUR FEET DRY
definequote 76 BREATHER ON
definequote 79 A FEATHER FALLS
definequote 80 KICK
definequote 81 WEAPONS OF OTHER PLAYERS SHOWN
definequote 82 WEAPONS OF OTHER PLAYERS HIDDEN
definequote 83 MAP FOLLOWS YOU
definequote 84 MAP SCROLLS FREELY
definequote 85 RUN MODE OFF
definequote 86 RUN MODE ON
definequote 88 THRUSTER PACK
definequote 89 BREATHER
definequote 90 TONIC
definequote 91 DECOY
definequote 96 BRIGHTNESS 6
definequote 97 BRIGHTNESS 7
definequote 98 BRIGHTNESS 8
definequote 99 A WISP PASSES BY
definequote 100 EVERY LOCK OPENS
definequote 101 GOGGLES
definequote 102 THE HARBOUR IS QUIET
definequote 103 SCREEN SAVED
definequote 105 NOTHING TO SEE HERE
definequote 106 GOGGLES ON
definequote 107 GOGGLES OFF
definequote 109 FIRST PERSON VIEW
definequote 110 THIRD PERSON VIEW
definequote 111 FULL CHART SHOWN
definequote 112 WALLS STOP YOU AGAIN
definequote 113 YOU WALK THROUGH WALLS
definequote 114 THAT SAVE IS FROM ANOTHER VERSION
definequote 115 ANOTHER PLAYER KILLED YOU
definequote 116 YOU KILLED ANOTHER PLAYER
definequote 118 NOT WHILE YOU ARE DEAD
definequote 119 EVERY WEAPON
definequote 120 EVERY ITEM
definequote 121 EVERY KEY
definequote 122 GAME SAVED
definequote 124 THAT SAVE IS FOR ANOTHER NUMBER OF PLAYERS
definequote 130 YOU FOUND A FIRST AID PACK
definequote 131 YOU FOUND A THRUSTER PACK
definequote 132 YOU FOUND LAMP OIL
definequote 133 YOU FOUND A SIDEARM CLIP
definequote 134 THE BELL ANSWERS

// Sounds: number, file, lowest and highest pitch, priority, flags, distance.
definesound SND_BLAST BLAST.VOC 0 0 200 0 0
definesound SND_SPLAT SPLAT.VOC -64 64 100 0 0
definesound SND_MITE_SPOTS MITESPOT.VOC -128 128 110 0 0
definesound SND_MITE_CHIRP BLIP.VOC -256 256 80 0 0
definesound SND_MITE_BITE MITEBITE.VOC 0 0 90 0 0
definesound SND_MITE_POP MITEPOP.VOC -64 64 100 0 0
definesound SND_SPORE_SPOTS SPORSPOT.VOC 0 0 110 0 0
definesound SND_SPORE_COUGH SPORCOUG.VOC -128 0 90 0 0
definesound SND_WICK_SPOTS WICKSPOT.VOC 0 0 120 0 0
definesound SND_WICK_HUM WICKHUM.VOC 0 0 60 1 512
definesound SND_HOUND_SPOTS HOUNSPOT.VOC 0 0 120 0 0
definesound SND_HOUND_BARK HOUNBARK.VOC -200 200 100 0 0
definesound SND_HOUND_WHINE HOUNWHIN.VOC 0 0 100 4 0
definesound SND_THUD CLICK.WAV -100 100 80 0 0
definesound SND_PICKUP CHIME.VOC 0 0 150 0 0
definesound SND_LOW_HEALTH HEARTBT.VOC 0 0 250 128 0
definesound SND_BELL_TOLL BELLTOLL.VOC 0 0 140 16 0
definesound SND_JAR_SLOSH JARSLOSH.VOC -50 50 70 8 0
definesound SND_BUG_BUZZ HUM.WAV 0 300 50 1 1024
definesound SND_HARBOUR_WIND WIND.VOC 0 0 30 17 0
definesound SND_MENU_MOVE TICK.VOC 0 0 250 0 0
definesound SND_RICOCHET RICOCHET.VOC -200 200 60 0 0
definesound SND_MENU_CHOOSE CLICK.WAV 0 0 250 0 0
definesound SND_PISTOL PISTOL.VOC -64 64 160 0 0
definesound SND_CLIP_OUT TICK.VOC -100 0 120 0 0
definesound SND_CLIP_IN TICK.VOC 0 100 120 0 0
definesound SND_CHAINGUN PISTOL.VOC 100 200 150 0 0
definesound SND_ROCKET ROCKET.VOC 0 0 170 0 0
definesound SND_FREEZER ZAP.VOC -300 -200 150 0 0
definesound SND_SHRINKER ZAP.VOC 200 300 150 0 0
definesound SND_THROW WHOOSH.VOC 0 0 120 0 0
definesound SND_LAND CLICK.WAV -400 -300 80 0 0
definesound SND_SHOTGUN SHOTGUN.VOC -32 32 170 0 0
definesound SND_SHOTGUN_COCK TICK.VOC -300 -200 130 0 0
definesound SND_LAND_HURT SPLAT.VOC -200 -100 120 0 0
definesound SND_WEAPON_UP TICK.VOC -200 -200 120 0 0
definesound SND_MENU_BACK BLIP.VOC 0 0 250 0 0
definesound SND_GROWER ZAP.VOC -100 100 150 0 0

// Songs: the front screens, then the levels of each volume.
music 0 HARBOUR.MID BRIEFING.MID DOCKSIDE.MID ENDING.MID
music 1 LANTERN.MID ARCHWAY.MID SLIPWAY.MID PLAIN.MID OPENSKY.MID PILLARS.MID
music 2 GALLERY.MID GLASS.MID QUAYSIDE.MID PLAIN.MID ARCHWAY.MID SLIPWAY.MID
)CON";

// Actions, moves, behaviours and states stand above the lines that use them. The creatures with a
// death animation test for it before ifhitweapon and leave with break, so a hit on a falling
// creature cannot count a second kill. The wait matches the animation: A_MITE_DIE has 4 frames and
// ends at ifactioncount 4, A_HOUND_DIE has 5 and ends at 5, so a changed frame count needs both
// numbers changed. A gravelmite starts to flee within 1024 of a running player but hunts again
// only beyond 4096, which keeps it from wavering at one distance.
const char* const GAME_CON = R"CON(// GAME.CON - the Tolmar sample script.
// A lantern-lit harbour town and the small creatures that climb out of its
// drains at night. Written for the project's sample data.

include DEFS.CON
include USER.CON
include SOUNDS.CON

betaname Tolmar sample script, first cut

gamestartup
  VISIBILITY_DEFAULT SPAWNED_STRENGTH HEALTH_MAX PLATING_START UNUSED_SLOT
  RESPAWN_TICKS FRICTION GRAVITY
  BLAST_CASK BLAST_CHARGE BLAST_ROCKET BLAST_TRIPLINE BLAST_MINE BLAST_SEEKER BLAST_CRATE
  AMMO_SIDEARM AMMO_SCATTER AMMO_RATTLER AMMO_ROCKET AMMO_CHARGE
  AMMO_SHRINK AMMO_SPLITTER AMMO_TRIPLINE AMMO_FROST AMMO_GROWER
  BREAKABLE_PROPS EMBER_BOUNCES EMBER_HURTS_OWNER BODY_QUEUE GLASS_DRAW_MODE

/* Animations: first frame, frames, views, step, ticks a frame.
   A missing value counts as 0. */
action A_STILL
action A_MITE_CRAWL 0 4 5 1 12
action A_MITE_BITE 20 2 5 1 10
action A_MITE_HURT 30 1 1
action A_MITE_DIE 31 4 1 1 14
action A_MITE_HUSK 35 1 1 1 1
action A_HOUND_PROWL 0 4 5 1 10
action A_HOUND_SHOOT 20 2 5 1 16
action A_HOUND_DIE 40 5 1 1 12
action A_SPORE_DRIFT 0 2 1 1 20
action A_WICK_STAND 0 1 5
action A_WICK_STRIDE 5 4 5 1 8
action A_BUG_GLOW 0 2 1 1 6
action A_BELL_SWING 0 3 1 1 18

// Moves: horizontal speed, vertical speed.
move MV_STOP
move MV_MITE_CRAWL 96
move MV_MITE_RUSH 160
move MV_HOUND_PROWL 120 0
move MV_SPORE_DRIFT 40 -16
move MV_WICK_STRIDE 200 0
move MV_BUG_HOVER 64 -8

// Behaviours: action, move, then the move flags.
ai AI_MITE_HUNT A_MITE_CRAWL MV_MITE_CRAWL F_FACE F_SPEED
ai AI_MITE_FLEE A_MITE_CRAWL MV_MITE_RUSH F_WANDER F_SPEED F_RANDOM_TURN
ai AI_HOUND_STALK A_HOUND_PROWL MV_HOUND_PROWL F_HUNT F_SPEED F_DODGE
ai AI_HOUND_AIM A_HOUND_SHOOT MV_STOP F_LEAD
ai AI_SPORE_DRIFT A_SPORE_DRIFT MV_SPORE_DRIFT F_TURN F_SPEED F_HEIGHT
ai AI_WICK_GUARD A_WICK_STAND MV_STOP
ai AI_WICK_CHASE A_WICK_STRIDE MV_WICK_STRIDE F_HUNT_OWNED F_FACE F_HOP F_SPEED

// Shared behaviour.

state hurt_flash
  palfrom 16 32
  wackplayer
ends

state check_squashed
  ifsquished
  {
    guts GRIT 4
    addkills 1
    killit
  }
ends

// A creature that has fallen still keeps its husk a while, then it goes;
// where creatures come back, a glow marks the spot first.
state husk_rest
  ifrespawn
  {
    ifcount 900
    {
      spawn GLOW_RETURN
      respawnhitag
      killit
    }
  }
  else
    ifactioncount 3
      resetactioncount
  break
ends

state mite_dies
  sound SND_MITE_POP
  debris GRIT 3
  addkills 1
  cstat 0
  action A_MITE_DIE
ends

state mite_bitten
  ifdead
    state mite_dies
  else
  {
    action A_MITE_HURT
    ifwasweapon EMBER
      spritepal 2
    ifspawnedby LAMPHOUND
      addstrength 4
    sound SND_MITE_CHIRP
  }
ends

actor GRAVELMITE MITE_STRENGTH A_MITE_CRAWL MV_MITE_CRAWL F_FACE F_SPEED
  fall
  state check_squashed
  ifaction A_MITE_HUSK
  {
    state husk_rest
    break
  }
  ifaction A_MITE_DIE
  {
    ifactioncount 4
    {
      cactor GRAVELMITE_HUSK
      action A_MITE_HUSK
    }
    break
  }
  ifhitweapon
    state mite_bitten
  ifai 0
    ai AI_MITE_HUNT
  ifai AI_MITE_HUNT
  {
    ifpdistl 1024
    {
      ifp P_STILL P_WALK P_CROUCH
      {
        ifcanshoottarget
          ifrnd 48
          {
            action A_MITE_BITE
            sound SND_MITE_BITE
            addphealth -2
            pstomp
          }
      }
      else ifp P_RUN P_BACK_RUN
        ai AI_MITE_FLEE
    }
    ifnotmoving
      ifrnd 16
        move MV_MITE_RUSH F_RANDOM_TURN F_SPEED
  }
  ifai AI_MITE_FLEE
    ifpdistg 4096
      ai AI_MITE_HUNT
  ifmove MV_MITE_RUSH
    ifcount 30
    {
      move MV_MITE_CRAWL F_FACE F_SPEED
      resetcount
    }
  ifcansee
    soundonce SND_MITE_CHIRP
enda

actor LAMPHOUND HOUND_STRENGTH A_HOUND_PROWL
  fall
  state check_squashed
  ifaction A_HOUND_DIE
  {
    ifactioncount 5
    {
      spawn SCORCH_MARK
      money 2
      killit
    }
    break
  }
  ifhitweapon
  {
    ifdead
    {
      stopsound SND_HOUND_BARK
      sound SND_HOUND_WHINE
      addkills 1
      action A_HOUND_DIE
      break
    }
    state hurt_flash
    ifstrength 10
    {
      strength 10
      ai AI_HOUND_STALK
    }
  }
  ifai 0
  {
    ai AI_HOUND_STALK
    count 0
  }
  ifai AI_HOUND_AIM
  {
    ifactioncount 2
    {
      shoot HOUND_SHOT
      sound SND_HOUND_BARK
      ai AI_HOUND_STALK
    }
    break
  }
  ifbulletnear
    move MV_HOUND_PROWL F_DODGE F_SPEED
  ifcanseetarget
    ifpdistl 8192
      ifpdistg 1536
        ifangdiffl 256
          ifrnd 8
            ai AI_HOUND_AIM
  ifphealthl 20
    ifpinventory KIT_FIRSTAID 0
      soundonce SND_HOUND_BARK
  ifgapzl 24
    sizeto 30 24
  iffloordistl 8
    ifceilingdistl 128
      ifawayfromwall
        cstator 257
  sleeptime 300
enda

actor SPOREHEAD SPORE_STRENGTH A_SPORE_DRIFT MV_SPORE_DRIFT F_TURN F_SPEED F_HEIGHT
  ifhitweapon
  {
    ifdead
    {
      hitradius 1024 8 12 16 20
      lotsofglass 6
      sound SND_SPORE_COUGH
      killit
    }
    getlastpal
  }
  ifinwater
  {
    spawn SPLASH
    killit
  }
  ifonwater
    move MV_STOP
  ifoutside
    ifinspace
      nullop
  ifinouterspace
    tip
  ifcount 120
  {
    ifrnd 128
      spawn SPORE_PUFF
    resetcount
  }
  ai AI_SPORE_DRIFT
enda

useractor 2 WICKSTALKER WICK_STRENGTH A_WICK_STAND MV_STOP
  fall
  ifactornotstayput
    ai AI_WICK_CHASE
  ifai AI_WICK_GUARD
    ifhitspace
      ai AI_WICK_CHASE
  ifhitweapon
  {
    ifdead
    {
      mikesnd
      mail 3
      paper 3
      addkills 1
      endofgame 90
      killit
    }
    sound SND_WICK_SPOTS
  }
  ifpdistl 768
  {
    pkick
    palfrom 20 40 0 0
    ifmultiplayer
      resetplayer
  }
  ifp P_LOOKS_AT_ME
    ifp P_ABOVE P_HIGH_JUMP P_RISING
      quote 134
  clipdist 48
  sizeat 40 40
enda

useractor 1 LANTERNBUG BUG_STRENGTH A_BUG_GLOW MV_BUG_HOVER F_SPIN F_HEIGHT
  ifspritepal 0
    spritepal 8
  ifnosounds
    soundonce SND_BUG_BUZZ
  ifhitweapon
    killit
enda

// Pick-ups.

state pickup_gone
  sound SND_PICKUP
  ifrespawn
  {
    spawn RESPAWN_MARK
    cstat 32768
    count 0
  }
  else
    killit
ends

actor FIRSTAID_PACK
  ifpdistl 512
    ifp P_LIVE
      ifpinventory KIT_FIRSTAID HEALTH_MAX
      {
        addinventory KIT_FIRSTAID HEALTH_MAX
        quote 130
        state pickup_gone
      }
enda

actor THRUSTER_PACK
  ifpdistl 512
    ifpinventory KIT_THRUSTER 1600
    {
      addinventory KIT_THRUSTER 1600
      quote 131
      state pickup_gone
    }
enda

// The braces keep the else with the inner if: without them the distance
// test would end before the else, and a far player would take the flask.
actor OIL_FLASK
  ifpdistl 512
  {
    ifgotweaponce 0
      nullop
    else
    {
      addweapon ARM_CHARGE 2
      quote 132
      state pickup_gone
    }
  }
enda

actor SIDEARM_CLIP
  ifpdistl 512
  {
    addammo ARM_SIDEARM 24
    quote 133
    ifp P_KICK P_SMALL P_THRUSTING P_TONIC P_GROUNDED P_LIFELESS P_BACK_WALK
      nullop
    state pickup_gone
  }
enda

// Things that only stand there.

useractor 0 HARBOURBELL 0 A_BELL_SWING
  ifhitweapon
  {
    globalsound SND_BELL_TOLL
    operate
    debug 1
  }
enda

actor TIDEJAR 20
  ifhitweapon
  {
    ifstrength 0
    {
      sound SND_JAR_SLOSH
      spawn SPLASH
      tossweapon
      killit
    }
  }
  ifactor TIDEJAR
    ifrnd 2
      stopsound SND_JAR_SLOSH
enda

include EPISODE.CON
include EFFECTS.CON
)CON";

// Only script comments, kept apart from the prelude so that they can open the file while
// SIMULATION_PRELUDE stays free of text that belongs to this one script.
const char* const PHASES_HEAD = R"CON(// PHASES.CON - the simulation driver's script: one beacon that wakes,
// wanders, circles, rests and goes out, saying "debug" at each phase.
// The driver runs it on TPHASES.MAP and prints what it says.

)CON";

// Each behaviour hands over to the next, so the beacon says 1 on its first run, 2 when ifcount 30
// holds while it wanders, 3 when ifcount 40 holds while it circles, and 4 at ifactioncount 6 while
// it rests. The random branches change only its size and its cstat, never the phase, so the order
// of the numbers does not hang on chance. The debug 99 stands behind killit and is said only if
// the script runs on past it. PHASE_BEACON is defined here because DEFS.CON has no name for it.
const char* const PHASES_BODY = R"CON(
define PHASE_BEACON 4950

action A_BEACON_GLOW 0 2 1 1 4
move MV_BEACON_STILL
move MV_BEACON_DRIFT 96
move MV_BEACON_SWEEP 160 -8
ai AI_BEACON_WANDER A_BEACON_GLOW MV_BEACON_DRIFT F_FACE F_SPEED
ai AI_BEACON_CIRCLE A_BEACON_GLOW MV_BEACON_SWEEP F_SPIN F_SPEED F_HEIGHT
ai AI_BEACON_REST A_BEACON_GLOW MV_BEACON_STILL

state beacon_flicker
  ifrnd 96
    sizeto 48 24
  else
    sizeto 32 32
ends

useractor 1 PHASE_BEACON 10 A_BEACON_GLOW
  fall
  ifai 0
  {
    debug 1
    ai AI_BEACON_WANDER
  }
  ifai AI_BEACON_WANDER
  {
    ifcansee
      ifrnd 64
        cstator 256
    ifcount 30
    {
      debug 2
      ai AI_BEACON_CIRCLE
    }
  }
  ifai AI_BEACON_CIRCLE
  {
    state beacon_flicker
    ifcount 40
    {
      debug 3
      ai AI_BEACON_REST
    }
  }
  ifai AI_BEACON_REST
    ifactioncount 6
    {
      debug 4
      killit
      debug 99
    }
enda
)CON";

}  // namespace

// Defined outside the unnamed namespace because other sources share it through script_data.h. A
// const pointer at namespace scope has internal linkage by default; the extern declaration in that
// header, included above, is what makes this one visible to the linker. The 30 names repeat the
// gamestartup list of GAME_CON in the same order and must change along with it. DEFS.CON comes
// first since USER.CON's definesound lines use its SND_ names. The other includes of GAME.CON are
// left out, so a script that begins with this has no actors but its own.
const char* const SIMULATION_PRELUDE = R"CON(include DEFS.CON
include USER.CON

gamestartup
  VISIBILITY_DEFAULT SPAWNED_STRENGTH HEALTH_MAX PLATING_START UNUSED_SLOT
  RESPAWN_TICKS FRICTION GRAVITY
  BLAST_CASK BLAST_CHARGE BLAST_ROCKET BLAST_TRIPLINE BLAST_MINE BLAST_SEEKER BLAST_CRATE
  AMMO_SIDEARM AMMO_SCATTER AMMO_RATTLER AMMO_ROCKET AMMO_CHARGE
  AMMO_SHRINK AMMO_SPLITTER AMMO_TRIPLINE AMMO_FROST AMMO_GROWER
  BREAKABLE_PROPS EMBER_BOUNCES EMBER_HURTS_OWNER BODY_QUEUE GLASS_DRAW_MODE
)CON";

// Copies the text up to its terminating zero and puts a carriage return before each line feed:
// "a\nb", three characters, becomes the four of "a\r\nb". An empty text gives an empty string, and
// a null pointer is not allowed, since the first test of the loop reads through it. The result
// owns its characters, so the caller's buffer may go away once the call returns.
std::string with_crlf(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    // No look is taken at the character before, so the input must have bare line feeds: text that
    // already ends its lines in "\r\n" would come out with "\r\r\n". For the same reason a text
    // must pass through here only once.
    if (*p == '\n') out += '\r';
    out += *p;
  }
  return out;
}

// The archive names have to match the include lines inside the scripts. GAME.CON asks for
// DEFS.CON, USER.CON, SOUNDS.CON, EPISODE.CON and EFFECTS.CON, and each is added here; a new
// include line there needs a new entry here. Pieces that are joined into one file are joined
// before the conversion, so that it runs once over the whole text.
void add_script_files(GroupWriter& grp) {
  grp.add_text("GAME.CON", with_crlf(GAME_CON));
  // The F_ and P_ values are single bits, so one script line can list several without two of them
  // meaning the same: F_FACE F_SPEED names bits 1 and 2, and ifp P_STILL P_WALK P_CROUCH names 1,
  // 2 and 8. A new flag must be an unused power of two. The KIT_ and ARM_ numbers are plain codes
  // with gaps and cannot be combined that way.
  grp.add_text("DEFS.CON", with_crlf(DEFS_CON));
  // Its numbers tie it to other sources. GAME.CON shows quotes 130 to 134 by number, so those
  // lines cannot be renumbered alone. The songs after "music 1" go with the levels of volume 0 and
  // those after "music 2" with volume 1, in level order: E1L3.MAP is level 2 of volume 0 and gets
  // the third song, SLIPWAY.MID. Every song name must also be added by add_music. Several sounds
  // share one recording and differ in pitch, as SND_CLIP_OUT and SND_CLIP_IN do with TICK.VOC.
  grp.add_text("USER.CON", with_crlf(USER_CON));
  grp.add_text("SOUNDS.CON", with_crlf(SOUNDS_CON));
  // The first piece is made a std::string because two character pointers cannot be added.
  // PLAYERS_CON starts with a line feed, so its first line stays apart from whatever ends
  // EPISODE_CON. Its actor uses PLAYER_BODY and GRIT, which GAME.CON has already read from
  // DEFS.CON by the time it includes this file.
  grp.add_text("EPISODE.CON", with_crlf((std::string(EPISODE_CON) + PLAYERS_CON).c_str()));
  grp.add_text("EFFECTS.CON", with_crlf(EFFECTS_CON));
  // The prelude has to come before the body, whose ai lines use the F_ names that the prelude's
  // includes bring in. The joined string is a temporary that lives until the end of the whole
  // statement, so the pointer from c_str() stays valid while with_crlf reads it.
  grp.add_text("PHASES.CON", with_crlf((std::string(PHASES_HEAD) + SIMULATION_PRELUDE + PHASES_BODY).c_str()));
}

}  // namespace sampledata
