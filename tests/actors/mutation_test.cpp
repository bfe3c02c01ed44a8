// Thousands of damaged copies of the sample script: each compiles, or fails
// with error lines and a failure exit; none reads or writes out of bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/gamedef.h"
#include "actors/keywords.h"
#include "runtime/grp.h"
#include "script_fixture.h"

using namespace tolmar;

namespace {

// A seeded Mutator damages the three sample scripts, the compiler runs on the result, and its
// output text, exit calls and code bounds are checked each round. Nothing depends on time or on
// chance outside the seed, so a failing round comes back under the same number. Any added, removed
// or reordered draw changes all the damage that follows it.
constexpr int ROUNDS = 2000;
const char* const FILES[] = {"GAME.CON", "DEFS.CON", "USER.CON"};

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : state_(seed) {}

  // The bound must not be zero, because it is a divisor. The low eight bits are dropped since they
  // repeat soonest in a generator of this kind.
  uint32_t next(uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

  std::string mutate(std::string text) {
    int32_t edits = 1 + static_cast<int32_t>(next(4));
    for (int32_t i = 0; i < edits; ++i) edit(text);
    return text;
  }

 private:
  std::string piece() {
    // The zero byte needs the counted constructor, as a plain string literal would end before it.
    static const std::vector<std::string> extras = {
        "{", "}", "/*", "*/", "//", "include GAME.CON", "include DEFS.CON", "include ../X", "-",
        "99999999999999999999999", "-9223372036854775808", "define", "state", "ends", "enda", "actor 6143",
        "useractor 300 1", "music 4", "definesound 449", "definelevelname 3 10", "gamestartup", "\r\n", "\n",
        std::string(1, '\0'), std::string(70, 'L'), std::string(2100, 'T')};
    if (next(3) == 0) return extras[next(static_cast<uint32_t>(extras.size()))];
    return script_keywords[next(SCRIPT_KEYWORD_COUNT)];
  }

  void edit(std::string& text) {
    // An earlier edit of the same text can erase it completely, and next(0) would then divide by
    // zero.
    if (text.empty()) {
      text = piece();
      return;
    }
    uint32_t at = next(static_cast<uint32_t>(text.size()));
    // The span runs from 1 to the rest of the text, at most 200. In a text of 1000 bytes, position
    // 950 allows 1 to 50.
    uint32_t span = 1 + next(static_cast<uint32_t>(text.size() - at < 200 ? text.size() - at : 200));
    switch (next(6)) {
      case 0: text[at] = static_cast<char>(next(256)); break;
      case 1: text.insert(at, " " + piece() + " "); break;
      case 2: text.erase(at, span); break;
      case 3: text.insert(at, text.substr(at, span)); break;
      case 4: text.resize(at); break;
      default: text.insert(at, piece()); break;
    }
  }

  uint32_t state_;
};

class MutatedScripts : public scripttest::ScriptTest {};

TEST_F(MutatedScripts, CompileOrFailWithErrorLines) {
  auto archive = open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  std::vector<std::string> originals;
  for (const char* name : FILES) {
    auto bytes = group_archive_lookup(archive.value(), name);
    ASSERT_TRUE(bytes.has_value()) << name;
    originals.emplace_back(bytes->begin(), bytes->end());
  }
  Mutator mutator(20240611u);
  int32_t failed = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    // About one file in three is written unchanged, so damage in one script also meets whole
    // neighbours.
    for (size_t f = 0; f < originals.size(); ++f)
      write(FILES[f], mutator.next(3) == 0 ? originals[f] : mutator.mutate(originals[f]));
    // Cleared so that the single exit counted below belongs to this round.
    scripttest::exit_calls().clear();
    std::string out = compile();
    bool compiled = out.find("Code Size:") != std::string::npos;
    bool error_lines = out.find("  * ERROR!") != std::string::npos;
    // The two flags must differ: a round with both signs or with neither is a failure.
    ASSERT_NE(compiled, error_lines) << "round " << round << "\n" << out.substr(0, 3000);
    if (error_lines) {
      ++failed;
      ASSERT_EQ(scripttest::exit_calls().size(), 1u) << "round " << round;
      EXPECT_EQ(scripttest::exit_calls()[0].code, GameExitCode::Failure);
    }
    ASSERT_GE(script_code_end, SCRIPT_CODE_START);
    ASSERT_LE(script_code_end, SCRIPT_CELL_COUNT);
    // Cell 0 holds the end of the code, and this must be so after a failed compile too.
    ASSERT_EQ(script_cells[0], script_code_end);
  }
  std::printf("%d of %d mutated scripts failed\n", failed, ROUNDS);
  // The mutations must reach both outcomes to mean anything.
  EXPECT_GT(failed, ROUNDS / 4);
  EXPECT_LT(failed, ROUNDS);
}

}  // namespace
