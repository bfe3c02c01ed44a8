// The sample data's game script, and the script tool that shows what a
// script compiles to.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "actors/keywords.h"
#include "runtime/grp.h"
#include "temp_dir.h"

using namespace tolmar;

namespace {

const std::string SAMPLE_ARCHIVE = std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP";
const std::string PINNED_DUMP = std::string(TOLMAR_SOURCE_DIR) + "/tests/actors/sample_script.dump";

std::string member_text(const GroupArchive& archive, const char* name) {
  auto bytes = group_archive_lookup(archive, name);
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

int run_tool(const std::string& source, std::string* output) {
  return testsupport::run_command(std::string(TOLMAR_SCRIPTTOOL) + " '" + source + "' 2>&1", output);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What the sample script compiles to, cell by cell, with its labels and
// tables. When the sample script changes on purpose, regenerate the file:
//   build/tools/scripttool/tolmar_scripttool build/data/TOLMAR.GRP > tests/actors/sample_script.dump
TEST(SampleScript, CompilesCleanlyToItsPinnedDump) {
  std::string dump;
  ASSERT_EQ(run_tool(SAMPLE_ARCHIVE, &dump), 0) << dump;
  EXPECT_FALSE(has(dump, "WARNING")) << dump.substr(0, 2000);
  EXPECT_FALSE(has(dump, "ERROR")) << dump.substr(0, 2000);
  EXPECT_EQ(dump.rfind("Compiling: 'GAME.CON'.\nIncluding: 'DEFS.CON'.\nIncluding: 'USER.CON'.\n"
                        "Including: 'SOUNDS.CON'.\nIncluding: 'EPISODE.CON'.\nIncluding: 'EFFECTS.CON'.\nCode Size:", 0), 0u);
  std::string pinned = testsupport::read_text(PINNED_DUMP);
  EXPECT_TRUE(dump == pinned) << "the sample script's dump differs from " << PINNED_DUMP
                              << "; regenerate it if the change is meant";
}

TEST(SampleScript, UsesEveryKeyword) {
  auto archive = open_group_archive(SAMPLE_ARCHIVE);
  ASSERT_TRUE(archive.ok()) << archive.error().text;
  std::set<std::string> tokens;
  for (const char* name : {"GAME.CON", "DEFS.CON", "USER.CON"}) {
    std::string text = member_text(archive.value(), name);
    EXPECT_NE(text.find("\r\n"), std::string::npos) << name << " has carriage returns before its line feeds";
    std::string token;
    for (char c : text + " ") {
      bool token_char = std::isalnum(static_cast<unsigned char>(c)) || std::string("*-./_{}").find(c) != std::string::npos;
      if (token_char) token += c;
      else if (!token.empty()) tokens.insert(token), token.clear();
    }
  }
  for (const char* keyword : script_keywords) EXPECT_TRUE(tokens.count(keyword)) << keyword;
}

TEST(ScriptTool, StartupValuesBeforeGamestartup) {
  testsupport::TempDir dir;
  testsupport::write_text(dir.file("GAME.CON"), "actor 7\r\nenda\r\n");
  std::string out;
  ASSERT_EQ(run_tool(dir.path(), &out), 0) << out;
  EXPECT_TRUE(has(out, "startup visibility 0 values 0 max_health 0 start_armor 0 respawn_delay 768\n")) << out;
  EXPECT_TRUE(has(out, "startup friction 52224 gravity 0\n")) << out;
  EXPECT_TRUE(has(out, "projectile_bounces 3 own_shot_hurts_owner 0 dead_body_limit 64")) << out;
  EXPECT_TRUE(has(out, "picture 7 header 1 kind 0\n")) << out;
}

// A script that does not compile ends the program as a failure.
TEST(ScriptTool, BrokenScriptEndsWithCodeOne) {
  testsupport::TempDir dir;
  testsupport::write_text(dir.file("GAME.CON"), "actor 7\r\n  jump\r\nenda\r\n");
  std::string out;
  EXPECT_EQ(run_tool(dir.path(), &out), 1) << out;
  EXPECT_TRUE(has(out, "  * ERROR!(L2) Parameter 'jump' is undefined.\n")) << out;
  EXPECT_TRUE(has(out, "internal defaults (Y/N)?\n")) << out;
  EXPECT_FALSE(has(out, "cells")) << out;
}

TEST(ScriptTool, MissingScriptEndsWithCodeOne) {
  testsupport::TempDir dir;
  std::string out;
  EXPECT_EQ(run_tool(dir.path(), &out), 1) << out;
  EXPECT_TRUE(has(out, "Missing con file(s).")) << out;
}

}  // namespace
