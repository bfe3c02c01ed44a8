/*
 * Gives fuzz targets a private folder to work in, builds the files and group archives they read,
 * and writes their seed corpora. LLVMFuzzerInitialize runs first and moves the process into a
 * fresh temporary folder, so relative names given to the file helpers land there. It then either
 * returns to the fuzzing loop or writes the seeds and exits. During a run, a target cuts its input
 * with split_parts or lays it out with place_input; failures go through broken, which aborts.
 */
#include "fuzz_support.h"

#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "runtime/cache.h"
#include "runtime/grp.h"
#include "runtime/rt.h"
#include "runtime/text_scan.h"

namespace tolmar::fuzz {

namespace {

std::string TEMP_FOLDER;
// Standard error as it was before libFuzzer closed it (-close_fd_mask keeps
// the readers' own messages out of the logs), for the broken promises.
int REPORT_FD = 2;

// A nonzero result from std::remove stops the nftw walk at that entry.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void remove_temp_folder() {
  if (TEMP_FOLDER.empty()) return;
  // The process leaves the folder before deleting it. FTW_DEPTH visits a folder's contents before
  // the folder itself, which std::remove needs since it deletes only empty folders; FTW_PHYS keeps
  // the walk from following symbolic links out of the tree.
  if (chdir("/") == 0) nftw(TEMP_FOLDER.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Inputs become files here, never anywhere else.
void enter_temp_folder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tolmar-fuzz-XXXXXX";
  // mkdtemp replaces the X characters in place, so from here on pattern holds the real folder
  // name.
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
    std::perror("fuzz: cannot make a temporary folder");
    std::exit(2);
  }
  TEMP_FOLDER = pattern;
  std::atexit(remove_temp_folder);
}

// With "/work" as the current folder, "seeds" becomes "/work/seeds". If getcwd fails, the path
// comes back unchanged.
std::string absolute(const char* path) {
  if (path[0] == '/') return path;
  char here[4096];
  if (!getcwd(here, sizeof here)) return path;
  return std::string(here) + "/" + path;
}

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
  // The length test comes first because a suffix longer than the name would make the subtraction
  // wrap around.
  return name.size() >= suffix.size() && names_match(name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace

void write_file(const std::string& name, std::span<const uint8_t> bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) broken(("cannot write " + name).c_str(), __FILE__, __LINE__);
}

// A file that cannot be opened reads as empty bytes, the same as an empty file.
Bytes read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void remove_file(const std::string& name) { std::remove(name.c_str()); }

void broken(const char* what, const char* file, int line) {
  std::string text = "fuzz: broken promise: " + std::string(what) + " (" + file + ":" + std::to_string(line) + ")\n";
  [[maybe_unused]] ssize_t written = write(REPORT_FD, text.data(), text.size());
  std::abort();
}

void SeedWriter::add(std::string_view label, std::span<const uint8_t> bytes) {
  write_file(folder_ + "/" + std::string(label), bytes);
}

void SeedWriter::add_text(std::string_view label, std::string_view text) {
  add(label, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Bytes SeedWriter::sample_archive() const { return read_file(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP"); }

std::vector<std::pair<std::string, Bytes>> SeedWriter::sample_members(std::string_view suffix) const {
  return sample_archive_members(suffix);
}

std::vector<std::pair<std::string, Bytes>> sample_archive_members(std::string_view suffix) {
  Result<GroupArchive> archive = parse_group_archive(read_file(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP"));
  if (!archive) broken(("sample archive: " + archive.error().text).c_str(), __FILE__, __LINE__);
  std::vector<std::pair<std::string, Bytes>> members;
  for (const std::string& name : archive.value().names) {
    if (!ends_with_ignoring_case(name, suffix)) continue;
    // The name comes from the archive's own directory, hence the lookup result is used without a
    // test. The bytes are copied because the archive is local to this function.
    std::span<const uint8_t> bytes = *group_archive_lookup(archive.value(), name);
    members.emplace_back(name, Bytes(bytes.begin(), bytes.end()));
  }
  // A suffix that matches nothing stops the run instead of quietly giving a target no seeds.
  if (members.empty()) broken("the sample archive has no such members", __FILE__, __LINE__);
  return members;
}

void SeedWriter::add_sample_members(std::string_view suffix) {
  for (const auto& [name, bytes] : sample_members(suffix)) add("sample-" + name, bytes);
}

Bytes sample_member(std::string_view name) {
  // The archive is read from disk on the first call only; each call parses those bytes again.
  static const Bytes archive_bytes = read_file(TOLMAR_SAMPLE_DIR "/TOLMAR.GRP");
  Result<GroupArchive> archive = parse_group_archive(archive_bytes);
  if (!archive) broken(("sample archive: " + archive.error().text).c_str(), __FILE__, __LINE__);
  auto bytes = group_archive_lookup(archive.value(), std::string(name));
  return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes();
}

void reset_group_layer() {
  // Handles are closed before the archives, and the counts and positions are cleared last.
  for (int32_t h = 0; h < MAX_GROUP_HANDLES; ++h) group_close_file(h);
  group_close_archives();
  group_archive_count = 0;
  for (int32_t slot = 0; slot < MAX_GROUP_ARCHIVES; ++slot) {
    group_archive_member_counts[slot] = 0;
    group_archive_positions[slot] = 0;
  }
}

Bytes group_archive_bytes(const std::vector<Member>& members) {
  Bytes archive(GROUP_MAGIC, GROUP_MAGIC + GROUP_MAGIC_LENGTH);
  put_u32(archive, static_cast<uint32_t>(members.size()));
  for (const auto& [name, bytes] : members) {
    if (name.size() > 12) broken("a member name longer than 12 characters", __FILE__, __LINE__);
    archive.insert(archive.end(), name.begin(), name.end());
    // The name field is always 12 bytes, filled up with zeros: "GAME.CON" gets four,
    // "TILES000.ART" none. With the size after it, each directory entry takes 16 bytes, and the
    // members' data follows the whole directory in the same order.
    archive.resize(archive.size() + 12 - name.size());
    put_u32(archive, static_cast<uint32_t>(bytes.size()));
  }
  for (const auto& member : members) archive.insert(archive.end(), member.second.begin(), member.second.end());
  return archive;
}

Placed place_input(const std::string& name, std::span<const uint8_t> bytes) {
  reset_group_layer();
  // The length alone decides: 4 bytes become a loose file, 5 bytes an archive member.
  if (bytes.size() % 2 == 0) {
    write_file(name, bytes);
    return Placed::loose_file;
  }
  // A loose file of this name may remain from an earlier input of even length.
  remove_file(name);
  write_file("fuzz.grp", group_archive_bytes({{name, Bytes(bytes.begin(), bytes.end())}}));
  if (group_add_archive("fuzz.grp") < 0) broken("the one-member archive is refused", __FILE__, __LINE__);
  return Placed::archive_member;
}

std::vector<std::span<const uint8_t>> split_parts(std::span<const uint8_t> bytes, size_t most) {
  std::vector<std::span<const uint8_t>> parts;
  const auto* mark = reinterpret_cast<const uint8_t*>(PART_MARK.data());
  // The last allowed part takes the rest, marks included: with most at 3, a, b, c and d joined by
  // marks give a, b, and c with d still joined. Empty input gives one empty part. The parts are
  // views into the caller's bytes, valid only as long as those are.
  while (parts.size() + 1 < most) {
    auto at = std::search(bytes.begin(), bytes.end(), mark, mark + PART_MARK.size());
    if (at == bytes.end()) break;
    parts.push_back(bytes.first(static_cast<size_t>(at - bytes.begin())));
    bytes = bytes.subspan(parts.back().size() + PART_MARK.size());
  }
  parts.push_back(bytes);
  return parts;
}

Bytes join_parts(const std::vector<Bytes>& parts) {
  Bytes joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    // A mark inside a part would make split_parts cut there and shift every later part by one
    // place.
    if (std::search(parts[i].begin(), parts[i].end(), PART_MARK.begin(), PART_MARK.end()) != parts[i].end())
      broken("a seed part holds the part mark", __FILE__, __LINE__);
    if (i > 0) joined.insert(joined.end(), PART_MARK.begin(), PART_MARK.end());
    joined.insert(joined.end(), parts[i].begin(), parts[i].end());
  }
  return joined;
}

Bytes tagged(uint8_t tag, std::string_view text) {
  Bytes out = {tag};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

void put_u16(Bytes& out, uint32_t v) {
  // The casts keep the low 16 bits, low byte first: 0x1234 is stored as 0x34, 0x12.
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(Bytes& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

void ensure_block_cache() {
  // Static, because cache_init is handed a pointer to this memory; it is sized once and never
  // resized, so the address holds.
  static std::vector<uint8_t> block;
  if (!block.empty()) return;
  block.assign(1 << 20, 0);
  cache_init(block.data(), static_cast<int32_t>(block.size()));
}

}  // namespace tolmar::fuzz

// Before the first input: the temporary folder, or the seed corpus when
// TOLMAR_FUZZ_SEEDS names a folder for it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* seeds = std::getenv("TOLMAR_FUZZ_SEEDS");
  // Resolved before enter_temp_folder changes the current folder, or a relative seed folder would
  // be looked for inside the temporary one.
  std::string seed_folder = seeds && *seeds ? tolmar::fuzz::absolute(seeds) : std::string();
  tolmar::fuzz::REPORT_FD = dup(2);
  tolmar::fuzz::enter_temp_folder();
  if (!seed_folder.empty()) {
    tolmar::fuzz::SeedWriter writer(seed_folder);
    write_fuzz_seeds(writer);
    // Exiting here skips fuzzing, and std::exit runs the handler that removes the temporary
    // folder.
    std::exit(0);
  }
  return 0;
}
