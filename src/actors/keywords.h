#pragma once
// The keywords of the game script language. A keyword's index is what the
// compiler writes into a script cell and what the interpreter dispatches on,
// so the order is fixed: compiled scripts and saved games depend on it.
#include <cstddef>
#include <cstdint>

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
  FlagCondition,  // one cell with the OR of the values up to the next keyword, skip, statement
  Command,        // `values` values
  PaddedCommand,  // `values` cells: the values up to the next keyword, missing ones 0
  Structure,      // the grammar's own: actor, state, action, move, ai, braces, else, comments
  Definition,     // fills tables at compile time; no code that runs
};

struct KeywordShape {
  KeywordForm form;
  uint8_t values;
};

extern const KeywordShape script_keyword_shapes[SCRIPT_KEYWORD_COUNT];

inline constexpr int32_t keyword_index(Keyword k) { return static_cast<int32_t>(k); }

}  // namespace tolmar
