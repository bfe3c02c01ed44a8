// The tile browser's start: the archive search, the readers, the summary
// line, and then the list, the dump or the window.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "frontend/viewer.h"
#include "platform/screenshot.h"
#include "platform/startup.h"
#include "runtime/utf8.h"
#include "runtime/util.h"

namespace tolmar {

namespace {

constexpr char NOT_FOUND[] = "TOLMAR.GRP not found (pass a path, set TOLMAR_GRP, or put it in ../GRP Files/)";

bool has_argument(const std::vector<std::string>& args, std::string_view option) {
  return std::find(args.begin(), args.end(), option) != args.end();
}

// The error_code overload answers false for a path that cannot be examined, where the other one
// would throw and end the search early.
bool names_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The archive, its palette and tiles; the lookup palettes come later.
Result<ViewerState> load_viewer_archive(const std::string& path) {
  // A missing archive or base palette ends the load, while problems with tiles are only printed to
  // stderr and the tiles that were read are kept. The archive is moved into the state first
  // because the readers after it take it from there.
  Result<GroupArchive> archive = open_group_archive(path);
  if (!archive) return Error{"failed to read GRP: " + archive.error().text};
  ViewerState state;
  state.archive_path = path;
  state.archive = std::move(archive).value();
  std::optional<PaletteDat> palette = load_palette_dat(state.archive);
  if (!palette) return Error{"PALETTE.DAT missing"};
  state.palette_dat = std::move(*palette);
  std::vector<std::string> problems;
  state.tiles = load_art_tiles(state.archive, &problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "tiles: %s\n", problem.c_str());
  return state;
}

// The limit itself is excluded, and the message names the highest number accepted: with a limit of
// 6, "6" is answered with "from 0 to 5".
Result<uint32_t> parse_dump_number(const std::string& text, uint32_t limit, const char* what) {
  // Only digits: a sign or blank is a malformed number.
  bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::optional<uint64_t> value = digits ? parse_unsigned_decimal(text) : std::nullopt;
  if (!value || *value >= limit)
    return Error{std::string("--dump: ") + what + " must be a number from 0 to " + std::to_string(limit - 1) +
                 ", not \"" + text + "\""};
  return static_cast<uint32_t>(*value);
}

Status write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closed by hand because buffered bytes may be written only now; a failure then still shows in
  // the test below, whereas the destructor would swallow it.
  if (out) out.close();
  if (!out) return Error{"cannot write " + path + ": " + std::strerror(errno)};
  return ok_status();
}

// The steps hand over through the state: the tile number must be set before the draw, and the draw
// must be done before the bitmap is made from the frame. The palette goes along as an argument and
// the browser's current one stays untouched.
Status run_dump(ViewerState& state, const std::vector<std::string>& args) {
  Result<DumpRequest> request = parse_dump_arguments(args);
  if (!request) return request.error();
  state.tile = request.value().tile;
  draw_viewer_tile(state);
  return write_bytes(request.value().output, viewer_frame_bmp(state, request.value().palette));
}

Status run_viewer_window(ViewerState& state) {
  ToolWindowLoop loop;
  Status ran = loop.run([&](ToolWindowLoop& l, const ToolEvent& event) { viewer_window_event(state, l, event); });
  // The run can fail in two ways: the loop itself reports an error, or a handler stored one in the
  // state and asked for a normal exit. Both must be looked at.
  if (!ran) return ran;
  if (state.failure) return Error{*state.failure};
  return ok_status();
}

}  // namespace

std::vector<std::string> viewer_grp_candidates() {
  return {"TOLMAR.GRP", "../GRP Files/TOLMAR.GRP", "GRP Files/TOLMAR.GRP"};
}

std::optional<std::string> find_viewer_archive(const std::vector<std::string>& args) {
  std::vector<std::string> candidates;
  // The first argument is tried as a path whatever it is. An option such as "--list" there
  // normally names no file, so the search just moves on to the next candidate.
  if (args.size() > 1) candidates.push_back(args[1]);
  const char* from_environment = std::getenv("TOLMAR_GRP");
  // An unset variable gives a null pointer, which has to be ruled out before the text is checked.
  if (from_environment && is_valid_utf8(from_environment)) candidates.push_back(from_environment);
  for (std::string& path : viewer_grp_candidates()) candidates.push_back(std::move(path));
  for (const std::string& path : candidates)
    if (names_file(path)) return path;
  return std::nullopt;
}

std::string viewer_summary_line(const ViewerState& state) {
  // A width of 0 marks an empty slot in the fixed-size table, so the table's size would not do as
  // the number of tiles.
  auto drawn = std::count_if(state.tiles.begin(), state.tiles.end(), [](const ArtTile& t) { return t.width != 0; });
  return state.archive_path + ": " + std::to_string(state.archive.names.size()) + " files, " +
         std::to_string(state.palette_dat.shade_count) + " shade tables, " + std::to_string(drawn) + " tiles";
}

Result<DumpRequest> parse_dump_arguments(const std::vector<std::string>& args) {
  auto at = std::find(args.begin(), args.end(), "--dump");
  // Without the option, after becomes the argument count, so the length test below covers a
  // missing option as well as missing values. For "prog a.grp --dump 12 out.bmp" after is 3, and
  // index 4 still exists.
  size_t after = at == args.end() ? args.size() : static_cast<size_t>(at - args.begin()) + 1;
  if (after + 1 >= args.size()) return Error{"--dump needs a tile number and an output file"};
  DumpRequest request;
  Result<uint32_t> tile = parse_dump_number(args[after], MAX_ART_TILES, "the tile number");
  if (!tile) return tile.error();
  request.tile = tile.value();
  request.output = args[after + 1];
  if (request.output.empty()) return Error{"--dump needs a tile number and an output file"};
  // The palette is optional and stays 0, the "PALETTE.DAT" one, when left out; arguments after it
  // are not looked at.
  if (after + 2 < args.size()) {
    Result<uint32_t> palette = parse_dump_number(args[after + 2], VIEWER_PALETTE_COUNT, "the palette number");
    if (!palette) return palette.error();
    request.palette = palette.value();
  }
  return request;
}

std::vector<uint8_t> viewer_frame_bmp(const ViewerState& state, uint32_t palette) {
  const RgbPalette& colours = viewer_palette(state, palette);
  std::vector<uint32_t> pixels(state.frame.size());
  // The frame holds palette indices, so each is turned into its colour before encoding.
  std::transform(state.frame.begin(), state.frame.end(), pixels.begin(), [&](uint8_t p) { return colours[p]; });
  return encode_bmp24(pixels.data(), VIEWER_FRAME_WIDTH, VIEWER_FRAME_HEIGHT);
}

Status run_tile_browser(const std::vector<std::string>& args) {
  std::optional<std::string> path = find_viewer_archive(args);
  if (!path) return Error{NOT_FOUND};
  Result<ViewerState> loaded = load_viewer_archive(*path);
  if (!loaded) return loaded.error();
  // Refers into loaded, which therefore has to live until the dump or the window is finished.
  ViewerState& state = loaded.value();
  std::printf("%s\n", viewer_summary_line(state).c_str());
  // Pushes the summary out now; to a pipe or a file it could otherwise wait in the buffer for as
  // long as the window is open.
  std::fflush(stdout);
  // Listing stops before the lookup palettes are read, so it works on an archive without
  // "LOOKUP.DAT". It also wins when "--dump" is given too.
  if (has_argument(args, "--list")) return ok_status();
  std::optional<std::vector<RgbPalette>> lookups = load_lookup_dat(state.archive);
  if (!lookups) return Error{"LOOKUP.DAT missing"};
  state.lookup_palettes = std::move(*lookups);
  if (has_argument(args, "--dump")) return run_dump(state, args);
  return run_viewer_window(state);
}

void run_tile_viewer() {
  Status outcome = run_tile_browser(program_arguments());
  if (!outcome) fatal_exit(outcome.error().text.c_str());
}

}  // namespace tolmar
