#pragma once
// The port self-test: probe datagrams sent from a second socket to this
// machine's own public address and game port. When the router forwards the
// port (and loops its own public address back inside), they arrive at the
// game socket, where the dispatcher notes the token.
#include <cstdint>

namespace tolmar {

// Blocks for up to about 17.4 s; writes the status's self_test while
// `generation` is the current forwarding run's.
void port_self_test(uint32_t generation, uint16_t port);
// The dispatcher's test for every probe that arrives, from any sender.
void note_port_probe(uint32_t token);

}  // namespace tolmar
