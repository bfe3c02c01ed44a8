// The keywords' texts by index (their shapes are in keywords.h).
#include "keywords.h"

#include <iterator>

namespace tolmar {

// Gives the exact text of a script keyword at the index its Keyword value holds, so
// script_keywords[7] is "action" for Keyword::Action. It is constant data with no logic, and its
// order must match both the enum and the shape table entry by entry, because nothing but position
// links a text to its number. Braces and comment openers are entries like the words. The array
// length comes from the enum, so a list that is too short compiles and leaves null pointers at its
// end.
const char* const script_keywords[SCRIPT_KEYWORD_COUNT] = {
    "definelevelname", "actor", "addammo", "ifrnd", "enda", "ifcansee", "ifhitweapon", "action",
    "ifpdistl", "ifpdistg", "else", "strength", "break", "shoot", "palfrom", "sound", "fall",
    "state", "ends", "define", "//", "ifai", "killit", "addweapon", "ai", "addphealth", "ifdead",
    "ifsquished", "sizeto", "{", "}", "spawn", "move", "ifwasweapon", "ifaction", "ifactioncount",
    "resetactioncount", "debris", "pstomp", "/*", "cstat", "ifmove", "resetplayer", "ifonwater",
    "ifinwater", "ifcanshoottarget", "ifcount", "resetcount", "addinventory", "ifactornotstayput",
    "hitradius", "ifp", "count", "ifactor", "music", "include", "ifstrength", "definesound", "guts",
    "ifspawnedby", "gamestartup", "wackplayer", "ifgapzl", "ifhitspace", "ifoutside",
    "ifmultiplayer", "operate", "ifinspace", "debug", "endofgame", "ifbulletnear", "ifrespawn",
    "iffloordistl", "ifceilingdistl", "spritepal", "ifpinventory", "betaname", "cactor",
    "ifphealthl", "definequote", "quote", "ifinouterspace", "ifnotmoving", "respawnhitag", "tip",
    "ifspritepal", "money", "soundonce", "addkills", "stopsound", "ifawayfromwall",
    "ifcanseetarget", "globalsound", "lotsofglass", "ifgotweaponce", "getlastpal", "pkick",
    "mikesnd", "useractor", "sizeat", "addstrength", "cstator", "mail", "paper", "tossweapon",
    "sleeptime", "nullop", "definevolumename", "defineskillname", "ifnosounds", "clipdist",
    "ifangdiffl",
};
static_assert(std::size(script_keywords) == static_cast<size_t>(Keyword::KeywordCount));

}  // namespace tolmar
