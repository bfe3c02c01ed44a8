// The keyword table: texts and compiled shapes by index.
#include "keywords.h"

#include <iterator>

namespace tolmar {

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

namespace {
constexpr KeywordShape cond(uint8_t n) { return {KeywordForm::Condition, n}; }
constexpr KeywordShape cmd(uint8_t n) { return {KeywordForm::Command, n}; }
constexpr KeywordShape STRUCTURE = {KeywordForm::Structure, 0};
constexpr KeywordShape DEFINITION = {KeywordForm::Definition, 0};
}  // namespace

const KeywordShape script_keyword_shapes[SCRIPT_KEYWORD_COUNT] = {
    DEFINITION,                        // 0 definelevelname
    STRUCTURE,                         // 1 actor
    cmd(2),                            // 2 addammo
    cond(1),                           // 3 ifrnd
    STRUCTURE,                         // 4 enda
    cond(0),                           // 5 ifcansee
    cond(0),                           // 6 ifhitweapon
    STRUCTURE,                         // 7 action
    cond(1),                           // 8 ifpdistl
    cond(1),                           // 9 ifpdistg
    STRUCTURE,                         // 10 else
    cmd(1),                            // 11 strength
    cmd(0),                            // 12 break
    cmd(1),                            // 13 shoot
    {KeywordForm::PaddedCommand, 4},   // 14 palfrom
    cmd(1),                            // 15 sound
    cmd(0),                            // 16 fall
    STRUCTURE,                         // 17 state
    STRUCTURE,                         // 18 ends
    STRUCTURE,                         // 19 define
    STRUCTURE,                         // 20 //
    cond(1),                           // 21 ifai
    cmd(0),                            // 22 killit
    cmd(2),                            // 23 addweapon
    STRUCTURE,                         // 24 ai
    cmd(1),                            // 25 addphealth
    cond(0),                           // 26 ifdead
    cond(0),                           // 27 ifsquished
    cmd(2),                            // 28 sizeto
    STRUCTURE,                         // 29 {
    STRUCTURE,                         // 30 }
    cmd(1),                            // 31 spawn
    STRUCTURE,                         // 32 move
    cond(1),                           // 33 ifwasweapon
    cond(1),                           // 34 ifaction
    cond(1),                           // 35 ifactioncount
    cmd(0),                            // 36 resetactioncount
    cmd(2),                            // 37 debris
    cmd(0),                            // 38 pstomp
    STRUCTURE,                         // 39 /*
    cmd(1),                            // 40 cstat
    cond(1),                           // 41 ifmove
    cmd(0),                            // 42 resetplayer
    cond(0),                           // 43 ifonwater
    cond(0),                           // 44 ifinwater
    cond(0),                           // 45 ifcanshoottarget
    cond(1),                           // 46 ifcount
    cmd(0),                            // 47 resetcount
    cmd(2),                            // 48 addinventory
    cond(0),                           // 49 ifactornotstayput
    cmd(5),                            // 50 hitradius
    {KeywordForm::FlagCondition, 0},   // 51 ifp
    cmd(1),                            // 52 count
    cond(1),                           // 53 ifactor
    DEFINITION,                        // 54 music
    STRUCTURE,                         // 55 include
    cond(1),                           // 56 ifstrength
    DEFINITION,                        // 57 definesound
    cmd(2),                            // 58 guts
    cond(1),                           // 59 ifspawnedby
    DEFINITION,                        // 60 gamestartup
    cmd(0),                            // 61 wackplayer
    cond(1),                           // 62 ifgapzl
    cond(0),                           // 63 ifhitspace
    cond(0),                           // 64 ifoutside
    cond(0),                           // 65 ifmultiplayer
    cmd(0),                            // 66 operate
    cond(0),                           // 67 ifinspace
    cmd(1),                            // 68 debug
    cmd(1),                            // 69 endofgame
    cond(0),                           // 70 ifbulletnear
    cond(0),                           // 71 ifrespawn
    cond(1),                           // 72 iffloordistl
    cond(1),                           // 73 ifceilingdistl
    cmd(1),                            // 74 spritepal
    cond(2),                           // 75 ifpinventory
    DEFINITION,                        // 76 betaname
    cmd(1),                            // 77 cactor
    cond(1),                           // 78 ifphealthl
    DEFINITION,                        // 79 definequote
    cmd(1),                            // 80 quote
    cond(0),                           // 81 ifinouterspace
    cond(0),                           // 82 ifnotmoving
    cmd(0),                            // 83 respawnhitag
    cmd(0),                            // 84 tip
    cond(1),                           // 85 ifspritepal
    cmd(1),                            // 86 money
    cmd(1),                            // 87 soundonce
    cmd(1),                            // 88 addkills
    cmd(1),                            // 89 stopsound
    cond(0),                           // 90 ifawayfromwall
    cond(0),                           // 91 ifcanseetarget
    cmd(1),                            // 92 globalsound
    cmd(1),                            // 93 lotsofglass
    cond(1),                           // 94 ifgotweaponce
    cmd(0),                            // 95 getlastpal
    cmd(0),                            // 96 pkick
    cmd(0),                            // 97 mikesnd
    STRUCTURE,                         // 98 useractor
    cmd(2),                            // 99 sizeat
    cmd(1),                            // 100 addstrength
    cmd(1),                            // 101 cstator
    cmd(1),                            // 102 mail
    cmd(1),                            // 103 paper
    cmd(0),                            // 104 tossweapon
    cmd(1),                            // 105 sleeptime
    cmd(0),                            // 106 nullop
    DEFINITION,                        // 107 definevolumename
    DEFINITION,                        // 108 defineskillname
    cond(0),                           // 109 ifnosounds
    cmd(1),                            // 110 clipdist
    cond(1),                           // 111 ifangdiffl
};
static_assert(std::size(script_keyword_shapes) == static_cast<size_t>(Keyword::KeywordCount));

}  // namespace tolmar
