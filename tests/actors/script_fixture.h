#pragma once
// Compiles scripts written into a fresh folder, with the compiler's console
// captured, its exits recorded and its questions answered from a list.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actors/actor_seams.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "platform/input.h"
#include "runtime/grp.h"
#include "temp_dir.h"

namespace scripttest {

struct ExitCall {
  std::string text;
  tolmar::GameExitCode code;
};

inline std::vector<ExitCall>& exit_calls() {
  static std::vector<ExitCall> calls;
  return calls;
}

// Typed one at a time whenever the compiler looks; 'n' once the list is out.
inline std::deque<char>& answers() {
  static std::deque<char> list;
  return list;
}

inline void record_exit(const char* text, tolmar::GameExitCode code) { exit_calls().push_back({text, code}); }

inline void type_answer(uint8_t) {
  if (!tolmar::input_state().key_chars.empty()) return;
  char c = 'n';
  if (!answers().empty()) {
    c = answers().front();
    answers().pop_front();
  }
  tolmar::push_key_char(static_cast<uint8_t>(c));
}

// The definition tables as the program starts.
inline void reset_definition_tables() { tolmar::clear_definition_tables(); }

// The lines the compiler wrote that begin "  * ".
inline std::vector<std::string> message_lines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (line.rfind("  * ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A group archive of the named members, in order.
inline void write_group(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<uint8_t> b(tolmar::GROUP_MAGIC, tolmar::GROUP_MAGIC + tolmar::GROUP_MAGIC_LENGTH);
  auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(static_cast<uint32_t>(members.size()));
  for (const auto& [name, body] : members) {
    std::string padded = name;
    padded.resize(12, '\0');
    b.insert(b.end(), padded.begin(), padded.end());
    put32(static_cast<uint32_t>(body.size()));
  }
  for (const auto& member : members) b.insert(b.end(), member.second.begin(), member.second.end());
  testsupport::write_file(path, b);
}

// Script text with every line feed preceded by a carriage return.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_.emplace(dir_.path());
    tolmar::script_from_group_only = 0;
    exit_calls().clear();
    answers().clear();
    tolmar::flush_key_chars();
    tolmar::set_game_exit_handler(record_exit);
    tolmar::set_platform_service_hook(type_answer);
    reset_definition_tables();
  }
  void TearDown() override {
    tolmar::set_platform_service_hook(nullptr);
    tolmar::set_game_exit_handler(nullptr);
    tolmar::group_close_archives();
    tolmar::group_archive_count = 0;
    tolmar::script_from_group_only = 0;
    cwd_.reset();
  }

  void write(const std::string& name, const std::string& text) { testsupport::write_text(dir_.file(name), text); }

  // Compiles GAME.CON (or another main file) and answers what the console showed.
  std::string compile(const char* name = "GAME.CON") {
    testing::internal::CaptureStdout();
    tolmar::compile_game_script(name);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  std::string compile_startup(const char* name = "GAME.CON") {
    testing::internal::CaptureStdout();
    tolmar::compile_startup_script(name);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  // Writes the text as GAME.CON with line ends of CR LF and compiles it.
  std::string compile_text(const std::string& text) {
    write("GAME.CON", crlf(text));
    return compile();
  }

  testsupport::TempDir dir_;
  std::optional<testsupport::ScopedCwd> cwd_;
};

// The cells written after cell 0.
inline std::vector<int64_t> code_cells() {
  return std::vector<int64_t>(tolmar::script_cells + tolmar::SCRIPT_CODE_START,
                              tolmar::script_cells + tolmar::script_code_end);
}

inline std::vector<int> reference_marks() {
  return std::vector<int>(tolmar::script_reference_map + tolmar::SCRIPT_CODE_START,
                          tolmar::script_reference_map + tolmar::script_code_end);
}

}  // namespace scripttest
