#pragma once
// The interpreter's instruction handlers and the helpers they share; for the
// script files of this folder only.
#include <cstdint>

#include "actors.h"
#include "gamedef.h"
#include "interpreter.h"
#include "movement_internal.h"
#include "player_record.h"

namespace tolmar {

// A condition's test and a command's effect; `v` points at the
// instruction's value cells.
using ConditionTest = bool (*)(const ScriptCell* v);
using CommandRun = void (*)(const ScriptCell* v);

inline SpriteRecord& me() { return sprites[interp_actor]; }
inline ActorState& my_state() { return actor_states[interp_actor]; }

// The sprite of the running script's player, or null.
inline SpriteRecord* player_sprite() {
  PlayerState* p = script_player();
  return (p && sprite_slot(p->sprite)) ? &sprites[p->sprite] : nullptr;
}

// The low 16 or 32 bits of a cell, as the fields that take them keep them.
inline int16_t low16(ScriptCell v) { return static_cast<int16_t>(v); }
inline int32_t low32(ScriptCell v) { return static_cast<int32_t>(v); }

// Checks of the numbers that name things; a bad one skips its instruction.
inline bool valid_sound(ScriptCell v) { return v >= 0 && v < 450; }
inline bool valid_quote(ScriptCell v) { return v >= 0 && v < 192; }
inline bool valid_picture(ScriptCell v) { return v >= 0 && v < MAX_TILES; }
inline bool valid_weapon(ScriptCell v) { return v >= 0 && v < PLAYER_WEAPON_COUNT; }
// Piece counts beyond the sprite table make nothing more but take long.
inline bool valid_count(ScriptCell v) { return v <= MAX_SPRITES; }

inline bool in_a_sector(const SpriteRecord& s) { return s.sector_index >= 0 && s.sector_index < MAX_SECTORS; }

// Conditions.
bool test_ifrnd(const ScriptCell* v);
bool test_ifpdistl(const ScriptCell* v);
bool test_ifpdistg(const ScriptCell* v);
bool test_ifcansee(const ScriptCell* v);
bool test_ifcanseetarget(const ScriptCell* v);
bool test_ifcanshoottarget(const ScriptCell* v);
bool test_ifhitweapon(const ScriptCell* v);
bool test_ifwasweapon(const ScriptCell* v);
bool test_ifai(const ScriptCell* v);
bool test_ifaction(const ScriptCell* v);
bool test_ifmove(const ScriptCell* v);
bool test_ifactioncount(const ScriptCell* v);
bool test_ifcount(const ScriptCell* v);
bool test_ifactor(const ScriptCell* v);
bool test_ifstrength(const ScriptCell* v);
bool test_ifphealthl(const ScriptCell* v);
bool test_ifspritepal(const ScriptCell* v);
bool test_iffloordistl(const ScriptCell* v);
bool test_ifceilingdistl(const ScriptCell* v);
bool test_ifgapzl(const ScriptCell* v);
bool test_ifangdiffl(const ScriptCell* v);
bool test_ifdead(const ScriptCell* v);
bool test_ifsquished(const ScriptCell* v);
bool test_ifnotmoving(const ScriptCell* v);
bool test_ifactornotstayput(const ScriptCell* v);
bool test_ifonwater(const ScriptCell* v);
bool test_ifinwater(const ScriptCell* v);
bool test_ifoutside(const ScriptCell* v);
bool test_ifinspace(const ScriptCell* v);
bool test_ifinouterspace(const ScriptCell* v);
bool test_ifmultiplayer(const ScriptCell* v);
bool test_ifhitspace(const ScriptCell* v);
bool test_ifbulletnear(const ScriptCell* v);
bool test_ifawayfromwall(const ScriptCell* v);
bool test_ifnosounds(const ScriptCell* v);
bool test_ifrespawn(const ScriptCell* v);
bool test_ifgotweaponce(const ScriptCell* v);
bool test_ifpinventory(const ScriptCell* v);
bool test_ifp(const ScriptCell* v);

// Commands on the actor itself.
void run_action(const ScriptCell* v);
void run_ai(const ScriptCell* v);
void run_move(const ScriptCell* v);
void run_count(const ScriptCell* v);
void run_resetcount(const ScriptCell* v);
void run_resetactioncount(const ScriptCell* v);
void run_strength(const ScriptCell* v);
void run_addstrength(const ScriptCell* v);
void run_cstat(const ScriptCell* v);
void run_cstator(const ScriptCell* v);
void run_clipdist(const ScriptCell* v);
void run_sizeat(const ScriptCell* v);
void run_sizeto(const ScriptCell* v);
void run_spritepal(const ScriptCell* v);
void run_getlastpal(const ScriptCell* v);
void run_cactor(const ScriptCell* v);
void run_sleeptime(const ScriptCell* v);
void run_fall(const ScriptCell* v);
void run_killit(const ScriptCell* v);
void run_debug(const ScriptCell* v);
void run_nullop(const ScriptCell* v);

// Commands that reach other parts of the game.
void run_spawn(const ScriptCell* v);
void run_shoot(const ScriptCell* v);
void run_hitradius(const ScriptCell* v);
void run_debris(const ScriptCell* v);
void run_guts(const ScriptCell* v);
void run_money(const ScriptCell* v);
void run_mail(const ScriptCell* v);
void run_paper(const ScriptCell* v);
void run_lotsofglass(const ScriptCell* v);
void run_sound(const ScriptCell* v);
void run_soundonce(const ScriptCell* v);
void run_stopsound(const ScriptCell* v);
void run_globalsound(const ScriptCell* v);
void run_mikesnd(const ScriptCell* v);
void run_respawnhitag(const ScriptCell* v);
void run_operate(const ScriptCell* v);
void run_tossweapon(const ScriptCell* v);

// Commands on the player.
void run_quote(const ScriptCell* v);
void run_palfrom(const ScriptCell* v);
void run_addammo(const ScriptCell* v);
void run_addweapon(const ScriptCell* v);
void run_addinventory(const ScriptCell* v);
void run_addphealth(const ScriptCell* v);
void run_addkills(const ScriptCell* v);
void run_pstomp(const ScriptCell* v);
void run_pkick(const ScriptCell* v);
void run_wackplayer(const ScriptCell* v);
void run_tip(const ScriptCell* v);
void run_resetplayer(const ScriptCell* v);
void run_endofgame(const ScriptCell* v);

}  // namespace tolmar
