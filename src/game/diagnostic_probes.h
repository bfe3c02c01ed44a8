#pragma once
// Developer probes of the loaded level, started by the test switches: the
// hit test (does a hit ray from beside each face sprite strike it), the
// listing of what is near the local player, and the shoot test (the local
// player put in front of the nearest explosive barrel, and what became of
// it two seconds later). They print on standard output. Main thread only.
#include <cstdint>

namespace tolmar {

// The sprite the shoot test aimed at, -1 for none.
extern int16_t probe_target;

void probe_hittest();
void probe_near();
void probe_shoottest();
void probe_shoottest_report();

}  // namespace tolmar
