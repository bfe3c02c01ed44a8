// The program's start-up, from the process arguments to the game's main
// routine, in the fixed order the rest of the program relies on: the data
// folder is the current folder before anything reads a file, and the log
// takes over the standard streams before the first line worth keeping.
#include "platform/startup.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "overlay/net_stats.h"
#include "platform/datafolder.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/relaunch.h"
#include "runtime/config.h"
#include "runtime/net_log.h"
#include "runtime/rt.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

constexpr char LOG_FILE[] = "tolmar.log";
constexpr char PREVIOUS_LOG_FILE[] = "tolmar.log.1";
constexpr double DEFAULT_SONG_SECONDS = 30.0;
// Niceness asked for the main thread; unprivileged processes keep the normal level.
constexpr int MAIN_THREAD_NICE = -10;

std::vector<std::string> PROGRAM_ARGUMENTS;

// A decimal number 0..65535 with an optional '+'.
std::optional<uint16_t> parse_port(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > 65535)
    return std::nullopt;
  return static_cast<uint16_t>(value);
}

// A finite decimal number, else the default length.
double parse_seconds(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return DEFAULT_SONG_SECONDS;
  return value;
}

std::optional<size_t> position_of(const std::vector<std::string>& args, std::string_view option) {
  auto it = std::find(args.begin(), args.end(), option);
  if (it == args.end()) return std::nullopt;
  return static_cast<size_t>(it - args.begin());
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') out += {'\\', c};
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else out += c;
  }
  return out + "\"";
}

int render_music(const std::vector<std::string>& args, size_t at, const ProgramEntries& entries) {
  auto arg = [&](size_t k) { return at + k < args.size() ? std::optional<std::string>(args[at + k]) : std::nullopt; };
  std::string song = arg(1).value_or("");
  std::string output = arg(2).value_or("music.wav");
  double seconds = arg(3) ? parse_seconds(*arg(3)) : DEFAULT_SONG_SECONDS;
  Status outcome = [&]() -> Status {
    Result<GroupArchive> archive = open_group_archive(resolve_runtime_path(GROUP_FILE_NAME));
    if (!archive) return archive.error();
    return entries.render_song_to_wav(std::move(archive).value(), song, output, seconds);
  }();
  std::string line = render_music_line(outcome) + "\n";
  std::fputs(line.c_str(), stderr);
  return outcome ? 0 : 1;
}

// The data folder becomes the current folder; its absolute path is answered.
std::string enter_data_folder(const std::string& folder) {
  if (::chdir(folder.c_str()) != 0)
    fatal_exit(("cannot enter data folder " + folder + ": " + std::strerror(errno)).c_str());
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) fatal_exit(("cannot read the data folder's path: " + ec.message()).c_str());
  return here.string();
}

// Without a terminal to show them, both standard streams go to the log.
// The log of the run before (a relaunch starts a new one) is kept once.
void redirect_output_to_log() {
  if (::isatty(STDERR_FILENO)) return;
  std::fflush(nullptr);
  ::rename(LOG_FILE, PREVIOUS_LOG_FILE);
  int fd = ::open(LOG_FILE, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  bool redirected = ::dup2(fd, STDOUT_FILENO) >= 0 && ::dup2(fd, STDERR_FILENO) >= 0;
  ::close(fd);
  // The game's printed lines and the error lines then stay in their order.
  if (redirected) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

// Best effort, as the game asks: a higher priority for the main thread. Linux
// sleeps are already precise to well under a millisecond, so there is no
// timer period to ask for.
void prepare_main_thread() { (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), MAIN_THREAD_NICE); }

bool autokeys_set() { return std::getenv("TOLMAR_AUTOKEYS") != nullptr; }

std::vector<std::string> choose_game_args(ProgramOptions& options, const ProgramEntries& entries) {
  if (!launcher_wanted(options, autokeys_set())) return game_args_without_launcher(options);
  // Clicks in the launcher must not capture the pointer.
  POINTER_GRAB_ALLOWED = 0;
  LauncherChoice choice = entries.run_launcher(options.launch);
  POINTER_GRAB_ALLOWED = 1;
  std::optional<std::vector<std::string>> args = game_args_after_launcher(std::move(options.args), choice);
  if (!args) {
    QUIT_REQUESTED = 1;
    std::exit(0);
  }
  return std::move(*args);
}

// The game's argument vector lives until the process ends.
void store_game_argument_vector(const std::vector<std::string>& args) {
  auto** argv = new char*[args.size() + 1];
  for (size_t i = 0; i < args.size(); ++i) {
    // The game reads NUL-terminated strings: one with a NUL inside is cut to nothing.
    std::string_view arg = args[i].find('\0') == std::string::npos ? std::string_view(args[i]) : "";
    argv[i] = new char[arg.size() + 1];
    std::memcpy(argv[i], arg.data(), arg.size());
    argv[i][arg.size()] = '\0';
  }
  argv[args.size()] = nullptr;
  c_argc = static_cast<int32_t>(args.size());
  c_argv = argv;
}

}  // namespace

std::vector<std::string> collect_program_args(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (!arg.starts_with("-psn_")) args.push_back(std::move(arg));
  }
  return args;
}

const std::vector<std::string>& program_arguments() { return PROGRAM_ARGUMENTS; }

TakenOption take_option(std::vector<std::string>& args, const std::string& name, bool takes_value) {
  auto at = position_of(args, name);
  if (!at) return {};
  TakenOption taken{true, std::nullopt};
  auto next = args.begin() + static_cast<std::ptrdiff_t>(*at) + 1;
  if (takes_value && next != args.end() && (next->empty() || next->front() != '-')) {
    taken.value = std::move(*next);
    args.erase(next);
  }
  args.erase(args.begin() + static_cast<std::ptrdiff_t>(*at));
  return taken;
}

ProgramOptions take_program_options(std::vector<std::string> args) {
  ProgramOptions options;
  LaunchOptions& launch = options.launch;
  options.data_folder = take_option(args, "--data", true).value;
  TakenOption host = take_option(args, "--host", true);
  if (host.present) launch.host_port = parse_port(host.value.value_or("")).value_or(DEFAULT_HOST_PORT);
  launch.join_code = take_option(args, "--join", true).value;
  launch.player_name = take_option(args, "--name", true).value;
  launch.net_message = take_option(args, "--net-message", true).value;
  options.launcher = take_option(args, "--launcher", false).present;
  launch.open_setup_pages = take_option(args, "--setup", false).present;
  if (take_option(args, "--net-page-host", false).present) launch.net_page = NetPage::Host;
  else if (take_option(args, "--net-page-join", false).present) launch.net_page = NetPage::Join;
  options.args = std::move(args);
  return options;
}

bool launcher_wanted(ProgramOptions& options, bool autokeys_set) {
  const LaunchOptions& launch = options.launch;
  bool asked = options.launcher || launch.host_port || launch.join_code || launch.net_message;
  options.launch.plain_start = !asked && !autokeys_set && options.args.size() <= 1;
  return asked || options.launch.plain_start;
}

std::optional<std::vector<std::string>> game_args_after_launcher(std::vector<std::string> args,
                                                                 const LauncherChoice& choice) {
  if (choice.action == LAUNCHER_START_GAME) return args;
  if (choice.action != LAUNCHER_START_GAME_AS) return std::nullopt;
  if (!choice.player_name.empty()) args.insert(args.end(), {"-name", choice.player_name});
  return args;
}

std::vector<std::string> game_args_without_launcher(const ProgramOptions& options) {
  std::vector<std::string> args = options.args;
  if (options.launch.player_name) args.insert(args.end(), {"-name", *options.launch.player_name});
  return args;
}

std::string render_music_line(const Status& outcome) {
  return std::string("render-music: ") + (outcome ? std::string("done") : quoted_text(outcome.error().text));
}

// The steps of start-up in their fixed order.
int run_program(int argc, char** argv, const ProgramEntries& entries) {
  set_process_end_notice(&show_end_message);
  std::vector<std::string> args = collect_program_args(argc, argv);
  PROGRAM_ARGUMENTS = args;
  if (position_of(args, "--tiles")) {
    entries.run_tile_viewer();
    return 0;
  }
  ProgramOptions options = take_program_options(std::move(args));
  std::string data_folder = enter_data_folder(find_data_folder(options.data_folder));
  if (auto at = position_of(options.args, "--render-music")) return render_music(options.args, *at, entries);
  redirect_output_to_log();
  std::string line = "data folder: " + data_folder + "\n";
  std::fputs(line.c_str(), stderr);
  ensure_config_file();
  start_instant();
  prepare_main_thread();
  if (std::getenv("TOLMAR_HUD")) toggle_net_stats();
  init_platform();
  std::vector<std::string> game_args = choose_game_args(options, entries);
  std::atexit(&relaunch_at_exit);
  store_game_argument_vector(game_args);
  entries.run_game(c_argc, c_argv);
  return 0;
}

}  // namespace tolmar
