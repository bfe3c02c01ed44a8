// The interpreter's loop and control flow. Every instruction is decoded by
// one look-up in the instruction table; the handlers live beside it.
#include "interpreter.h"

#include <array>
#include <cstdio>

#include "game_settings.h"
#include "keywords.h"
#include "movement.h"
#include "pictures.h"
#include "script_internal.h"
#include "sprite_walk.h"

namespace tolmar {

// run_actor_script sets the actor, player, distance, sprite and temps for one run and does not
// clear them afterwards, so -1 and null hold only until the first run.
int16_t interp_actor = -1;
int16_t interp_player = -1;
int32_t interp_player_dist = 0;
SpriteRecord* interp_sprite = nullptr;
int64_t* interp_temps = nullptr;
// Index into script_cells of the next instruction to execute.
int32_t interp_ip = 0;
// Anything but INTERP_RUN makes execute_instruction return true at once, which unwinds all nested
// blocks without running more code.
uint8_t interp_stop = INTERP_RUN;
int16_t nearest_rival_player = -1;

namespace {

// NotCode comes first, so a default Instruction is one that deletes the actor.
enum class Op : uint8_t { NotCode, Condition, Command, Else, OpenBrace, CloseBrace, End, State };

struct Instruction {
  Op op = Op::NotCode;
  // A condition with one value at cell 100 has its value in 101, its skip target in 102 and its
  // body from 103.
  uint8_t values = 0;  // value cells after the keyword, before a condition's skip cell
  ConditionTest test = nullptr;
  CommandRun run = nullptr;
};

// Keywords left out (the definitions, 'actor', 'define', comments, indices
// past the table) do not belong in code: reaching one deletes the actor. The
// cells each takes come from the keywords' shapes. Long: one line a keyword.
constexpr std::array<Instruction, SCRIPT_KEYWORD_COUNT> build_instructions() {
  // Every entry starts as NotCode, and the lines below fill in only the keywords that may run.
  std::array<Instruction, SCRIPT_KEYWORD_COUNT> t{};
  auto values = [](Keyword k) { return script_keyword_shapes[static_cast<size_t>(k)].values; };
  auto condition = [&](Keyword k, ConditionTest test) {
    t[static_cast<size_t>(k)] = {Op::Condition, values(k), test, nullptr};
  };
  auto command = [&](Keyword k, CommandRun run) { t[static_cast<size_t>(k)] = {Op::Command, values(k), nullptr, run}; };
  // Flow keywords have neither a test nor a run pointer. dispatch chooses by op, so it does not
  // call through the null ones.
  auto flow = [&](Keyword k, Op op) { t[static_cast<size_t>(k)] = {op, values(k), nullptr, nullptr}; };
  command(Keyword::AddAmmo, run_addammo);
  condition(Keyword::IfRnd, test_ifrnd);
  // The ends of an actor and of a state, and 'break', share one operation. What differs is only
  // which loop is waiting for it.
  flow(Keyword::EndA, Op::End);
  condition(Keyword::IfCanSee, test_ifcansee);
  condition(Keyword::IfHitWeapon, test_ifhitweapon);
  command(Keyword::Action, run_action);
  condition(Keyword::IfPDistL, test_ifpdistl);
  condition(Keyword::IfPDistG, test_ifpdistg);
  flow(Keyword::Else, Op::Else);
  command(Keyword::Strength, run_strength);
  flow(Keyword::Break, Op::End);
  command(Keyword::Shoot, run_shoot);
  command(Keyword::PalFrom, run_palfrom);
  command(Keyword::Sound, run_sound);
  command(Keyword::Fall, run_fall);
  flow(Keyword::State, Op::State);
  flow(Keyword::EndS, Op::End);
  condition(Keyword::IfAi, test_ifai);
  command(Keyword::KillIt, run_killit);
  command(Keyword::AddWeapon, run_addweapon);
  command(Keyword::Ai, run_ai);
  command(Keyword::AddPHealth, run_addphealth);
  condition(Keyword::IfDead, test_ifdead);
  condition(Keyword::IfSquished, test_ifsquished);
  command(Keyword::SizeTo, run_sizeto);
  flow(Keyword::OpenBrace, Op::OpenBrace);
  flow(Keyword::CloseBrace, Op::CloseBrace);
  command(Keyword::Spawn, run_spawn);
  command(Keyword::Move, run_move);
  condition(Keyword::IfWasWeapon, test_ifwasweapon);
  condition(Keyword::IfAction, test_ifaction);
  condition(Keyword::IfActionCount, test_ifactioncount);
  command(Keyword::ResetActionCount, run_resetactioncount);
  command(Keyword::Debris, run_debris);
  command(Keyword::PStomp, run_pstomp);
  command(Keyword::Cstat, run_cstat);
  condition(Keyword::IfMove, test_ifmove);
  command(Keyword::ResetPlayer, run_resetplayer);
  condition(Keyword::IfOnWater, test_ifonwater);
  condition(Keyword::IfInWater, test_ifinwater);
  condition(Keyword::IfCanShootTarget, test_ifcanshoottarget);
  condition(Keyword::IfCount, test_ifcount);
  command(Keyword::ResetCount, run_resetcount);
  command(Keyword::AddInventory, run_addinventory);
  condition(Keyword::IfActorNotStayPut, test_ifactornotstayput);
  command(Keyword::HitRadius, run_hitradius);
  condition(Keyword::IfP, test_ifp);
  command(Keyword::Count, run_count);
  condition(Keyword::IfActor, test_ifactor);
  condition(Keyword::IfStrength, test_ifstrength);
  command(Keyword::Guts, run_guts);
  condition(Keyword::IfSpawnedBy, test_ifwasweapon);
  command(Keyword::WackPlayer, run_wackplayer);
  condition(Keyword::IfGapZL, test_ifgapzl);
  condition(Keyword::IfHitSpace, test_ifhitspace);
  condition(Keyword::IfOutside, test_ifoutside);
  condition(Keyword::IfMultiplayer, test_ifmultiplayer);
  command(Keyword::Operate, run_operate);
  condition(Keyword::IfInSpace, test_ifinspace);
  command(Keyword::Debug, run_debug);
  command(Keyword::EndOfGame, run_endofgame);
  condition(Keyword::IfBulletNear, test_ifbulletnear);
  condition(Keyword::IfRespawn, test_ifrespawn);
  condition(Keyword::IfFloorDistL, test_iffloordistl);
  condition(Keyword::IfCeilingDistL, test_ifceilingdistl);
  command(Keyword::SpritePal, run_spritepal);
  condition(Keyword::IfPInventory, test_ifpinventory);
  command(Keyword::CActor, run_cactor);
  condition(Keyword::IfPHealthL, test_ifphealthl);
  command(Keyword::Quote, run_quote);
  condition(Keyword::IfInOuterSpace, test_ifinouterspace);
  condition(Keyword::IfNotMoving, test_ifnotmoving);
  command(Keyword::RespawnHitag, run_respawnhitag);
  command(Keyword::Tip, run_tip);
  condition(Keyword::IfSpritePal, test_ifspritepal);
  command(Keyword::Money, run_money);
  command(Keyword::SoundOnce, run_soundonce);
  command(Keyword::AddKills, run_addkills);
  command(Keyword::StopSound, run_stopsound);
  condition(Keyword::IfAwayFromWall, test_ifawayfromwall);
  condition(Keyword::IfCanSeeTarget, test_ifcanseetarget);
  command(Keyword::GlobalSound, run_globalsound);
  command(Keyword::LotsOfGlass, run_lotsofglass);
  condition(Keyword::IfGotWeaponce, test_ifgotweaponce);
  command(Keyword::GetLastPal, run_getlastpal);
  command(Keyword::PKick, run_pkick);
  command(Keyword::MikeSnd, run_mikesnd);
  command(Keyword::SizeAt, run_sizeat);
  command(Keyword::AddStrength, run_addstrength);
  command(Keyword::CstatOr, run_cstator);
  command(Keyword::Mail, run_mail);
  command(Keyword::Paper, run_paper);
  command(Keyword::TossWeapon, run_tossweapon);
  command(Keyword::SleepTime, run_sleeptime);
  command(Keyword::NullOp, run_nullop);
  condition(Keyword::IfNoSounds, test_ifnosounds);
  command(Keyword::ClipDist, run_clipdist);
  condition(Keyword::IfAngDiffL, test_ifangdiffl);
  return t;
}

constexpr std::array<Instruction, SCRIPT_KEYWORD_COUNT> INSTRUCTIONS = build_instructions();
static_assert(INSTRUCTIONS.size() == static_cast<size_t>(Keyword::KeywordCount));

// Every entry runs as the compiler compiled it: a condition keyword is
// tested, a command keyword runs, a definition is no code.
constexpr bool instructions_agree_with_shapes() {
  for (size_t k = 0; k < INSTRUCTIONS.size(); ++k) {
    KeywordForm form = script_keyword_shapes[k].form;
    Op op = INSTRUCTIONS[k].op;
    bool condition = form == KeywordForm::Condition || form == KeywordForm::FlagCondition;
    bool command = form == KeywordForm::Command || form == KeywordForm::PaddedCommand;
    // Checked in both directions, since a condition has a skip cell that other instructions lack,
    // and a mismatch would shift every later cell.
    if (condition != (op == Op::Condition)) return false;
    // A command may also be a flow operation, so only NotCode is refused.
    if (command && op == Op::NotCode) return false;
    if (form == KeywordForm::Definition && op != Op::NotCode) return false;
  }
  return true;
}
static_assert(instructions_agree_with_shapes());

int32_t SCRIPT_DEPTH = 0;

// The cells an instruction takes after its keyword.
int32_t trailing_cells(const Instruction& ins) {
  // The target cells of Else and State are covered here only through values, as just a condition
  // gets an extra one.
  return ins.values + ((ins.op == Op::Condition) ? 1 : 0);
}

// Code only ever jumps forward, inside the code; anything else is a damaged
// script, which stops the actor for this tick.
bool valid_forward_target(ScriptCell target, int32_t from) { return target > from && target <= script_code_end; }

// The true result ends the calling loop, and the flag ends the loops around it in turn.
bool stop_for_tick() {
  interp_stop = INTERP_STOP_TICK;
  return true;
}

// Returns false because a closing brace ends this block only and the code around it goes on. After
// a stop the outer loop still ends, since its next execute_instruction sees interp_stop.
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
    // The body is one instruction, with a braced block counting as one. Its result can be dropped:
    // an end stays at interp_ip for the caller's loop to meet again, and a stop is kept in
    // interp_stop.
    execute_instruction();
    return false;
  }
  if (!valid_forward_target(skip, ip)) return stop_for_tick();
  interp_ip = static_cast<int32_t>(skip);
  // The skip target lies behind the true body. If an 'else' stands there, adding 2 passes its
  // keyword and jump cell and enters the else body; executing the 'else' itself would jump over
  // that body. The target may equal script_code_end, so the bounds are tested before the cell is
  // read.
  if (interp_ip + 1 < script_code_end && script_cells[interp_ip] == keyword_index(Keyword::Else)) {
    interp_ip += 2;
    execute_instruction();
  }
  return false;
}

bool run_state(int32_t ip) {
  ScriptCell target = script_cells[ip + 1];
  // A state may lie before or after its call, so any place in the code is accepted. A state that
  // calls itself is stopped by the depth limit.
  if (target < SCRIPT_CODE_START || target >= script_code_end) return stop_for_tick();
  interp_ip = static_cast<int32_t>(target);
  run_block();
  // The state's end left interp_ip inside the state, so it is set behind the call's two cells, and
  // the caller continues there.
  interp_ip = ip + 2;
  return false;
}

bool dispatch(const Instruction& ins, int32_t ip) {
  switch (ins.op) {
    case Op::Condition:
      return run_condition(ins, ip);
    case Op::Command:
      // Set before the handler runs, so interp_ip already names the next instruction. A stop set
      // by the handler takes effect at the next execute_instruction.
      interp_ip = ip + 1 + ins.values;
      ins.run(&script_cells[ip + 1]);
      return false;
    case Op::Else: {
      ScriptCell skip = script_cells[ip + 1];
      if (!valid_forward_target(skip, ip)) return stop_for_tick();
      // Running in sequence, an 'else' is met only after the true body, so it jumps over the else
      // body.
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
      // interp_ip is left on this instruction on purpose: each enclosing block ends, meets it
      // again and ends too, up to the nearest run_state or the loop in run_actor_script. So a
      // 'break' inside braces leaves the whole state or actor, not just the block.
      return true;
    case Op::State:
      return run_state(ip);
    case Op::NotCode:
      break;
  }
  // Only marks the actor. The sprite is deleted in run_actor_script once all nested calls have
  // returned.
  interp_stop = INTERP_DELETE;
  return true;
}

// Counts the nesting of one instruction inside another.
struct DepthGuard {
  DepthGuard() { ++SCRIPT_DEPTH; }
  // The destructor gives the level back on every return path of execute_instruction.
  ~DepthGuard() { --SCRIPT_DEPTH; }
};

// Step 3 of the run: the action's frame clock.
void advance_action(SpriteRecord& s, int64_t* temps) {
  int64_t action = temps[TEMP_ACTION];
  if (action == 0 || !valid_definition(action, ACTION_DEF_CELLS)) return;
  const ScriptCell* def = &script_cells[action];
  // lotag serves as the clock and gains 4 a run. With def[4] = 10 it reads 4, 8, 12, and the third
  // run passes the limit, counts one action step and starts again from 0.
  s.lotag = static_cast<int16_t>(s.lotag + 4);
  if (s.lotag > def[4]) {
    temps[TEMP_ACTION_COUNT] += 1;
    s.lotag = 0;
    temps[TEMP_FRAME_OFFSET] += def[3];
  }
  // The offset moves by def[3] and returns to 0 on reaching def[3] x def[1]. With 2 and 4 it goes
  // 0, 2, 4, 6, 0. Magnitudes are compared so that a negative step works too: -1 and 4 give 0, -1,
  // -2, -3, 0.
  int64_t span = static_cast<int32_t>(low32(def[3]) * low32(def[1]));
  int64_t offset = temps[TEMP_FRAME_OFFSET];
  if ((offset < 0 ? -offset : offset) >= (span < 0 ? -span : span)) temps[TEMP_FRAME_OFFSET] = 0;
}

bool counts_down_to_sleep(const SpriteRecord& s) {
  if (s.statnum == STATUS_ACTORS) {
    // An enemy with xrepeat above 60 does not count down, nor does one with extra at or below 0
    // while enemies respawn.
    if (sprite_is_enemy(s)) return !(s.xrepeat > 60 || (game_settings.enemy_respawn == 1 && s.extra <= 0));
    return !(game_settings.item_respawn == 1 && (s.cstat & SPRITE_INVISIBLE));
  }
  if (s.statnum != STATUS_STANDING) return false;
  // On the standing list only these pictures count down.
  switch (s.picnum) {
    case HOPPER_PICTURE: case DANCING_ROBOT_PICTURE: case POT_PLANT_PICTURE: case SLEEPER_PICTURE:
    case SPECIMEN_JAR_PICTURE: case SECOND_SPECIMEN_JAR_PICTURE: case THIRD_SPECIMEN_JAR_PICTURE:
    case FALLING_BREAKABLE_PICTURE: case GENERATOR_PICTURE:
    case SECOND_GENERATOR_PICTURE: case TRIPBOMB_PICTURE:
      return true;
    default:
      return false;
  }
}

// Step 7: an idle actor counts down to the dormant list.
void count_down_dormancy(int16_t i) {
  ActorState& a = actor_states[i];
  if (!counts_down_to_sleep(sprites[i])) return;
  // A timer of 3 goes to 2, then 1, and the third run moves the sprite to the dormant list. A
  // timer of 0 or less never does.
  if (a.sleep_timer > 1) {
    a.sleep_timer = static_cast<int16_t>(a.sleep_timer - 1);
  } else if (a.sleep_timer == 1) {
    move_sprite_to_status(i, STATUS_DORMANT);
  }
}

}  // namespace

bool valid_definition(int64_t reference, int32_t cells) {
  // The whole definition must fit, not just its first cell, because callers read it by fixed
  // offsets.
  return reference >= SCRIPT_CODE_START && reference + cells <= script_code_end;
}

bool execute_instruction() {
  // True tells the calling loop to end, false to go on with the instruction at interp_ip.
  if (interp_stop != INTERP_RUN) return true;
  DepthGuard depth;
  // Blocks, conditions and states each recurse on the native stack, so the limit keeps a deeply
  // nested or endlessly recursive script from exhausting it.
  if (SCRIPT_DEPTH > MAX_SCRIPT_DEPTH) {
    std::printf("Script of actor %d (picture %d) nests deeper than %d; stopped for this tick.\n", interp_actor,
                me().picnum, MAX_SCRIPT_DEPTH);
    return stop_for_tick();
  }
  int32_t ip = interp_ip;
  // A position outside the code becomes -1, which matches no instruction, so the actor is deleted
  // instead of a stray cell being read.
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
  // Without code for its picture the actor gets no script move and no dormancy countdown either.
  if (header < SCRIPT_CODE_START || header + ACTOR_HEADER_CELLS > script_code_end) return;
  interp_ip = static_cast<int32_t>(header + ACTOR_HEADER_CELLS);
  interp_stop = INTERP_RUN;
  SCRIPT_DEPTH = 0;
  PlayerState* p = script_player();
  if (s.sector_index < 0 || s.sector_index >= MAX_SECTORS) {
    // An enemy outside every sector is credited as a kill before it is removed, and its script
    // does not run.
    if (p && sprite_is_enemy(s)) p->enemies_killed = static_cast<uint8_t>(p->enemies_killed + 1);
    delete_sprite(actor);
    return;
  }
  // Done before the script, so its tests see this run's action count and frame.
  advance_action(s, interp_temps);
  while (!execute_instruction()) {
  }
  if (interp_stop == INTERP_DELETE) {
    // Cleared before the sprite goes, so the player does not keep the number of a deleted sprite.
    if (p && p->stomped_actor == actor) p->stomped_actor = -1;
    delete_sprite(actor);
    return;
  }
  // Also reached after a stop for the tick, which cuts the script short but not the move or the
  // countdown.
  apply_script_move();
  count_down_dormancy(actor);
}

}  // namespace tolmar
