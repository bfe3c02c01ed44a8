#pragma once
// The internet-play session as the platform sees it.

namespace tolmar {

// Tells the other players that this one leaves and stops the session's
// threads. Does nothing until the session module exists: there is no
// session to announce to yet.
void announce_leave();

}  // namespace tolmar
