#pragma once
// Records of function slots that a higher folder fills at start-up: each
// slot holds the routine given or, while none is, its stand-in. Start-up
// asks which slots still hold their stand-ins, so that none it relies on is
// left empty by mistake. A record's module lists its slots once, as a
// callable that hands each slot's member pointer and name to a visitor, and
// both routines below walk that list. Main thread only.
#include <string>
#include <vector>

namespace tolmar {

// Every slot takes the routine given, or its stand-in when none is.
template <typename Record, typename EachSlot>
void install_slots(Record& installed, const Record& given, const Record& stand_ins, EachSlot each_slot) {
  each_slot([&](auto slot, const char*) { installed.*slot = given.*slot ? given.*slot : stand_ins.*slot; });
}

// The slots that still hold their stand-ins, as "record.name".
template <typename Record, typename EachSlot>
std::vector<std::string> unfilled_slots(const Record& installed, const Record& stand_ins, const char* record,
                                        EachSlot each_slot) {
  std::vector<std::string> names;
  each_slot([&](auto slot, const char* name) {
    if (installed.*slot == stand_ins.*slot) names.push_back(std::string(record) + "." + name);
  });
  return names;
}

}  // namespace tolmar
