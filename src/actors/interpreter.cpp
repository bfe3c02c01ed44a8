// The interpreter's loop and control flow. Every instruction is decoded by
// one look-up in the instruction table; the handlers live beside it.
#include "interpreter.h"

#include <array>
#include <cstdio>

#include "game_settings.h"
#include "keywords.h"
#include "movement.h"
#include "script_internal.h"
#include "sprite_walk.h"

namespace tolmar {

int16_t interp_actor = -1;
int16_t interp_player = -1;
int32_t interp_player_dist = 0;
SpriteRecord* interp_sprite = nullptr;
int64_t* interp_temps = nullptr;
int32_t interp_ip = 0;
uint8_t interp_stop = INTERP_RUN;
int16_t nearest_rival_player = -1;

namespace {

enum class Op : uint8_t { NotCode, Condition, Command, Else, OpenBrace, CloseBrace, End, State };

struct Instruction {
  Op op = Op::NotCode;
  uint8_t values = 0;  // value cells after the keyword, before a condition's skip cell
  ConditionTest test = nullptr;
  CommandRun run = nullptr;
};

constexpr Instruction condition(uint8_t values, ConditionTest test) { return {Op::Condition, values, test, nullptr}; }
constexpr Instruction command(uint8_t values, CommandRun run) { return {Op::Command, values, nullptr, run}; }
constexpr Instruction flow(Op op, uint8_t values) { return {op, values, nullptr, nullptr}; }

// Keywords left out (the definitions, 'actor', 'define', comments, indices
// past the table) do not belong in code: reaching one deletes the actor.
constexpr std::array<Instruction, SCRIPT_KEYWORD_COUNT> build_instructions() {
  std::array<Instruction, SCRIPT_KEYWORD_COUNT> t{};
  auto at = [&t](Keyword k) -> Instruction& { return t[static_cast<size_t>(k)]; };
  at(Keyword::AddAmmo) = command(2, run_addammo);
  at(Keyword::IfRnd) = condition(1, test_ifrnd);
  at(Keyword::EndA) = flow(Op::End, 0);
  at(Keyword::IfCanSee) = condition(0, test_ifcansee);
  at(Keyword::IfHitWeapon) = condition(0, test_ifhitweapon);
  at(Keyword::Action) = command(1, run_action);
  at(Keyword::IfPDistL) = condition(1, test_ifpdistl);
  at(Keyword::IfPDistG) = condition(1, test_ifpdistg);
  at(Keyword::Else) = flow(Op::Else, 1);
  at(Keyword::Strength) = command(1, run_strength);
  at(Keyword::Break) = flow(Op::End, 0);
  at(Keyword::Shoot) = command(1, run_shoot);
  at(Keyword::PalFrom) = command(4, run_palfrom);
  at(Keyword::Sound) = command(1, run_sound);
  at(Keyword::Fall) = command(0, run_fall);
  at(Keyword::State) = flow(Op::State, 1);
  at(Keyword::EndS) = flow(Op::End, 0);
  at(Keyword::IfAi) = condition(1, test_ifai);
  at(Keyword::KillIt) = command(0, run_killit);
  at(Keyword::AddWeapon) = command(2, run_addweapon);
  at(Keyword::Ai) = command(1, run_ai);
  at(Keyword::AddPHealth) = command(1, run_addphealth);
  at(Keyword::IfDead) = condition(0, test_ifdead);
  at(Keyword::IfSquished) = condition(0, test_ifsquished);
  at(Keyword::SizeTo) = command(2, run_sizeto);
  at(Keyword::OpenBrace) = flow(Op::OpenBrace, 0);
  at(Keyword::CloseBrace) = flow(Op::CloseBrace, 0);
  at(Keyword::Spawn) = command(1, run_spawn);
  at(Keyword::Move) = command(2, run_move);
  at(Keyword::IfWasWeapon) = condition(1, test_ifwasweapon);
  at(Keyword::IfAction) = condition(1, test_ifaction);
  at(Keyword::IfActionCount) = condition(1, test_ifactioncount);
  at(Keyword::ResetActionCount) = command(0, run_resetactioncount);
  at(Keyword::Debris) = command(2, run_debris);
  at(Keyword::PStomp) = command(0, run_pstomp);
  at(Keyword::Cstat) = command(1, run_cstat);
  at(Keyword::IfMove) = condition(1, test_ifmove);
  at(Keyword::ResetPlayer) = command(0, run_resetplayer);
  at(Keyword::IfOnWater) = condition(0, test_ifonwater);
  at(Keyword::IfInWater) = condition(0, test_ifinwater);
  at(Keyword::IfCanShootTarget) = condition(0, test_ifcanshoottarget);
  at(Keyword::IfCount) = condition(1, test_ifcount);
  at(Keyword::ResetCount) = command(0, run_resetcount);
  at(Keyword::AddInventory) = command(2, run_addinventory);
  at(Keyword::IfActorNotStayPut) = condition(0, test_ifactornotstayput);
  at(Keyword::HitRadius) = command(5, run_hitradius);
  at(Keyword::IfP) = condition(1, test_ifp);
  at(Keyword::Count) = command(1, run_count);
  at(Keyword::IfActor) = condition(1, test_ifactor);
  at(Keyword::IfStrength) = condition(1, test_ifstrength);
  at(Keyword::Guts) = command(2, run_guts);
  at(Keyword::IfSpawnedBy) = condition(1, test_ifwasweapon);
  at(Keyword::WackPlayer) = command(0, run_wackplayer);
  at(Keyword::IfGapZL) = condition(1, test_ifgapzl);
  at(Keyword::IfHitSpace) = condition(0, test_ifhitspace);
  at(Keyword::IfOutside) = condition(0, test_ifoutside);
  at(Keyword::IfMultiplayer) = condition(0, test_ifmultiplayer);
  at(Keyword::Operate) = command(0, run_operate);
  at(Keyword::IfInSpace) = condition(0, test_ifinspace);
  at(Keyword::Debug) = command(1, run_debug);
  at(Keyword::EndOfGame) = command(1, run_endofgame);
  at(Keyword::IfBulletNear) = condition(0, test_ifbulletnear);
  at(Keyword::IfRespawn) = condition(0, test_ifrespawn);
  at(Keyword::IfFloorDistL) = condition(1, test_iffloordistl);
  at(Keyword::IfCeilingDistL) = condition(1, test_ifceilingdistl);
  at(Keyword::SpritePal) = command(1, run_spritepal);
  at(Keyword::IfPInventory) = condition(2, test_ifpinventory);
  at(Keyword::CActor) = command(1, run_cactor);
  at(Keyword::IfPHealthL) = condition(1, test_ifphealthl);
  at(Keyword::Quote) = command(1, run_quote);
  at(Keyword::IfInOuterSpace) = condition(0, test_ifinouterspace);
  at(Keyword::IfNotMoving) = condition(0, test_ifnotmoving);
  at(Keyword::RespawnHitag) = command(0, run_respawnhitag);
  at(Keyword::Tip) = command(0, run_tip);
  at(Keyword::IfSpritePal) = condition(1, test_ifspritepal);
  at(Keyword::Money) = command(1, run_money);
  at(Keyword::SoundOnce) = command(1, run_soundonce);
  at(Keyword::AddKills) = command(1, run_addkills);
  at(Keyword::StopSound) = command(1, run_stopsound);
  at(Keyword::IfAwayFromWall) = condition(0, test_ifawayfromwall);
  at(Keyword::IfCanSeeTarget) = condition(0, test_ifcanseetarget);
  at(Keyword::GlobalSound) = command(1, run_globalsound);
  at(Keyword::LotsOfGlass) = command(1, run_lotsofglass);
  at(Keyword::IfGotWeaponce) = condition(1, test_ifgotweaponce);
  at(Keyword::GetLastPal) = command(0, run_getlastpal);
  at(Keyword::PKick) = command(0, run_pkick);
  at(Keyword::MikeSnd) = command(0, run_mikesnd);
  at(Keyword::SizeAt) = command(2, run_sizeat);
  at(Keyword::AddStrength) = command(1, run_addstrength);
  at(Keyword::CstatOr) = command(1, run_cstator);
  at(Keyword::Mail) = command(1, run_mail);
  at(Keyword::Paper) = command(1, run_paper);
  at(Keyword::TossWeapon) = command(0, run_tossweapon);
  at(Keyword::SleepTime) = command(1, run_sleeptime);
  at(Keyword::NullOp) = command(0, run_nullop);
  at(Keyword::IfNoSounds) = condition(0, test_ifnosounds);
  at(Keyword::ClipDist) = command(1, run_clipdist);
  at(Keyword::IfAngDiffL) = condition(1, test_ifangdiffl);
  return t;
}

constexpr std::array<Instruction, SCRIPT_KEYWORD_COUNT> INSTRUCTIONS = build_instructions();
static_assert(INSTRUCTIONS.size() == static_cast<size_t>(Keyword::KeywordCount));
static_assert(INSTRUCTIONS[static_cast<size_t>(Keyword::IfAngDiffL)].op == Op::Condition);
static_assert(INSTRUCTIONS[static_cast<size_t>(Keyword::GameStartup)].op == Op::NotCode);

int32_t SCRIPT_DEPTH = 0;

// The cells an instruction takes after its keyword.
int32_t trailing_cells(const Instruction& ins) {
  return ins.values + ((ins.op == Op::Condition) ? 1 : 0);
}

// Code only ever jumps forward, inside the code; anything else is a damaged
// script, which stops the actor for this tick.
bool valid_forward_target(ScriptCell target, int32_t from) { return target > from && target <= script_code_end; }

bool stop_for_tick() {
  interp_stop = INTERP_STOP_TICK;
  return true;
}

bool run_block() {
  while (!execute_instruction()) {
  }
  return false;
}

bool run_condition(const Instruction& ins, int32_t ip) {
  bool truth = ins.test(&script_cells[ip + 1]);
  ScriptCell skip = script_cells[ip + 1 + ins.values];
  if (truth) {
    interp_ip = ip + 2 + ins.values;
    execute_instruction();
    return false;
  }
  if (!valid_forward_target(skip, ip)) return stop_for_tick();
  interp_ip = static_cast<int32_t>(skip);
  if (interp_ip + 1 < script_code_end && script_cells[interp_ip] == keyword_index(Keyword::Else)) {
    interp_ip += 2;
    execute_instruction();
  }
  return false;
}

bool run_state(int32_t ip) {
  ScriptCell target = script_cells[ip + 1];
  if (target < SCRIPT_CODE_START || target >= script_code_end) return stop_for_tick();
  interp_ip = static_cast<int32_t>(target);
  run_block();
  interp_ip = ip + 2;
  return false;
}

bool dispatch(const Instruction& ins, int32_t ip) {
  switch (ins.op) {
    case Op::Condition:
      return run_condition(ins, ip);
    case Op::Command:
      interp_ip = ip + 1 + ins.values;
      ins.run(&script_cells[ip + 1]);
      return false;
    case Op::Else: {
      ScriptCell skip = script_cells[ip + 1];
      if (!valid_forward_target(skip, ip)) return stop_for_tick();
      interp_ip = static_cast<int32_t>(skip);
      return false;
    }
    case Op::OpenBrace:
      interp_ip = ip + 1;
      return run_block();
    case Op::CloseBrace:
      interp_ip = ip + 1;
      return true;
    case Op::End:
      return true;
    case Op::State:
      return run_state(ip);
    case Op::NotCode:
      break;
  }
  interp_stop = INTERP_DELETE;
  return true;
}

// Counts the nesting of one instruction inside another.
struct DepthGuard {
  DepthGuard() { ++SCRIPT_DEPTH; }
  ~DepthGuard() { --SCRIPT_DEPTH; }
};

// Step 3 of the run: the action's frame clock.
void advance_action(SpriteRecord& s, int64_t* temps) {
  int64_t action = temps[TEMP_ACTION];
  if (action == 0 || !valid_definition(action, ACTION_DEF_CELLS)) return;
  const ScriptCell* def = &script_cells[action];
  s.lotag = static_cast<int16_t>(s.lotag + 4);
  if (s.lotag > def[4]) {
    temps[TEMP_ACTION_COUNT] += 1;
    s.lotag = 0;
    temps[TEMP_FRAME_OFFSET] += def[3];
  }
  int64_t span = static_cast<int32_t>(low32(def[3]) * low32(def[1]));
  int64_t offset = temps[TEMP_FRAME_OFFSET];
  if ((offset < 0 ? -offset : offset) >= (span < 0 ? -span : span)) temps[TEMP_FRAME_OFFSET] = 0;
}

bool counts_down_to_sleep(const SpriteRecord& s) {
  if (s.statnum == STATUS_ACTORS) {
    if (sprite_is_enemy(s)) return !(s.xrepeat > 60 || (game_settings.enemy_respawn == 1 && s.extra <= 0));
    return !(game_settings.item_respawn == 1 && (s.cstat & SPRITE_INVISIBLE));
  }
  if (s.statnum != STATUS_STANDING) return false;
  switch (s.picnum) {
    case 675: case 904: case 1026: case 1062: case 1227: case 1228: case 1229: case 1232: case 1238:
    case 1240: case 2566:
      return true;
    default:
      return false;
  }
}

// Step 7: an idle actor counts down to the dormant list.
void count_down_dormancy(int16_t i) {
  ActorState& a = actor_states[i];
  if (!counts_down_to_sleep(sprites[i])) return;
  if (a.sleep_timer > 1) {
    a.sleep_timer = static_cast<int16_t>(a.sleep_timer - 1);
  } else if (a.sleep_timer == 1) {
    move_sprite_to_status(i, STATUS_DORMANT);
  }
}

}  // namespace

bool valid_definition(int64_t reference, int32_t cells) {
  return reference >= SCRIPT_CODE_START && reference + cells <= script_code_end;
}

bool execute_instruction() {
  if (interp_stop != INTERP_RUN) return true;
  DepthGuard depth;
  if (SCRIPT_DEPTH > MAX_SCRIPT_DEPTH) {
    std::printf("Script of actor %d (picture %d) nests deeper than %d; stopped for this tick.\n", interp_actor,
                me().picnum, MAX_SCRIPT_DEPTH);
    return stop_for_tick();
  }
  int32_t ip = interp_ip;
  ScriptCell keyword = (ip >= SCRIPT_CODE_START && ip < script_code_end) ? script_cells[ip] : -1;
  Instruction ins;
  if (keyword >= 0 && keyword < SCRIPT_KEYWORD_COUNT) ins = INSTRUCTIONS[static_cast<size_t>(keyword)];
  // An instruction whose cells would run past the code is no instruction.
  if (ip + 1 + trailing_cells(ins) > script_code_end) ins = Instruction{};
  return dispatch(ins, ip);
}

void run_actor_script(int16_t actor, int16_t player, int32_t distance) {
  if (!sprite_slot(actor)) return;
  interp_actor = actor;
  interp_player = player;
  interp_player_dist = distance;
  interp_sprite = &sprites[actor];
  interp_temps = actor_states[actor].script_temps;
  SpriteRecord& s = *interp_sprite;
  ScriptCell header = valid_picture(s.picnum) ? actor_code_by_picture[s.picnum] : 0;
  if (header < SCRIPT_CODE_START || header + ACTOR_HEADER_CELLS > script_code_end) return;
  interp_ip = static_cast<int32_t>(header + ACTOR_HEADER_CELLS);
  interp_stop = INTERP_RUN;
  SCRIPT_DEPTH = 0;
  PlayerState* p = script_player();
  if (s.sector_index < 0 || s.sector_index >= MAX_SECTORS) {
    if (p && sprite_is_enemy(s)) p->enemies_killed = static_cast<uint8_t>(p->enemies_killed + 1);
    delete_sprite(actor);
    return;
  }
  advance_action(s, interp_temps);
  while (!execute_instruction()) {
  }
  if (interp_stop == INTERP_DELETE) {
    if (p && p->stomped_actor == actor) p->stomped_actor = -1;
    delete_sprite(actor);
    return;
  }
  apply_script_move();
  count_down_dormancy(actor);
}

}  // namespace tolmar
