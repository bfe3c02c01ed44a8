// "tolmar-net.txt", the internet-play settings the launcher reads at start
// over what it already holds. A file that is not UTF-8 changes nothing; a
// readable one changes only the fields of the keys it names (a key exactly
// as written), each to a value without white space at either end and with
// no line break; and what the settings then are, written out, reads back
// over any other settings as the same settings.
#include "frontend/net_settings.h"
#include "fuzz_support.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

NetSettings settings(std::string name, std::string port, std::string address, bool router_auto, int32_t limit) {
  NetSettings s;
  s.name = std::move(name);
  s.port = std::move(port);
  s.address = std::move(address);
  s.router_auto = router_auto;
  s.score_limit = limit;
  return s;
}

bool same(const NetSettings& a, const NetSettings& b) {
  return a.name == b.name && a.port == b.port && a.address == b.address && a.router_auto == b.router_auto &&
         a.score_limit == b.score_limit;
}

// A value as the reader keeps it.
bool tidy_value(const std::string& value) {
  return is_valid_utf8(value) && trim_white_space(value) == value && value.find('\n') == std::string::npos;
}

// Whether a line of the file names the key exactly.
bool names_key(std::string_view text, std::string_view key) {
  for (std::string_view line : split_lines(text)) {
    size_t equals = line.find('=');
    if (equals != std::string_view::npos && line.substr(0, equals) == key) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  write_file(NET_SETTINGS_FILE, {data, size});
  const NetSettings old = settings("KEPT NAME", "4321", "kept.example:77", false, -5);
  NetSettings got = old;
  read_net_settings(got);
  if (!is_valid_utf8(text)) {
    FUZZ_CHECK(same(got, old));
    return 0;
  }
  FUZZ_CHECK(got.name == old.name || (names_key(text, "name") && tidy_value(got.name)));
  FUZZ_CHECK(got.port == old.port || (names_key(text, "port") && tidy_value(got.port)));
  FUZZ_CHECK(got.address == old.address || (names_key(text, "address") && tidy_value(got.address)));
  FUZZ_CHECK(got.router_auto == old.router_auto || names_key(text, "router"));
  FUZZ_CHECK(got.score_limit == old.score_limit || names_key(text, "scorelimit"));

  // Saved and read again over other settings: the same five fields.
  save_net_settings(got);
  const std::string written = net_settings_text(got);
  FUZZ_CHECK(read_file(NET_SETTINGS_FILE) == Bytes(written.begin(), written.end()));
  NetSettings again = settings("OTHER", "1", "[::1]:2", true, 999);
  read_net_settings(again);
  FUZZ_CHECK(same(again, got));
  return 0;
}

void write_fuzz_seeds(SeedWriter& seeds) {
  NetSettings saved;
  saved.name = "Player One";
  saved.address = "ABCD-2345";
  saved.score_limit = 25;
  seeds.add_text("saved", net_settings_text(saved));
  seeds.add_text("hand-edited", "# kept by hand\r\nname = \xC2\xA0Zo\xC3\xAB \r\nport=+23513\r\nrouter= manual\r\n"
                                "scorelimit=-2147483648\r\naddress=http://[2001:db8::7]:23513/x\r\nname =skipped\r\n"
                                "scorelimit=2147483648\nport");
  seeds.add_text("repeated", "router=manual\nrouter=auto\nscorelimit=+-5\nscorelimit=+7\naddress\n=\nname=\tA=B\t");
}
