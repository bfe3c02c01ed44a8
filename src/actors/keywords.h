#pragma once
// The keywords of the game script language. A keyword's index is what the
// compiler writes into a script cell and what the interpreter dispatches on,
// so the order is fixed: compiled scripts and saved games depend on it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace tolmar {

enum class Keyword : int32_t {
  DefineLevelName = 0,
  Actor = 1,
  AddAmmo = 2,
  IfRnd = 3,
  EndA = 4,
  IfCanSee = 5,
  IfHitWeapon = 6,
  Action = 7,
  IfPDistL = 8,
  IfPDistG = 9,
  Else = 10,
  Strength = 11,
  Break = 12,
  Shoot = 13,
  PalFrom = 14,
  Sound = 15,
  Fall = 16,
  State = 17,
  EndS = 18,
  Define = 19,
  LineComment = 20,
  IfAi = 21,
  KillIt = 22,
  AddWeapon = 23,
  Ai = 24,
  AddPHealth = 25,
  IfDead = 26,
  IfSquished = 27,
  SizeTo = 28,
  OpenBrace = 29,
  CloseBrace = 30,
  Spawn = 31,
  Move = 32,
  IfWasWeapon = 33,
  IfAction = 34,
  IfActionCount = 35,
  ResetActionCount = 36,
  Debris = 37,
  PStomp = 38,
  BlockComment = 39,
  Cstat = 40,
  IfMove = 41,
  ResetPlayer = 42,
  IfOnWater = 43,
  IfInWater = 44,
  IfCanShootTarget = 45,
  IfCount = 46,
  ResetCount = 47,
  AddInventory = 48,
  IfActorNotStayPut = 49,
  HitRadius = 50,
  IfP = 51,
  Count = 52,
  IfActor = 53,
  Music = 54,
  Include = 55,
  IfStrength = 56,
  DefineSound = 57,
  Guts = 58,
  IfSpawnedBy = 59,
  GameStartup = 60,
  WackPlayer = 61,
  IfGapZL = 62,
  IfHitSpace = 63,
  IfOutside = 64,
  IfMultiplayer = 65,
  Operate = 66,
  IfInSpace = 67,
  Debug = 68,
  EndOfGame = 69,
  IfBulletNear = 70,
  IfRespawn = 71,
  IfFloorDistL = 72,
  IfCeilingDistL = 73,
  SpritePal = 74,
  IfPInventory = 75,
  BetaName = 76,
  CActor = 77,
  IfPHealthL = 78,
  DefineQuote = 79,
  Quote = 80,
  IfInOuterSpace = 81,
  IfNotMoving = 82,
  RespawnHitag = 83,
  Tip = 84,
  IfSpritePal = 85,
  Money = 86,
  SoundOnce = 87,
  AddKills = 88,
  StopSound = 89,
  IfAwayFromWall = 90,
  IfCanSeeTarget = 91,
  GlobalSound = 92,
  LotsOfGlass = 93,
  IfGotWeaponce = 94,
  GetLastPal = 95,
  PKick = 96,
  MikeSnd = 97,
  UserActor = 98,
  SizeAt = 99,
  AddStrength = 100,
  CstatOr = 101,
  Mail = 102,
  Paper = 103,
  TossWeapon = 104,
  SleepTime = 105,
  NullOp = 106,
  DefineVolumeName = 107,
  DefineSkillName = 108,
  IfNoSounds = 109,
  ClipDist = 110,
  IfAngDiffL = 111,
  KeywordCount = 112,
};

inline constexpr int32_t SCRIPT_KEYWORD_COUNT = static_cast<int32_t>(Keyword::KeywordCount);

// The keywords' texts by index; case matters when the compiler compares them.
extern const char* const script_keywords[SCRIPT_KEYWORD_COUNT];

// How the compiler treats a keyword, and so what follows its cell in code.
enum class KeywordForm : uint8_t {
  Condition,      // `values` values, a skip cell, one statement
  FlagCondition,  // one cell (values 1) with the OR of the values up to the next keyword, skip, statement
  Command,        // `values` values
  PaddedCommand,  // `values` cells: the values up to the next keyword, missing ones 0
  Structure,      // the grammar's own: actor, state, action, move, ai, braces, else, comments
  Definition,     // fills tables at compile time; no code that runs
};

// The one table of what follows each keyword in compiled code, read by the
// compiler, the interpreter and the script dump. `values` counts the cells
// after the keyword's own, before a condition's skip cell; a structure
// keyword that runs (action, move, ai, else, state) counts the cells it
// takes (a name's cell, a move's two, the else's skip, the state's start).
struct KeywordShape {
  KeywordForm form;
  uint8_t values;
};

namespace keyword_shape {
constexpr KeywordShape cond(uint8_t n) { return {KeywordForm::Condition, n}; }
constexpr KeywordShape cmd(uint8_t n) { return {KeywordForm::Command, n}; }
// A structure keyword that runs, with the cells it takes.
constexpr KeywordShape runs(uint8_t n) { return {KeywordForm::Structure, n}; }
constexpr KeywordShape STRUCTURE = {KeywordForm::Structure, 0};
constexpr KeywordShape DEFINITION = {KeywordForm::Definition, 0};
}  // namespace keyword_shape

inline constexpr std::array<KeywordShape, SCRIPT_KEYWORD_COUNT> script_keyword_shapes = [] {
  using namespace keyword_shape;
  return std::array<KeywordShape, SCRIPT_KEYWORD_COUNT>{{
    DEFINITION,                        // 0 definelevelname
    STRUCTURE,                         // 1 actor
    cmd(2),                            // 2 addammo
    cond(1),                           // 3 ifrnd
    STRUCTURE,                         // 4 enda
    cond(0),                           // 5 ifcansee
    cond(0),                           // 6 ifhitweapon
    runs(1),                           // 7 action
    cond(1),                           // 8 ifpdistl
    cond(1),                           // 9 ifpdistg
    runs(1),                           // 10 else
    cmd(1),                            // 11 strength
    cmd(0),                            // 12 break
    cmd(1),                            // 13 shoot
    {KeywordForm::PaddedCommand, 4},   // 14 palfrom
    cmd(1),                            // 15 sound
    cmd(0),                            // 16 fall
    runs(1),                           // 17 state
    STRUCTURE,                         // 18 ends
    STRUCTURE,                         // 19 define
    STRUCTURE,                         // 20 //
    cond(1),                           // 21 ifai
    cmd(0),                            // 22 killit
    cmd(2),                            // 23 addweapon
    runs(1),                           // 24 ai
    cmd(1),                            // 25 addphealth
    cond(0),                           // 26 ifdead
    cond(0),                           // 27 ifsquished
    cmd(2),                            // 28 sizeto
    STRUCTURE,                         // 29 {
    STRUCTURE,                         // 30 }
    cmd(1),                            // 31 spawn
    runs(2),                           // 32 move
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
    {KeywordForm::FlagCondition, 1},   // 51 ifp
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
  }};
}();
static_assert(std::size(script_keyword_shapes) == static_cast<size_t>(Keyword::KeywordCount));

// The cells an instruction takes after its keyword in code: its values and a
// condition's skip cell.
constexpr int32_t keyword_code_cells(int32_t k) {
  const KeywordShape& shape = script_keyword_shapes[k];
  bool condition = shape.form == KeywordForm::Condition || shape.form == KeywordForm::FlagCondition;
  return shape.values + (condition ? 1 : 0);
}

inline constexpr int32_t keyword_index(Keyword k) { return static_cast<int32_t>(k); }

}  // namespace tolmar
