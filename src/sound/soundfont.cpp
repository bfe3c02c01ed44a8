/*
 * Finds a SoundFont that the synthesizer can use. The search takes the places in order and the
 * files of each in turn, checks a candidate by seeking through its RIFF chunks, and hands it to
 * the loader only when the check passes; the first that loads ends the search. The check walks the
 * top level of the file and then the inside of its LIST chunks. A visitor that answers false stops
 * the walk, and a separate status tells a refusal from a truncated file.
 */
#include "sound/soundfont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "runtime/utf8.h"

namespace tolmar {

namespace {

namespace fs = std::filesystem;

// Where the system's SoundFont packages put their files.
constexpr char SYSTEM_SOUNDFONT_FOLDER[] = "/usr/share/sounds/sf2";
constexpr uint16_t COMPRESSED_SAMPLE = 0x10;  // a sample type bit of compressed SoundFonts
constexpr size_t SAMPLE_HEADER_SIZE = 46;
constexpr size_t SAMPLE_TYPE_AT = 44;

// Unset means the usual search; a list that is set but empty makes the search find nothing.
std::optional<std::vector<std::string>> TEST_PLACES;

std::optional<std::string> program_folder() {
  std::error_code ec;
  // On Linux this link leads to the running executable; where it cannot be read, the program's
  // folders drop out of the search.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !self.has_parent_path()) return std::nullopt;
  return self.parent_path().string();
}

struct ChunkHeader {
  // Four characters without a terminator, so ids are compared with memcmp and not as strings.
  char id[4];
  uint32_t size;
};

uint32_t le32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }
uint16_t le16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

// Reads RIFF chunks by seeking, so a large SoundFont is not read whole.
class RiffReader {
 public:
  explicit RiffReader(const std::string& path) : in_(path, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      // tellg answers -1 on failure; that becomes size 0, which open() rejects.
      size_ = static_cast<uint64_t>(std::max<std::streamoff>(in_.tellg(), 0));
    }
  }
  bool open() const { return static_cast<bool>(in_) && size_ > 0; }
  uint64_t size() const { return size_; }

  std::optional<std::vector<uint8_t>> read(uint64_t at, uint64_t count) {
    // Subtracting avoids the wrap that at + count could have: with 100 bytes, reading 8 at 96
    // fails because 8 > 4. It also comes before the allocation, so a false chunk size cannot ask
    // for more memory than the file has bytes.
    if (at > size_ || count > size_ - at) return std::nullopt;
    std::vector<uint8_t> bytes(count);
    // Fail bits left by an earlier short read would make the seek and the read do nothing.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (!in_) return std::nullopt;
    return bytes;
  }

  std::optional<ChunkHeader> chunk(uint64_t at) {
    std::optional<std::vector<uint8_t>> b = read(at, 8);
    if (!b) return std::nullopt;
    ChunkHeader header;
    std::memcpy(header.id, b->data(), 4);
    header.size = le32(b->data() + 4);
    return header;
  }

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
};

bool is(const char (&id)[4], const char* text) { return std::memcmp(id, text, 4) == 0; }

// Calls `visit(header, body offset)` for each chunk in [begin, end).
template <class Visit>
bool walk_chunks(RiffReader& riff, uint64_t begin, uint64_t end, Visit visit) {
  // Fewer than 8 bytes left cannot hold a header; they end the walk as a success.
  for (uint64_t at = begin; at + 8 <= end;) {
    std::optional<ChunkHeader> header = riff.chunk(at);
    if (!header) return false;
    if (!visit(*header, at + 8)) return false;
    // Chunks are padded to even length and the size does not count the pad byte: size 5 at offset
    // 12 puts the next header at 12 + 8 + 5 + 1 = 26. The 64-bit sum keeps a size near 4 GB from
    // wrapping backwards. A size that overruns the end just finishes the walk, so rejecting it is
    // left to the visitor.
    at += 8 + uint64_t(header->size) + (header->size & 1);
  }
  return true;
}

// The samples' version (ifil 3 and up) or a sample header's type marks
// compressed sample data. Nothing is read past the list's end: bytes beyond
// the RIFF length are not part of the SoundFont.
Status check_list(RiffReader& riff, uint64_t body, uint64_t end) {
  if (end < body + 4) return Error{"truncated SoundFont"};
  std::optional<std::vector<uint8_t>> type = riff.read(body, 4);
  if (!type) return Error{"truncated SoundFont"};
  bool info = std::memcmp(type->data(), "INFO", 4) == 0, pdta = std::memcmp(type->data(), "pdta", 4) == 0;
  Status status = ok_status();
  bool walked = walk_chunks(riff, body + 4, end, [&](const ChunkHeader& chunk, uint64_t at) {
    // The walk guarantees at <= end, so the subtraction cannot wrap. Only the two chunks read here
    // are held to the result; others are skipped unread.
    const bool inside = chunk.size <= end - at;
    if (info && is(chunk.id, "ifil")) {
      if (!inside) return false;
      // An ifil chunk under 4 bytes gives no version and is passed over.
      std::optional<std::vector<uint8_t>> version = chunk.size >= 4 ? riff.read(at, 4) : std::nullopt;
      if (version && le16(version->data()) >= 3) status = Error{"compressed samples"};
    } else if (pdta && is(chunk.id, "shdr")) {
      if (!inside) return false;
      std::optional<std::vector<uint8_t>> headers = riff.read(at, chunk.size);
      if (!headers) return false;
      // Steps through whole 46-byte records and ignores a partial one at the end; the type is the
      // last two bytes of a record.
      for (size_t h = 0; h + SAMPLE_HEADER_SIZE <= headers->size(); h += SAMPLE_HEADER_SIZE)
        if (le16(headers->data() + h + SAMPLE_TYPE_AT) & COMPRESSED_SAMPLE) status = Error{"compressed samples"};
    }
    return status.ok();
  });
  // Tested before `walked`, because a refusal stops the walk too and would otherwise be reported
  // as truncation.
  if (!status) return status;
  if (!walked) return Error{"truncated SoundFont"};
  return ok_status();
}

}  // namespace

bool is_sf2_file_name(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  // Setting bit 0x20 lowers an ASCII letter: 'S' (0x53) becomes 's' (0x73).
  return ext.size() == 3 && (ext[0] | 0x20) == 's' && (ext[1] | 0x20) == 'f' && ext[2] == '2';
}

std::vector<std::string> soundfont_search_places() {
  if (TEST_PLACES) return *TEST_PLACES;
  std::vector<std::string> places;
  const char* env = std::getenv("TOLMAR_SOUNDFONT");
  if (env && is_valid_utf8(env)) places.push_back(env);
  places.push_back(".");
  if (std::optional<std::string> folder = program_folder()) {
    places.push_back(*folder);
    places.push_back((fs::path(*folder) / "../../assets").string());
    places.push_back((fs::path(*folder) / "../Resources").string());
  }
  places.push_back(SYSTEM_SOUNDFONT_FOLDER);
  return places;
}

void set_soundfont_places_for_tests(std::optional<std::vector<std::string>> places) { TEST_PLACES = std::move(places); }

std::vector<std::string> soundfont_candidates(const std::string& place) {
  std::error_code ec;
  if (fs::exists(place, ec) && !fs::is_directory(place, ec)) return {place};
  std::vector<std::string> found;
  // With the error code passed in, a missing or unreadable folder gives an empty list instead of
  // an exception.
  fs::directory_iterator it(place, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string path = it->path().string();
    if (is_sf2_file_name(path)) found.push_back(path);
  }
  return found;
}

Status check_soundfont_file(const std::string& path) {
  RiffReader riff(path);
  if (!riff.open()) return Error{"cannot read " + path};
  std::optional<std::vector<uint8_t>> head = riff.read(0, 12);
  if (!head || std::memcmp(head->data(), "RIFF", 4) != 0 || std::memcmp(head->data() + 8, "sfbk", 4) != 0)
    return Error{"not a SoundFont 2 file"};
  // The RIFF size does not count its own 8-byte header, so a size of 1000 ends at 1008. An end
  // beyond the file is cut back to the file's size.
  uint64_t end = std::min<uint64_t>(8 + uint64_t(le32(head->data() + 4)), riff.size());
  Status status = ok_status();
  bool walked = walk_chunks(riff, 12, end, [&](const ChunkHeader& chunk, uint64_t at) {
    if (is(chunk.id, "LIST")) status = check_list(riff, at, std::min<uint64_t>(at + chunk.size, end));
    return status.ok();
  });
  if (!status) return status;
  if (!walked) return Error{"truncated SoundFont"};
  return ok_status();
}

std::shared_ptr<SoundFont> find_soundfont(double rate) {
  for (const std::string& place : soundfont_search_places()) {
    for (const std::string& candidate : soundfont_candidates(place)) {
      if (!check_soundfont_file(candidate)) continue;
      // The loader can still refuse a file that passed the check; the search then goes on with the
      // next candidate.
      if (std::shared_ptr<SoundFont> font = load_soundfont(candidate, rate)) {
        std::fprintf(stderr, "music: using SoundFont %s\n", candidate.c_str());
        return font;
      }
    }
  }
  std::fprintf(stderr,
               "music: no .sf2 SoundFont found (put one next to TOLMAR.GRP or set TOLMAR_SOUNDFONT); "
               "music disabled\n");
  return nullptr;
}

}  // namespace tolmar
