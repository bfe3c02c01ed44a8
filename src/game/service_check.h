#pragma once
// The start-up check of the service slots: the lower folders reach the game,
// the sound module and the menus through records of slots that the program
// and the game fill at start-up, each slot keeping a stand-in until then. A
// slot the game relies on that still holds its stand-in is a start-up error.
// The one list of what the game relies on is here, for every start-up that
// installs the game's slots. Main thread only.
#include <string>
#include <vector>

namespace tolmar {

// The slots the game relies on that hold their stand-ins, as "Record.slot".
std::vector<std::string> unfilled_service_slots();
// Ends the program (code 1) with a line naming each unfilled slot; nothing
// when every slot is filled.
void require_service_slots();

}  // namespace tolmar
