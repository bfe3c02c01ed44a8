// "EFFECTS.CON": the short scripted effects of the sample world (flashes,
// clouds, sparks, puffs, bubbles, flames). Each shows for a few ticks and
// ends itself, so that effectors and explosions that throw them never fill
// the sprite table.
#include "script_data.h"

namespace sampledata {

const char* const EFFECTS_CON = R"CON(// EFFECTS.CON - effects that show for a moment and go.

define SPARK_FLASH 2329
define TELEPORT_FLASH 1261
define SMOKE_PUFF 1620
define RISING_BUBBLE 661
define SMALL_FLAME 2270
define LARGE_FLAME 2310
define SHRINK_SPARK 1656

move MV_BUBBLE_RISE 0 -96

actor SPARK_FLASH
  ifcount 4
    killit
enda

actor BLAST_CLOUD
  ifcount 18
    killit
enda

actor TELEPORT_FLASH
  ifcount 12
    killit
enda

actor GLOW_RETURN
  ifcount 12
    killit
enda

actor SMOKE_PUFF
  ifcount 24
    killit
enda

actor SHRINK_SPARK
  ifcount 8
    killit
enda

actor RISING_BUBBLE
  move MV_BUBBLE_RISE
  ifcount 40
    killit
enda

actor SMALL_FLAME
  ifcount 30
    killit
enda

actor LARGE_FLAME
  ifcount 30
    killit
enda
)CON";

}  // namespace sampledata
