// The compiler's forms, its messages with their line numbers, and its limits.
#include <string>
#include <vector>

#include "actors/gamedef.h"
#include "script_fixture.h"

using namespace tolmar;
using scripttest::code_cells;
using scripttest::message_lines;
using scripttest::reference_marks;

namespace {

// A script and the cells it must compile to. Cells are numbered from 1 here, because cell 0 holds
// the end of the code and is checked apart from the list. References inside the cells use the same
// numbering.
struct FormCase {
  const char* name;
  const char* script;
  std::vector<int64_t> cells;
  // One mark per cell, 1 where the cell holds the number of another cell. A case with any
  // reference must spell out the whole list, since an empty one is read as all zeros.
  std::vector<int> references = {};  // empty: every cell a plain value
};

class CompiledForms : public scripttest::ScriptTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(CompiledForms, CellsAndReferenceMarks) {
  const FormCase& c = GetParam();
  std::string out = compile_text(c.script);
  // Only errors are refused here. Warnings may appear, because the case with a duplicate action is
  // expected to compile in spite of one.
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_EQ(code_cells(), c.cells) << out;
  std::vector<int> refs = c.references.empty() ? std::vector<int>(c.cells.size(), 0) : c.references;
  EXPECT_EQ(reference_marks(), refs);
  // Cell 0 repeats script_code_end and is itself marked as a reference, so it must follow the code
  // just like the jump targets do.
  EXPECT_EQ(script_cells[0], script_code_end);
  EXPECT_EQ(script_reference_map[0], 1);
}

// An actor starts with four header cells: strength, action, move and the move flags joined by OR.
// In ElseSkipsItsStatement they are cells 1 to 4, ifrnd and its value are 5 and 6, and cell 7
// holds 9, the cell of the else. Cell 10 holds 12, the cell after killit. Missing action or move
// values are padded with zeros, so an action takes five cells and a move two. That padding shifts
// every later reference, so a changed definition means recounting the numbers behind it.
const FormCase FORM_CASES[] = {
    {"StartupKeepsTwoCells",
     "gamestartup 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29\n",
     {60, 29}},
    {"FlagConditionIsOneCell", "actor 7\n  ifp 1 2 4\n    nullop\nenda\n",
     {0, 0, 0, 0, 51, 7, 9, 106, 4},
     {0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {"PalfromPadsToFour", "actor 7\n  palfrom 8\nenda\n", {0, 0, 0, 0, 14, 8, 0, 0, 0, 4}},
    {"ActionDefinitionPadsAndDuplicateStillCompiles",
     "action A 1 2 3\naction A 4 5\nactor 7 0 A\nenda\n",
     {1, 2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 1, 0, 0, 4},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"MoveAndAiDefinitions", "action A 1\nmove M 5\nai I A M 1 2 4\n",
     {1, 0, 0, 0, 0, 5, 0, 1, 6, 7},
     {0, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
    {"StateCallIsAReference", "state S\n  nullop\nends\nactor 7\n  state S\nenda\n",
     {106, 18, 0, 0, 0, 0, 17, 1, 4},
     {0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {"ElseSkipsItsStatement", "actor 7\n  ifrnd 1\n    nullop\n  else\n    killit\nenda\n",
     {0, 0, 0, 0, 3, 1, 9, 106, 10, 12, 22, 4},
     {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}},
    {"ConditionSkipsCommentsBeforeItsStatement",
     "actor 7\n  ifdead // gone\n  /* still gone */\n    killit\nenda\n",
     {0, 0, 0, 0, 26, 8, 22, 4},
     {0, 0, 0, 0, 0, 1, 0, 0}},
    {"MoveInsideAnActorKeepsItsFlags", "move M 5 6\nactor 7\n  move M 1 2 4\n  move M\nenda\n",
     {5, 6, 0, 0, 0, 0, 32, 1, 7, 32, 1, 0, 4},
     {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}},
    {"ActorHeaderOrsTheMoveFlags", "actor 7 10 0 0 1 2 4\nenda\n", {10, 0, 0, 7, 4}},
    {"DefineLeavesNothingAndKeepsItsFirstValue", "define D 5\nactor 7 D\n  strength D\nenda\n",
     {5, 0, 0, 0, 11, 5, 4}},
    {"BlockKeepsItsMarkers", "actor 7\n  { nullop }\nenda\n", {0, 0, 0, 0, 29, 106, 30, 4}},
    {"CommentsAndBetanameLeaveNothing",
     "// a line\n/* several\nlines */ betaname whatever is here\nactor 7\nenda\n",
     {0, 0, 0, 0, 4}},
    {"HitradiusFiveValuesAndTwoValueCommands", "actor 7\n  hitradius 1 2 3 4 5\n  sizeat 6 7\nenda\n",
     {0, 0, 0, 0, 50, 1, 2, 3, 4, 5, 99, 6, 7, 4}},
    {"IfpinventoryTakesTwoValues", "actor 7\n  ifpinventory 9 100 nullop\nenda\n",
     {0, 0, 0, 0, 75, 9, 100, 10, 106, 4},
     {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    {"NegativeNumbers", "actor 7 -5\n  addphealth -20\nenda\n", {-5, 0, 0, 0, 25, -20, 4}},
};

// The case name becomes part of the test name, so it must be unique within the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, CompiledForms, ::testing::ValuesIn(FORM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using CompilerEdges = scripttest::ScriptTest;

// Both actions are compiled, into cells 1 to 5 and 6 to 10, though only the first keeps the label.
// The useractor's header therefore starts at cell 11, with strength 100 there and the action's
// cell number 1 in cell 12.
TEST_F(CompilerEdges, ActorTablesAndLabels) {
  compile_text("action A 1\naction A 2\nuseractor 2 9 100 A\nenda\nactor 6144\nenda\n");
  EXPECT_EQ(script_label_count, 1);
  EXPECT_STREQ(script_label_names[0], "A");
  EXPECT_EQ(script_label_values[0], 1);  // the first definition
  EXPECT_EQ(actor_code_by_picture[9], 11);
  EXPECT_EQ(actor_kind_by_picture[9], 2);
  EXPECT_EQ(script_cells[11], 100);
  EXPECT_EQ(script_cells[12], 1);
}

// A stray brace outside any actor or state ends compiling with a single message. Actor 7, which
// was closed before it, keeps its code, while actor 8 is never reached.
TEST_F(CompilerEdges, CloseBraceAtTopLevelEndsTheFile) {
  std::string out = compile_text("actor 7\nenda\n}\nactor 8\nenda\n");
  EXPECT_EQ(message_lines(out), std::vector<std::string>{"  * ERROR!(L3) Found more '}' than '{'."});
  EXPECT_NE(actor_code_by_picture[7], 0);
  EXPECT_EQ(actor_code_by_picture[8], 0);
}

TEST_F(CompilerEdges, LabelsAreCaseSensitiveAndUndefinedAppendsNothing) {
  // Because 'big' adds no cell, the value of 'Big' moves up into the first header cell, the
  // strength. A zero left in its place would put the 5 into cell 2.
  std::string out = compile_text("define Big 5\nactor 7 big Big\nenda\n");
  EXPECT_EQ(message_lines(out), std::vector<std::string>{"  * ERROR!(L2) Parameter 'big' is undefined."});
  EXPECT_EQ(script_cells[1], 5);
}

TEST_F(CompilerEdges, LastTwoCharactersOfTheMainFileAreDropped) {
  // Losing its last two characters turns the text into "define A 1". This is why the other scripts
  // written by hand end in a line break or spare characters.
  write("GAME.CON", "define A 123");
  std::string out = compile();
  EXPECT_EQ(script_label_values[find_script_label("A")], 1) << out;
}

// With bare line feeds a name can end at a line feed; that line is counted once.
TEST_F(CompilerEdges, LineFeedEndingANameCountsOnce) {
  // The second line feed at the end is there to be dropped with the first, so that enda survives
  // whole. The undefined X stands on the sixth line; counting the line feed after a name such as
  // 's' twice would report a higher number.
  write("GAME.CON", "state s\nends\nstate t\nends\n\nactor 7 X\nenda\n\n");
  std::string out = compile();
  EXPECT_EQ(message_lines(out), std::vector<std::string>{"  * ERROR!(L6) Parameter 'X' is undefined."});
}

TEST_F(CompilerEdges, EmptyAndOneByteScriptsAreEmptyTexts) {
  // Both texts are shorter than the two characters that get dropped, so the length must stop at
  // zero and not go below it.
  for (const char* text : {"", "x"}) {
    write("GAME.CON", text);
    std::string out = compile();
    EXPECT_NE(out.find("Code Size:0 bytes(0 labels)."), std::string::npos) << out;
  }
}

// A define leaves no cells, hence 0 bytes with one label. The startup command keeps two cells,
// hence 8 bytes; cell 0 is not counted, or the result would be 12.
TEST_F(CompilerEdges, CodeSizeCountsFourBytesACell) {
  std::string out = compile_text("define A 1\n");
  EXPECT_NE(out.find("Code Size:0 bytes(1 labels).\n"), std::string::npos) << out;
  out = compile_text("gamestartup 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  EXPECT_NE(out.find("Code Size:8 bytes(0 labels).\n"), std::string::npos) << out;
}

// GAME.CON includes A.CON, which first includes B.CON and then has to go on with its own lines. If
// the return from B.CON lost its parent, X or actor 8 would be missing, and so would C.CON, Z and
// actor 9.
TEST_F(CompilerEdges, IncludesCompileInPlaceAndNestedOnesKeepTheirParent) {
  write("GAME.CON", scripttest::crlf("include A.CON\ninclude C.CON\nactor 9 X Z\nenda\n"));
  write("A.CON", scripttest::crlf("include B.CON\ndefine X 2\nactor 8\nenda\n"));
  write("B.CON", scripttest::crlf("define Y 1\n"));
  write("C.CON", scripttest::crlf("define Z 3\n"));
  std::string out = compile();
  EXPECT_TRUE(message_lines(out).empty()) << out;
  EXPECT_NE(out.find("Including: 'A.CON'.\nIncluding: 'B.CON'.\nIncluding: 'C.CON'.\n"), std::string::npos);
  EXPECT_NE(actor_code_by_picture[8], 0);
  ASSERT_NE(actor_code_by_picture[9], 0);
  // The two labels sit in the first two header cells of actor 9, so reading them back shows that
  // values from A.CON and C.CON are visible in the main file.
  EXPECT_EQ(script_cells[actor_code_by_picture[9]], 2);
  EXPECT_EQ(script_cells[actor_code_by_picture[9] + 1], 3);
  // B.CON is the innermost include and is compiled before any other definition, so its label takes
  // the first index.
  EXPECT_EQ(find_script_label("Y"), 0);
}

TEST_F(CompilerEdges, MissingIncludeIsOneErrorAndCompilingGoesOn) {
  std::string out = compile_text("include NONE.CON\nactor 8\nenda\n");
  EXPECT_EQ(message_lines(out), std::vector<std::string>{"  * ERROR!(L1) Could not find 'NONE.CON'."});
  EXPECT_NE(actor_code_by_picture[8], 0);
  EXPECT_NE(out.find("Found 0 warning(s), 1 error(s).\n"), std::string::npos);
}

TEST_F(CompilerEdges, ThirteenErrorsStopCompiling) {
  std::string text;
  // Twenty wrong words are more than enough to pass the limit. The thirteenth is still reported
  // with its line, and a closing message follows, which makes 14 lines although the summary counts
  // 13 errors.
  for (int i = 0; i < 20; ++i) text += "bad\n";
  text += "actor 8\nenda\n";
  std::string out = compile_text(text);
  std::vector<std::string> lines = message_lines(out);
  ASSERT_EQ(lines.size(), 14u) << out;
  EXPECT_EQ(lines[12], "  * ERROR!(L13) Expecting key word, but found 'bad'.");
  EXPECT_EQ(lines[13], "  * ERROR! Too many warnings or errors.");
  EXPECT_NE(out.find("Found 0 warning(s), 13 error(s).\n"), std::string::npos);
  // The actor comes after all the wrong words, so a code position for it would mean that compiling
  // had carried on.
  EXPECT_EQ(actor_code_by_picture[8], 0);
}

TEST_F(CompilerEdges, WarningsAloneDoNotStopAndTheCounterDoesNotWrap) {
  std::string text = "define A 1\n";
  // 300 duplicates give 300 warnings. The counter must stay at 255; one that wrapped round at 256
  // would show 44.
  for (int i = 0; i < 300; ++i) text += "define A 2\n";
  text += "actor 8\nenda\n";
  std::string out = compile_text(text);
  EXPECT_EQ(script_warnings, 255);
  EXPECT_NE(actor_code_by_picture[8], 0);
  EXPECT_NE(out.find("Found 255 warning(s), 0 error(s).\n"), std::string::npos);
}

// The lines are compared in full and in order, so a case also fails on an extra message that
// follows from the first one.
struct MessageCase {
  const char* name;
  const char* script;
  std::vector<std::string> lines;
};

class CompilerMessages : public scripttest::ScriptTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(CompilerMessages, TextAndLine) {
  const MessageCase& c = GetParam();
  std::string out = compile_text(c.script);
  EXPECT_EQ(message_lines(out), c.lines) << out;
}

const MessageCase MESSAGE_CASES[] = {
    {"KeywordAsDefineName", "define ifrnd 5\n",
     {"  * ERROR!(L1) Symbol 'ifrnd' is a key word.", "  * ERROR!(L1) Expecting key word, but found '5'."}},
    {"KeywordAsActionName", "\naction killit 1 2\n",
     {"  * ERROR!(L2) Symbol 'killit' is a key word.", "  * ERROR!(L2) Expecting key word, but found '1'.",
      "  * ERROR!(L2) Expecting key word, but found '2'."}},
    // A keyword name left in the pending label slot is reported again by
    // every value read until another name replaces it.
    {"PendingKeywordNameRepeats", "define ifrnd 5\nactor 7\nenda\ndefine OK 1\nactor 8\nenda\n",
     {"  * ERROR!(L1) Symbol 'ifrnd' is a key word.", "  * ERROR!(L1) Expecting key word, but found '5'.",
      "  * ERROR!(L2) Symbol 'ifrnd' is a key word."}},
    {"UndefinedParameter", "actor 7\n  strength NOPE\nenda\n", {"  * ERROR!(L2) Parameter 'NOPE' is undefined."}},
    {"BraceRunIntoAWord", "actor 7 nullop\n{nullop }\nenda\n",
     {"  * ERROR!(L2) Expecting a SPACE or CR between '{' and 'nullop'.",
      "  * ERROR!(L2) Found more '}' than '{'."}},
    {"CloseBraceRunIntoAWord", "\n}x\n", {"  * ERROR!(L2) Expecting a SPACE or CR between '}' and 'x'."}},
    {"CommentRunIntoAWord", "//x\n/*y\n*/z\n",
     {"  * ERROR!(L1) Expecting a SPACE between '//' and 'x'.", "  * ERROR!(L2) Expecting a SPACE between '/*' and 'y'.",
      "  * ERROR!(L3) Expecting a SPACE between '*/' and 'z'."}},
    {"NotAKeyword", "actor 7\n  nullop\n  jump\nenda\n", {"  * ERROR!(L3) Expecting key word, but found 'jump'."}},
    {"ElseWithoutIf", "actor 7\n  else nullop\nenda\n", {"  * ERROR!(L2) Found 'else' with no 'if'."}},
    {"ActorInState", "state s\nactor 7\nenda\nends\n", {"  * ERROR!(L2) Found 'actor' within 'state'."}},
    {"ActorInActor", "actor 7\nactor 8\nenda\n", {"  * ERROR!(L2) Found 'actor' within 'actor'."}},
    {"UseractorInActor", "useractor 1 7\nuseractor 1 8\nenda\n", {"  * ERROR!(L2) Found 'useritem' within 'actor'."}},
    {"EndaWithoutActor", "\nenda\n", {"  * ERROR!(L2) Found 'enda' without defining 'actor'."}},
    {"OpenBraceBeforeEnda", "actor 7\n{\nenda\n", {"  * ERROR!(L3) Found more '{' than '}' before 'enda'."}},
    {"DuplicateDefinitions", "action A\nmove M\nai I\naction A\nmove M\nai I\n",
     {"  * WARNING.(L4) Duplicate action 'A' ignored.", "  * WARNING.(L5) Duplicate move 'M' ignored.",
      "  * WARNING.(L6) Duplicate ai 'I' ignored."}},
    {"StateNotFound", "actor 7\n  state nowhere\nenda\n", {"  * ERROR!(L2) State 'nowhere' not found."}},
    {"EndsWithoutState", "ends\n", {"  * ERROR!(L1) Found 'ends' with no 'state'."}},
    {"OpenBraceBeforeEnds", "state s\n{\nends\n", {"  * ERROR!(L3) Found more '{' than '}' before 'ends'."}},
    {"CloseBraceBeforeEnds", "state s\nifrnd 1 }\nends\n",
     {"  * ERROR!(L2) Found more '}' than '{'.", "  * ERROR!(L3) Found more '}' than '{' before 'ends'."}},
    {"DuplicateDefine", "define A 1\n\ndefine A 2\n", {"  * WARNING.(L3) Duplicate definition 'A' ignored."}},
    {"OpenCommentReportsItsStart", "actor 7\nenda\n/* open\n\n\n", {"  * ERROR!(L3) Found '/*' with no '*/'."}},
    {"LinesCountInsideComments", "/*\n\n*/\nbad\n", {"  * ERROR!(L4) Expecting key word, but found 'bad'."}},
    {"IncludeNameMustBePlain", "include ../GAME.CON\ninclude /etc/x\n",
     {"  * ERROR!(L1) Include file name '../GAME.CON' is not a plain file name.",
      "  * ERROR!(L2) Include file name '/etc/x' is not a plain file name."}},
    {"PictureOutOfRange", "actor 6144\nenda\nactor -1\nenda\n",
     {"  * ERROR!(L1) Picture number 6144 is out of range (0 to 6143).",
      "  * ERROR!(L3) Picture number -1 is out of range (0 to 6143)."}},
};

INSTANTIATE_TEST_SUITE_P(Messages, CompilerMessages, ::testing::ValuesIn(MESSAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Every table of the compiler is bounded: one error line, then compiling stops.
struct OverflowCase {
  const char* name;
  std::string script;
  // Only the part of the message after the line number, as that number depends on where the limit
  // is reached.
  std::string line;
};

std::string repeated(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

std::string many_labels() {
  std::string s;
  // The comparison includes the limit itself, so one label more than the table holds is defined:
  // L0 to L2816 are 2,817 names for a limit of 2816.
  for (int i = 0; i <= MAX_SCRIPT_LABELS; ++i) s += "define L" + std::to_string(i) + " 1\n";
  return s;
}

class CompilerLimits : public scripttest::ScriptTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(CompilerLimits, OneErrorAndCompilingStops) {
  const OverflowCase& c = GetParam();
  // The added actor is the proof that compiling stopped. The line break before it also ends a last
  // word that the case leaves open.
  write("GAME.CON", c.script + "\r\nactor 9\r\nenda\r\n");
  std::string out = compile();
  std::vector<std::string> lines = message_lines(out);
  ASSERT_EQ(lines.size(), 1u) << out.substr(0, 2000);
  EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].rfind("  * ERROR!(L", 0), 0u);
  EXPECT_EQ(actor_code_by_picture[9], 0);
  // Running into a limit asks for the game to end with a failure. The request is recorded by the
  // fixture, so the test continues and can check that it came just once.
  ASSERT_EQ(scripttest::exit_calls().size(), 1u);
  EXPECT_EQ(scripttest::exit_calls()[0].code, GameExitCode::Failure);
}

// Each script must reach its own limit before any other. The repeated nullops are seven characters
// each, about 143,000 in all, which stays well below the 393,216 bytes of text. The actor around
// them supplies the place where commands are allowed, and its four header cells already take part
// of the space. The 600 braces pass the nesting limit of 500 by a wide margin.
const OverflowCase LIMIT_CASES[] = {
    {"Token", "actor 7\r\n" + std::string(SCRIPT_TOKEN_BYTES, 'a'), "Token exceeds the limit of 2047 characters."},
    {"LabelName", "define " + std::string(SCRIPT_LABEL_BYTES, 'a') + " 1",
     "Label name exceeds the limit of 63 characters."},
    {"Labels", many_labels(), "Too many labels (limit 2816)."},
    {"Cells", "actor 7\r\n" + repeated("nullop ", SCRIPT_CELL_COUNT), "Compiled code exceeds the limit of 20460 cells."},
    {"Text", std::string(SCRIPT_TEXT_BYTES, ' '), "Script text exceeds the limit of 393216 bytes."},
    {"Nesting", "actor 7\r\n" + repeated("{ ", 600), "Statements nest deeper than 500 levels."},
};

INSTANTIATE_TEST_SUITE_P(Limits, CompilerLimits, ::testing::ValuesIn(LIMIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompilerEdges, IncludeThatDoesNotFitStops) {
  write("GAME.CON", "include BIG.CON\r\nactor 9\r\nenda\r\n");
  // The included text would fit by itself with 10 bytes to spare, but the main file already takes
  // about 30. The check must therefore count what has been loaded before, and the message carries
  // the line of the include.
  write("BIG.CON", std::string(SCRIPT_TEXT_BYTES - 10, ' '));
  std::string out = compile();
  EXPECT_EQ(message_lines(out),
            std::vector<std::string>{"  * ERROR!(L1) Script text exceeds the limit of 393216 bytes."});
  EXPECT_EQ(actor_code_by_picture[9], 0);
}

TEST_F(CompilerEdges, SelfIncludeStopsAtTheNestingLimit) {
  // Every round loads only 18 characters, so 500 levels need about 9,000 bytes and the nesting
  // limit is met long before the text limit.
  write("GAME.CON", "include GAME.CON\r\n");
  std::string out = compile();
  std::vector<std::string> lines = message_lines(out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("nest deeper"), std::string::npos);
}

}  // namespace
