// What a joiner puts into the CODE field: the text pasted from the clipboard
// (any bytes another program left there) as the paste turns it into a game
// code or an address, and the typed or pasted text as joining takes it apart
// into a host and a port.
//
// A paste of a text without a filled line gives nothing; anything else gives
// visible ASCII of at most 80 characters, which is a game code in its
// display form when the paste found one, and which pasted again gives itself
// (or the code it spells). A join target has a host taken from the text,
// without a path after it, and the game's port unless the text names one.
#include <algorithm>

#include "frontend/clipboard.h"
#include "fuzz_support.h"
#include "net/game_code.h"
#include "net/hosting.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr size_t FIELD_LIMIT = 80;

bool has_filled_line(std::string_view bytes) {
  std::string text = decode_utf8(bytes);
  auto lines = split_lines(text);
  return std::any_of(lines.begin(), lines.end(), [](std::string_view line) { return !is_blank(line); });
}

bool visible_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 33 && c <= 126; });
}

void check_paste(std::string_view bytes) {
  std::optional<std::string> got = game_code_from_clipboard_text(bytes);
  FUZZ_CHECK(got.has_value() == has_filled_line(bytes));
  if (!got) return;
  FUZZ_CHECK(got->size() <= FIELD_LIMIT && visible_ascii(*got));
  std::optional<GameCode> code = parse_game_code(*got);
  std::optional<std::string> again = game_code_from_clipboard_text(*got);
  if (code) {
    FUZZ_CHECK(again == code->text());
  } else if (!got->empty()) {
    FUZZ_CHECK(again == got || (again && parse_game_code(*again) && parse_game_code(*again)->text() == *again));
  }
}

void check_target(std::string_view text) {
  std::optional<JoinTarget> target = parse_join_target(text);
  if (!target) return;
  FUZZ_CHECK(!target->host.empty() && text.find(target->host) != std::string_view::npos);
  // A port follows a colon, or the closing bracket of a bracketed host.
  if (text.find_first_of(":]") == std::string_view::npos) FUZZ_CHECK(target->port == GAME_PORT);
  // A host without brackets ends where its path begins.
  if (text.find('[') == std::string_view::npos) FUZZ_CHECK(target->host.find('/') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_paste(text);
  check_target(text);
  if (std::optional<std::string> pasted = game_code_from_clipboard_text(text)) check_target(*pasted);
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  seeds.add_text("invitation", "\r\n  \t\nJoin my game with code wxyz-2345 or at 203.0.113.5:23513\nbye");
  seeds.add_text("code-only", "ABCD-2345");
  seeds.add_text("code-spaced", "  abcd 2345\xE3\x80\x80");
  seeds.add_text("url", "https://game.example.org.:23600/lobby?x=1");
  seeds.add_text("bracketed", "udp://[2001:db8::7]:23513/");
  seeds.add_text("bare-v6", "fe80::1%eth0");
  seeds.add_text("odd", "[::1]::::+65535 tail\n\xC0\xAF\xFF[]");
}
