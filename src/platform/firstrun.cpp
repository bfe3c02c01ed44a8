// The last ways to the game data: the first-run window that takes a dropped
// archive, and the missing-data end when there is nobody to ask.
#include <sys/stat.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/datafolder.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "runtime/net_log.h"
#include "runtime/utf8.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

constexpr int32_t FIRST_RUN_WIDTH = 640;
constexpr int32_t FIRST_RUN_HEIGHT = 400;
constexpr int32_t CYCLE_SLEEP_MS = 30;
constexpr int32_t GOT_IT_MS = 900;
constexpr uint32_t ERROR_RED = 0xFF6A5A;
constexpr uint32_t GOT_IT_GREEN = 0x7EE07E;

// Set once the path of TOLMAR_TEST_DROP has been handed out; without it each later poll would
// return the same path again and real drops would not be reached.
std::atomic<bool> TEST_DROP_TAKEN{false};

// An unsigned decimal with an optional '+'; 0 when empty or not a number.
uint64_t drop_time(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The number must fill the whole text: "250ms" gives 0, as does a value too large for 64 bits.
  // Time 0 makes the test drop due at once.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

// One line per sentence, each ending in exactly one full stop.
std::vector<std::string> sentences(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    // Only a full stop followed by a space ends a sentence, so the dot in "TOLMAR.GRP" does not
    // split it. "NO. TRY AGAIN" gives "NO." and "TRY AGAIN."; an empty text would give a single
    // ".".
    size_t stop = text.find(". ", start);
    std::string sentence = text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    while (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
    lines.push_back(sentence + ".");
    if (stop == std::string::npos) return lines;
    start = stop + 2;
  }
}

// A failed stat counts as no folder, so a dropped path that does not exist goes on to
// check_group_file like a plain file.
bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error to show for a dropped path, or none once it is copied.
std::optional<std::string> take_dropped_archive(const std::string& dropped, const std::string& per_user) {
  std::string candidate = dropped;
  if (is_folder(dropped)) {
    auto found = search_install_folders(dropped, STORE_SEARCH_DEPTH);
    if (!found) return std::string(NO_GROUP_FILE_IN_FOLDER);
    candidate = *found;
  }
  // Checking comes before copying, so a refused file leaves the per-user folder untouched.
  if (auto refusal = check_group_file(candidate)) return refusal;
  Result<std::string> copied = copy_group_file_to_folder(per_user, candidate);
  if (!copied) {
    std::string reason = copied.error().text;
    return "COULD NOT COPY IT: " + std::string(text_to_upper(reason.data()));
  }
  return std::nullopt;
}

void show_first_run_frame(const std::vector<uint8_t>& frame) {
  platform_show_frame(frame.data(), FIRST_RUN_WIDTH, FIRST_RUN_WIDTH, FIRST_RUN_HEIGHT);
}

// Waits for a good archive; closing the window ends the process meanwhile.
std::string run_first_run_window(const std::string& per_user) {
  init_platform();
  // One zero byte per pixel, 256,000 in all. The frame never changes; what the user reads comes
  // from the prompt lines.
  std::vector<uint8_t> frame(static_cast<size_t>(FIRST_RUN_WIDTH * FIRST_RUN_HEIGHT), 0);
  std::string error;
  for (;;) {
    set_prompt_lines(first_run_prompt_lines(error));
    show_first_run_frame(frame);
    std::optional<std::string> dropped = take_dropped_path();
    if (dropped) {
      std::optional<std::string> outcome = take_dropped_archive(*dropped, per_user);
      if (!outcome) break;
      error = *outcome;
    }
    platform_sleep_ms(CYCLE_SLEEP_MS);
  }
  set_prompt_lines({{"GOT IT! STARTING THE GAME...", GOT_IT_GREEN}});
  show_first_run_frame(frame);
  platform_sleep_ms(GOT_IT_MS);
  // The prompt is emptied before returning so that its last line does not stay over the frames
  // that follow.
  set_prompt_lines({});
  return per_user;
}

[[noreturn]] void missing_data_end(const std::optional<std::string>& per_user) {
  std::fprintf(stderr, "%s\n", MISSING_DATA_LINE);
  std::fflush(stderr);
  std::string text = "TOLMAR.GRP was not found. Copy your TOLMAR.GRP into:\n";
  if (per_user) text += path_display_text(*per_user);
  show_message_box(BoxIcon::Error, text);
  std::exit(1);
}

}  // namespace

std::optional<std::string> take_dropped_path() {
  const char* test_drop = std::getenv("TOLMAR_TEST_DROP");
  if (test_drop && is_valid_utf8(test_drop) && !TEST_DROP_TAKEN.load()) {
    std::string_view value = test_drop;
    size_t colon = value.find(':');
    // The value reads milliseconds, colon, path, split at the first colon so that the path may
    // hold others. "1500:/tmp/a.grp" is handed out by the first call made at 1500 ms or later;
    // until then real drops are still taken.
    if (colon != std::string_view::npos && milliseconds_since_start() >= drop_time(value.substr(0, colon))) {
      TEST_DROP_TAKEN = true;
      return std::string(value.substr(colon + 1));
    }
  }
  return DROPPED_PATH.take();
}

std::vector<PromptLine> first_run_prompt_lines(const std::string& error) {
  std::vector<PromptLine> lines = {
      {"BRAX ZOLTA 3D NEEDS ITS GAME DATA", HUD_TITLE_YELLOW},
      {"", 0x000000},
      {"DRAG YOUR TOLMAR.GRP FILE ONTO THIS WINDOW", HUD_TEXT_WHITE},
      {"(OR THE FOLDER IT IS IN)", HUD_DIM_GREY},
      {"", 0x000000},
      {"IT COMES WITH BRAX ZOLTA 3D QUARTZ EDITION:", HUD_DIM_GREY},
      {"CD-ROM, GOG OR STEAM (GRANITE EDITION).", HUD_DIM_GREY},
      {"IT IS COPIED ONCE; YOU WON'T BE ASKED AGAIN.", HUD_DIM_GREY},
  };
  // An empty error must leave here: sentences() would turn it into a red line holding only a full
  // stop.
  if (error.empty()) return lines;
  lines.push_back({"", 0x000000});
  for (std::string& sentence : sentences(error)) lines.push_back({std::move(sentence), ERROR_RED});
  return lines;
}

std::string find_data_folder(std::optional<std::string> data_option) {
  // A folder the user named is not passed over for another.
  if (data_option)
    if (std::optional<std::string> refusal = data_option_refusal(*data_option)) fatal_exit(refusal->c_str());
  // data_option is moved away here, so the refusal check has to come before.
  DataSearchPlaces places = data_search_places(std::move(data_option));
  if (auto folder = find_data_folder_quietly(places)) return *folder;
  // The window needs a per-user folder to copy into and a user to drop the file. TOLMAR_AUTOKEYS
  // counts as set even when its value is empty.
  if (!places.per_user || std::getenv("TOLMAR_AUTOKEYS")) missing_data_end(places.per_user);
  return run_first_run_window(*places.per_user);
}

}  // namespace tolmar
