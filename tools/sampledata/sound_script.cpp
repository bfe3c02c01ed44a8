// "SOUNDS.CON", which GAME.CON includes: the sounds that the game itself
// plays by number and that USER.CON and EPISODE.CON leave out, so that no
// number the game plays is missing from the sample archive. The files are the
// sample's own (game_sounds.cpp); one file serves several numbers at other
// pitches.
#include "script_data.h"

namespace sampledata {

// The raw string runs unchanged from just after the opening parenthesis to the closing delimiter,
// so the slashed lines inside are part of the script, not C++ comments, and a note added there
// ends up in the script text. Each named sound needs its define before the definesound that uses
// the name; the menu and cut-scene entries give the number directly. No number is defined twice
// here, so a new entry needs an unused one. The lowest pitch comes first: CLANK.VOC serves number
// 8 at 300 300, a single pitch, and number 13 at -200 -100, a range.
const char* const SOUNDS_CON = R"CON(// SOUNDS.CON - the rest of the sounds the game plays by number.
// Number, file, lowest and highest pitch, priority, flags, distance.

// Blasts, shots and what they break.
define SND_BALL_CLICK 8
define SND_BURST 9
define SND_BOMB_BOUNCE 13
define SND_TRIP_ALARM 16
define SND_BIG_BLAST 17
define SND_CRACK 18
define SND_SHATTER 19
define SND_SMASH 20
define SND_SPARK 21
define SND_FIELD_SPARK 35
define SND_FIREBALL 160
define SND_GLANCE 246
define SND_FREEZE 303
definesound SND_BALL_CLICK CLANK.VOC 300 300 80 0 0
definesound SND_BURST BLAST.VOC 100 100 180 0 0
definesound SND_BOMB_BOUNCE CLANK.VOC -200 -100 90 0 0
definesound SND_TRIP_ALARM ALARM.VOC 0 0 150 0 0
definesound SND_BIG_BLAST BLAST.VOC -150 -150 200 0 0
definesound SND_CRACK CRACK.VOC -50 50 120 0 0
definesound SND_SHATTER GLASS.VOC -50 50 130 0 0
definesound SND_SMASH CRACK.VOC -300 -200 140 0 0
definesound SND_SPARK SPARK.VOC -50 50 110 0 0
definesound SND_FIELD_SPARK SPARK.VOC 200 300 100 0 0
definesound SND_FIREBALL WHOOSH.VOC 300 300 120 0 0
definesound SND_GLANCE RICOCHET.VOC -300 -300 60 0 0
definesound SND_FREEZE ZAP.VOC -500 -500 130 0 0

// Water.
define SND_SPLASH 22
define SND_FLUSH 28
define SND_FOUNTAIN 36
define SND_WADE 40
define SND_STALL 79
define SND_DRIP 92
definesound SND_SPLASH SPLASH.VOC -50 50 100 0 0
definesound SND_FLUSH SPLASH.VOC -400 -400 100 0 0
definesound SND_FOUNTAIN SPLASH.VOC 300 300 90 0 0
definesound SND_WADE SPLASH.VOC 500 600 60 0 0
definesound SND_STALL SPLASH.VOC -200 -200 100 0 0
definesound SND_DRIP DRIP.VOC -100 100 70 0 0

// The player's body and kit.
define SND_REMARK_A 33
define SND_CRAWLER_BITE 34
define SND_TONIC_TICK 39
define SND_STEP 43
define SND_THRUSTER_ON 49
define SND_THRUSTER_RUN 50
define SND_THRUSTER_OFF 51
define SND_RARE_BUMP 207
define SND_REMARK_B 208
define SND_BUMP 209
define SND_OUCH 211
define SND_GOGGLES 213
define SND_KNUCKLES 215
define SND_FIRSTAID 216
define SND_TONIC_TAKEN 217
define SND_STALL_VOICE 218
definesound SND_REMARK_A VOICE.VOC 200 200 100 0 0
definesound SND_CRAWLER_BITE MITEBITE.VOC -200 -100 110 0 0
definesound SND_TONIC_TICK TICK.VOC 400 400 100 0 0
definesound SND_STEP THUD.VOC 0 100 50 0 0
definesound SND_THRUSTER_ON WHOOSH.VOC -200 -200 120 0 0
definesound SND_THRUSTER_RUN MOTOR.VOC 400 400 100 1 0
definesound SND_THRUSTER_OFF WHOOSH.VOC -600 -600 120 0 0
definesound SND_RARE_BUMP THUD.VOC 300 300 80 0 0
definesound SND_REMARK_B VOICE.VOC -200 -200 100 0 0
definesound SND_BUMP THUD.VOC 0 0 80 0 0
definesound SND_OUCH SPLAT.VOC 300 400 100 0 0
definesound SND_GOGGLES CHIME.VOC 400 400 120 0 0
definesound SND_KNUCKLES CRACK.VOC 600 600 80 0 0
definesound SND_FIRSTAID CHIME.VOC 200 200 120 0 0
definesound SND_TONIC_TAKEN WHOOSH.VOC 500 500 120 0 0
definesound SND_STALL_VOICE VOICE.VOC 300 300 100 0 0

// Machines: the crane, warp elevators, trains, turntables, locks, the
// flyer's engine and the lightning.
define SND_CLAW 38
define SND_WARP_START 71
define SND_WARP_STOP 73
define SND_TRAIN 75
define SND_TURNTABLE 81
define SND_LOCK_OPEN 83
define SND_FLYER_HUM 125
define SND_LOCK_CLICK 272
define SND_THUNDER_NEAR 351
define SND_THUNDER_FAR 352
definesound SND_CLAW CLANK.VOC -400 -400 120 0 0
definesound SND_WARP_START MOTOR.VOC -200 -200 120 0 0
definesound SND_WARP_STOP CLANK.VOC 0 0 120 0 0
definesound SND_TRAIN MOTOR.VOC -600 -600 90 0 0
definesound SND_TURNTABLE MOTOR.VOC -400 -400 100 0 0
definesound SND_LOCK_OPEN CLANK.VOC 200 200 120 0 0
definesound SND_FLYER_HUM MOTOR.VOC 200 200 60 0 0
definesound SND_LOCK_CLICK CLANK.VOC 400 400 120 0 0
definesound SND_THUNDER_NEAR BLAST.VOC -600 -600 160 0 0
definesound SND_THUNDER_FAR CRACK.VOC -500 -500 160 0 0

// The creatures the game itself gives a voice: the cry on first sight and
// the flyer's and crawler's own.
define SND_CRAWLER_SPOTS 26
define SND_MACHINE_SPOTS 97
define SND_BRUTE_SPOTS 102
define SND_FLYER_SPOTS 126
define SND_FLYER_SHOT 127
define SND_FLYER_HIT 128
define SND_SENTRY_SPOTS 131
define SND_HEAVY_SPOTS 141
define SND_ROBOT_SPOTS 146
define SND_CRAWLER_DIES 149
define SND_HORNED_SPOTS 151
define SND_CRAWLER_CREEPS 163
define SND_CAPSULE 232
define SND_CRITTER 247
define SND_HORNED_ROARS 284
define SND_BRUTE_ROARS 294
define SND_GIANT_CALLS 342
define SND_GIANT_SPOTS 371
definesound SND_CRAWLER_SPOTS MITESPOT.VOC -300 -300 110 0 0
definesound SND_MACHINE_SPOTS MOTOR.VOC -800 -800 200 0 0
definesound SND_BRUTE_SPOTS HOUNBARK.VOC -700 -700 200 0 0
definesound SND_FLYER_SPOTS WICKSPOT.VOC 300 300 110 0 0
definesound SND_FLYER_SHOT ZAP.VOC 500 500 120 0 0
definesound SND_FLYER_HIT CRACK.VOC 300 300 120 0 0
definesound SND_SENTRY_SPOTS HOUNSPOT.VOC 200 200 110 0 0
definesound SND_HEAVY_SPOTS HOUNBARK.VOC -400 -400 120 0 0
definesound SND_ROBOT_SPOTS ZAP.VOC -200 -200 110 0 0
definesound SND_CRAWLER_DIES MITEPOP.VOC -300 -300 100 0 0
definesound SND_HORNED_SPOTS HOUNWHIN.VOC -600 -600 200 0 0
definesound SND_CRAWLER_CREEPS MITESPOT.VOC -500 -400 60 0 0
definesound SND_CAPSULE SPORCOUG.VOC 200 200 100 0 0
definesound SND_CRITTER MITESPOT.VOC 500 500 90 0 0
definesound SND_HORNED_ROARS HOUNWHIN.VOC -400 -400 200 0 0
definesound SND_BRUTE_ROARS HOUNBARK.VOC -500 -500 200 0 0
definesound SND_GIANT_CALLS HOUNWHIN.VOC -800 -800 200 0 0
definesound SND_GIANT_SPOTS HOUNBARK.VOC -900 -900 200 0 0

// The menus' sound list, the screens between levels and the closing lines.
definesound 107 VOICE.VOC 100 100 150 0 0
definesound 156 CHIME.VOC -300 -300 150 0 0
definesound 177 CHIME.VOC -200 -200 200 0 0
definesound 195 VOICE.VOC -300 -300 150 0 0
definesound 196 VOICE.VOC -100 -100 150 0 0
definesound 197 VOICE.VOC 100 100 150 0 0
definesound 199 VOICE.VOC 300 300 150 0 0
definesound 226 VOICE.VOC -500 -500 150 0 0
definesound 227 VOICE.VOC 500 500 150 0 0
definesound 230 FANFARE.VOC -200 -200 200 0 0
definesound 244 FANFARE.VOC 0 0 200 0 0
definesound 249 FANFARE.VOC -400 -400 200 0 0
definesound 288 FANFARE.VOC 200 200 200 0 0
definesound 289 VOICE.VOC -200 -200 200 0 0
definesound 290 VOICE.VOC -100 -100 200 0 0
definesound 291 VOICE.VOC 0 0 200 0 0
definesound 292 VOICE.VOC 100 100 200 0 0
definesound 293 VOICE.VOC 200 200 200 0 0

// The cut-scenes' cues.
definesound 29 BLAST.VOC -300 -300 200 0 0
definesound 30 WHOOSH.VOC -100 -100 200 0 0
definesound 91 VOICE.VOC -300 -300 200 0 0
definesound 295 VOICE.VOC -100 -100 200 0 0
definesound 296 VOICE.VOC 0 0 200 0 0
definesound 297 VOICE.VOC 150 150 200 0 0
definesound 298 VOICE.VOC -150 -150 200 0 0
definesound 299 VOICE.VOC 250 250 200 0 0
definesound 300 VOICE.VOC -250 -250 200 0 0
definesound 301 VOICE.VOC 350 350 200 0 0
definesound 308 FANFARE.VOC -300 -300 200 0 0
definesound 363 MOTOR.VOC 0 0 200 0 0
definesound 364 WHOOSH.VOC 0 0 200 0 0
definesound 365 CHIME.VOC 0 0 200 0 0
definesound 366 VOICE.VOC 50 50 200 0 0
definesound 367 VOICE.VOC -50 -50 200 0 0
definesound 368 BLAST.VOC 0 0 200 0 0
definesound 370 VOICE.VOC 400 400 200 0 0
definesound 384 WHOOSH.VOC 200 200 200 0 0
definesound 385 BLAST.VOC 200 200 200 0 0
definesound 392 FANFARE.VOC 100 100 200 0 0
definesound 393 CHIME.VOC -100 -100 200 0 0
)CON";

}  // namespace sampledata
