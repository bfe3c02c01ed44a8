// "tolmar-net.txt": five "key=value" lines that keep what the user typed for
// internet play between runs. The reader takes what it knows and skips the
// rest; the writer always writes the five lines whole.
#include <charconv>

#include "frontend/net_settings.h"
#include "runtime/file_io.h"
#include "runtime/text_scan.h"
#include "runtime/utf8.h"

namespace tolmar {

namespace {

// A signed 32-bit decimal with an optional sign; anything else reads as 0.
int32_t parse_score_limit(std::string_view text) {
  bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return 0;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

void read_line(NetSettings& settings, std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  // The key is taken exactly as written: "name " is not "name".
  std::string_view key = line.substr(0, equals);
  std::string_view value = trim_white_space(line.substr(equals + 1));
  if (key == "name") settings.name = std::string(value);
  else if (key == "port") settings.port = std::string(value);
  else if (key == "address") settings.address = std::string(value);
  else if (key == "router") settings.router_auto = value != "manual";
  else if (key == "scorelimit") settings.score_limit = parse_score_limit(value);
}

}  // namespace

void read_net_settings(NetSettings& settings) {
  Result<std::string> text = read_whole_file(NET_SETTINGS_FILE);
  if (!text || !is_valid_utf8(text.value())) return;
  for (std::string_view line : split_lines(text.value())) read_line(settings, line);
}

std::string net_settings_text(const NetSettings& settings) {
  return "name=" + settings.name + "\nport=" + settings.port + "\naddress=" + settings.address +
         "\nrouter=" + (settings.router_auto ? "auto" : "manual") +
         "\nscorelimit=" + std::to_string(settings.score_limit) + "\n";
}

void save_net_settings(const NetSettings& settings) {
  // A folder that cannot be written keeps the settings for this run only.
  (void)replace_file_contents(NET_SETTINGS_FILE, net_settings_text(settings));
}

}  // namespace tolmar
