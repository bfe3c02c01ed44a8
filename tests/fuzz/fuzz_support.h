#pragma once
// What every fuzz target shares: a temporary working folder, the seed
// writer, checks that abort (so libFuzzer keeps the input), and resets of
// the readers' global tables between inputs.
//
// A target is one file that defines LLVMFuzzerTestOneInput and
// write_fuzz_seeds, plus one tolmar_fuzz_target line in CMakeLists.txt.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmar::fuzz {

using Bytes = std::vector<uint8_t>;

// Files in the target's own temporary folder, which is the current folder
// while the target runs and is removed when it ends.
void write_file(const std::string& name, std::span<const uint8_t> bytes);
Bytes read_file(const std::string& name);
void remove_file(const std::string& name);

// Reports a broken promise of the reader and aborts.
[[noreturn]] void broken(const char* what, const char* file, int line);

// Writes a target's seed corpus into a folder (the TOLMAR_FUZZ_SEEDS mode).
class SeedWriter {
 public:
  explicit SeedWriter(std::string folder) : folder_(std::move(folder)) {}
  void add(std::string_view label, std::span<const uint8_t> bytes);
  void add_text(std::string_view label, std::string_view text);
  // The members of the generated sample archive whose names end with the
  // suffix (ignoring case), in directory order.
  std::vector<std::pair<std::string, Bytes>> sample_members(std::string_view suffix) const;
  void add_sample_members(std::string_view suffix);
  Bytes sample_archive() const;

 private:
  std::string folder_;
};

// A member of the generated sample archive by name; empty when it has none.
Bytes sample_member(std::string_view name);
// The members of the generated sample archive whose names end with the
// suffix (ignoring case), in directory order; there must be at least one.
std::vector<std::pair<std::string, Bytes>> sample_archive_members(std::string_view suffix);

// Closes every archive and handle of the group layer and empties its tables.
void reset_group_layer();

// Puts an input where the group layer finds it under `name` (at most 12
// characters), after emptying the layer: a loose file for an input of even
// length, else the one member of an archive (so either way replays alike).
enum class Placed { loose_file, archive_member };
Placed place_input(const std::string& name, std::span<const uint8_t> bytes);

// The bytes of a group archive holding the members in order (names of at
// most 12 characters).
using Member = std::pair<std::string, Bytes>;
Bytes group_archive_bytes(const std::vector<Member>& members);

// Inputs that stand for several files are their parts joined by PART_MARK;
// a target names each part by its place. The seeds are joined the same way
// (and must not hold the mark themselves).
inline constexpr std::string_view PART_MARK{"\0PART\0", 6};
std::vector<std::span<const uint8_t>> split_parts(std::span<const uint8_t> bytes, size_t most);
Bytes join_parts(const std::vector<Bytes>& parts);

// A seed of the targets whose first byte picks the reader: the tag, then the text.
Bytes tagged(uint8_t tag, std::string_view text);

// A cache of 1 MiB for readers that borrow work memory from it (the
// compressed blocks), set up once.
void ensure_block_cache();

// Little-endian fields for building inputs.
void put_u16(Bytes& out, uint32_t v);
void put_u32(Bytes& out, uint32_t v);

}  // namespace tolmar::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? void() : ::tolmar::fuzz::broken(#condition, __FILE__, __LINE__))

// Defined by each target.
void write_fuzz_seeds(tolmar::fuzz::SeedWriter& seeds);
