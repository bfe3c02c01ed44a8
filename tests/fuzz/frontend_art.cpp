// The front end's art readers over a group archive file, as the tile
// browser opens one: "PALETTE.DAT", "LOOKUP.DAT" and "TILES000.ART" up to
// "TILES002.ART" are the input's parts in that order (a part left out is a
// member left out).
//
// The palette and the lookup palettes are refused exactly when their
// members are too short for what they announce, and accepted ones hold the
// member's bytes. The launcher's remaps of "LOOKUP.DAT" are the last whole
// record of each number, and no other. The tile table holds exactly the tiles that the art files
// describe in full, later files over earlier ones, each with its own bytes;
// every other tile is empty. The browser then draws any tile in any of its
// palettes into a whole frame.
#include <algorithm>
#include <cstdio>

#include "frontend/art.h"
#include "frontend/viewer.h"
#include "fuzz_support.h"
#include "runtime/bytes.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

const char* const PART_NAMES[] = {"PALETTE.DAT", "LOOKUP.DAT", "TILES000.ART", "TILES001.ART", "TILES002.ART"};
constexpr size_t PART_COUNT = std::size(PART_NAMES);
constexpr size_t FIRST_ART_PART = 2;
constexpr size_t PALETTE_HEADER = VGA_PALETTE_BYTES + 2;
constexpr size_t TILES_DRAWN = 4;
constexpr size_t BMP_BYTES = 54 + size_t{VIEWER_FRAME_WIDTH} * VIEWER_FRAME_HEIGHT * 3;

RgbPalette palette_at(std::span<const uint8_t> bytes, size_t at) {
  return vga_palette_to_rgb(bytes.subspan(at).first<VGA_PALETTE_BYTES>());
}

void check_palette(const std::optional<PaletteDat>& got, std::optional<std::span<const uint8_t>> member) {
  const size_t count = member && member->size() >= PALETTE_HEADER ? read_u16le(member->data() + VGA_PALETTE_BYTES) : 0;
  const bool fits = count > 0 && member->size() >= PALETTE_HEADER + 256 * count;
  FUZZ_CHECK(got.has_value() == fits);
  if (!got) return;
  FUZZ_CHECK(got->shade_count == count && got->palette == palette_at(*member, 0));
  FUZZ_CHECK(std::equal(got->shade_tables.begin(), got->shade_tables.end(), member->begin() + PALETTE_HEADER) &&
             got->shade_tables.size() == 256 * count);
  for (uint32_t colour : got->palette) FUZZ_CHECK(colour <= 0xFFFFFF);
}

void check_lookup(const std::optional<std::vector<RgbPalette>>& got, std::optional<std::span<const uint8_t>> member) {
  const uint64_t at = member && !member->empty() ? 1 + 257 * uint64_t{(*member)[0]} : 0;
  const bool fits = at > 0 && at + LOOKUP_PALETTE_COUNT * VGA_PALETTE_BYTES <= member->size();
  FUZZ_CHECK(got.has_value() == fits);
  if (!got) return;
  FUZZ_CHECK(got->size() == LOOKUP_PALETTE_COUNT);
  for (size_t k = 0; k < LOOKUP_PALETTE_COUNT; ++k) FUZZ_CHECK((*got)[k] == palette_at(*member, at + VGA_PALETTE_BYTES * k));
}

void check_remaps(std::span<const uint8_t> member) {
  const RemapTable got = read_lookup_remaps(member);
  std::array<std::optional<size_t>, 256> last{};  // where each number's last whole record starts
  const size_t count = member.empty() ? 0 : member[0];
  for (size_t i = 0; i < count && 1 + 257 * (i + 1) <= member.size(); ++i) last[member[1 + 257 * i]] = 1 + 257 * i;
  for (size_t n = 0; n < 256; ++n) {
    FUZZ_CHECK(got[n].has_value() == last[n].has_value());
    if (got[n]) FUZZ_CHECK(std::equal(got[n]->begin(), got[n]->end(), member.begin() + std::ptrdiff_t(*last[n] + 1)));
  }
}

// Where a tile's bytes come from, by the art file format.
struct TileSource {
  std::span<const uint8_t> pixels;
  uint32_t width = 0, height = 0;
  int32_t anim = 0;
};

// The tiles one art file describes in full, in the order they come.
void describe_art_file(std::span<const uint8_t> file, std::vector<std::optional<TileSource>>& tiles) {
  if (file.size() < 16) return;
  const int64_t first = read_le32(file.data() + 8), count = int64_t{read_le32(file.data() + 12)} - first + 1;
  if (count < 0 || 16 + 8 * uint64_t(count) > file.size()) return;
  uint64_t at = 16 + 8 * uint64_t(count);
  for (int64_t j = 0; j < count && first + j >= 0 && first + j < int64_t{MAX_ART_TILES}; ++j) {
    TileSource t;
    t.width = read_u16le(file.data() + 16 + 2 * j);
    t.height = read_u16le(file.data() + 16 + 2 * count + 2 * j);
    t.anim = read_le32(file.data() + 16 + 4 * count + 4 * j);
    const uint64_t length = uint64_t{t.width} * t.height;
    if (file.size() - at < length) return;
    t.pixels = file.subspan(at, length);
    tiles[size_t(first + j)] = t;
    at += length;
  }
}

void check_tiles(const ArtTable& got, const std::vector<std::optional<std::span<const uint8_t>>>& art_files,
                 const std::vector<std::string>& problems) {
  std::vector<std::optional<TileSource>> wanted(MAX_ART_TILES);
  size_t files = 0;
  for (; files < art_files.size() && art_files[files]; ++files) describe_art_file(*art_files[files], wanted);
  FUZZ_CHECK(got.size() == MAX_ART_TILES && problems.size() <= files);
  for (const std::string& problem : problems) FUZZ_CHECK(problem.rfind("TILES00", 0) == 0);
  for (size_t t = 0; t < MAX_ART_TILES; ++t) {
    const ArtTile& tile = got[t];
    if (!wanted[t]) {
      FUZZ_CHECK(tile.width == 0 && tile.height == 0 && tile.anim == 0 && tile.pixels.empty());
      continue;
    }
    FUZZ_CHECK(tile.width == wanted[t]->width && tile.height == wanted[t]->height && tile.anim == wanted[t]->anim);
    FUZZ_CHECK(std::equal(tile.pixels.begin(), tile.pixels.end(), wanted[t]->pixels.begin(), wanted[t]->pixels.end()));
  }
}

// The browser's drawing of a few described tiles, and one of them as the
// picture it writes, in a palette the input picks.
void check_drawing(ViewerState& state, uint32_t palette) {
  std::vector<uint32_t> drawn = {VIEWER_HOME_TILE};
  for (uint32_t t = 0; t < MAX_ART_TILES && drawn.size() < TILES_DRAWN; ++t)
    if (!state.tiles[t].empty()) drawn.push_back(t);
  for (uint32_t t : drawn) {
    state.tile = t;
    draw_viewer_tile(state);
    FUZZ_CHECK(state.frame.size() == size_t{VIEWER_FRAME_WIDTH} * VIEWER_FRAME_HEIGHT);
    FUZZ_CHECK(std::find(state.frame.begin(), state.frame.end(), TRANSPARENT_PIXEL) == state.frame.end());
  }
  FUZZ_CHECK(viewer_frame_bmp(state, palette).size() == BMP_BYTES);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::span<const uint8_t>> parts = split_parts({data, size}, PART_COUNT);
  std::vector<Member> members;
  for (size_t i = 0; i < parts.size(); ++i) members.emplace_back(PART_NAMES[i], Bytes(parts[i].begin(), parts[i].end()));
  write_file("TOLMAR.GRP", group_archive_bytes(members));
  Result<GroupArchive> archive = open_group_archive("TOLMAR.GRP");
  FUZZ_CHECK(archive.ok());
  ViewerState state;
  state.archive = std::move(archive).value();
  auto member = [&](size_t i) { return group_archive_lookup(state.archive, PART_NAMES[i]); };

  std::optional<PaletteDat> palette = load_palette_dat(state.archive);
  check_palette(palette, member(0));
  std::optional<std::vector<RgbPalette>> lookups = load_lookup_dat(state.archive);
  check_lookup(lookups, member(1));
  check_remaps(member(1).value_or(std::span<const uint8_t>{}));
  std::vector<std::string> problems;
  state.tiles = load_art_tiles(state.archive, &problems);
  std::vector<std::optional<std::span<const uint8_t>>> art_files;
  for (size_t i = FIRST_ART_PART; i < PART_COUNT; ++i) art_files.push_back(member(i));
  check_tiles(state.tiles, art_files, problems);

  if (palette) state.palette_dat = std::move(*palette);
  if (lookups) state.lookup_palettes = std::move(*lookups);
  check_drawing(state, static_cast<uint32_t>(size % VIEWER_PALETTE_COUNT));
  return 0;
}

namespace {

struct TileSpec {
  uint16_t width, height;
  int32_t anim;
};

Bytes art_file(int32_t first, const std::vector<TileSpec>& tiles, size_t cut = 0) {
  Bytes out;
  put_u32(out, 1);
  put_u32(out, static_cast<uint32_t>(tiles.size()));
  put_u32(out, static_cast<uint32_t>(first));
  put_u32(out, static_cast<uint32_t>(first + static_cast<int32_t>(tiles.size()) - 1));
  for (const TileSpec& t : tiles) put_u16(out, t.width);
  for (const TileSpec& t : tiles) put_u16(out, t.height);
  for (const TileSpec& t : tiles) put_u32(out, static_cast<uint32_t>(t.anim));
  for (const TileSpec& t : tiles)
    for (uint32_t p = 0; p < uint32_t{t.width} * t.height; ++p) out.push_back(static_cast<uint8_t>(p * 7 + t.width));
  out.resize(out.size() - cut);
  return out;
}

Bytes palette_dat(uint16_t shades) {
  Bytes out;
  for (size_t i = 0; i < VGA_PALETTE_BYTES; ++i) out.push_back(static_cast<uint8_t>(i % 70));
  put_u16(out, shades);
  for (uint32_t i = 0; i < 256u * shades; ++i) out.push_back(static_cast<uint8_t>(i));
  return out;
}

// Records numbered 0, 1, 0, 1...: a later record of a number replaces the earlier.
Bytes lookup_dat(uint8_t records) {
  Bytes out{records};
  for (size_t r = 0; r < records; ++r) {
    out.push_back(static_cast<uint8_t>(r % 2));
    for (size_t i = 0; i < 256; ++i) out.push_back(static_cast<uint8_t>(i + r));
  }
  out.resize(out.size() + LOOKUP_PALETTE_COUNT * VGA_PALETTE_BYTES, 33);
  return out;
}

}  // namespace

void write_fuzz_seeds(SeedWriter& seeds) {
  // The sample's art files are the art target's seeds; here its palettes.
  seeds.add("sample-palettes", join_parts({sample_member("PALETTE.DAT"), sample_member("LOOKUP.DAT")}));
  // Overlapping files, one beginning below tile 0, one ending inside its
  // pixels; a tile larger than the frame; a palette of two shade rows.
  seeds.add("small-art",
            join_parts({palette_dat(2), lookup_dat(3),
                        art_file(2490, {{4, 3, 0x0102}, {0, 5, 0}, {330, 2, -1}, {1, 1, 7}}),
                        art_file(-1, {{2, 2, 0}, {3, 1, 0}}), art_file(2492, {{2, 2, 0}, {5, 5, 0}}, 3)}));
}
