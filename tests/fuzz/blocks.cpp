// Compressed-block streams as saved games and demos read them: from a
// stream, or from a file through the group layer. A refused stream leaves
// the destination untouched; an accepted one holds records that write and
// read back unchanged. Single blocks expand, and re-coded expand, the same.
//
// Input: record size (u16), record count (u16), a byte whose bit 0 picks the
// group-layer reader, then the stream.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "runtime/blocks.h"
#include "runtime/bytes.h"
#include "runtime/cache.h"
#include "runtime/grp.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

constexpr size_t HEADER_BYTES = 5;
// Record arrays larger than this are the callers' concern, not the stream's.
constexpr uint64_t LARGEST_ARRAY = 1 << 16;
constexpr uint8_t UNTOUCHED = 0xA5;

void ensure_cache() {
  static uint8_t* block = nullptr;
  if (block) return;
  constexpr int32_t size = 1 << 20;
  block = static_cast<uint8_t*>(std::malloc(size));
  cache_init(block, size);
}

struct Shape {
  uint64_t record_size;
  uint64_t count;
  bool through_group;
};

Shape shape_of(const uint8_t* data) {
  Shape s{read_u16le(data), read_u16le(data + 2), (data[4] & 1) != 0};
  uint64_t records = std::max<uint64_t>(s.count, 1);
  if (s.record_size * records > LARGEST_ARRAY) s.count = LARGEST_ARRAY / s.record_size;
  return s;
}

Status read_stream(const Shape& s, std::span<const uint8_t> stream, uint8_t* destination) {
  if (s.through_group) {
    place_input("fuzz.blk", stream);
    int32_t h = group_open_file("fuzz.blk", 0);
    FUZZ_CHECK(h >= 0);
    Status st = read_compressed_blocks_group(destination, s.record_size, s.count, h);
    group_close_file(h);
    return st;
  }
  write_file("fuzz.blk", stream);
  std::FILE* f = std::fopen("fuzz.blk", "rb");
  FUZZ_CHECK(f != nullptr);
  Status st = read_compressed_blocks_file(destination, s.record_size, s.count, f);
  std::fclose(f);
  return st;
}

// Writes the records and reads them back: the same records.
void check_round_trip(const Shape& s, const Bytes& records) {
  std::FILE* out = std::fopen("again.blk", "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(write_compressed_blocks(records.data(), s.record_size, s.count, out).ok());
  std::fclose(out);
  Bytes again(records.size(), UNTOUCHED);
  std::FILE* in = std::fopen("again.blk", "rb");
  FUZZ_CHECK(read_compressed_blocks_file(again.data(), s.record_size, s.count, in).ok());
  std::fclose(in);
  FUZZ_CHECK(again == records);
}

// The stream's first block on its own.
void check_single_block(std::span<const uint8_t> stream) {
  if (stream.size() < 2) return;
  int32_t length = std::min<int32_t>(read_u16le(stream.data()), static_cast<int32_t>(stream.size() - 2));
  std::vector<uint8_t> plain(LZW_BLOCK_BYTES, UNTOUCHED);
  Result<int32_t> n = lzw_expand_block(stream.data() + 2, length, plain.data());
  if (!n) return;
  FUZZ_CHECK(n.value() >= 1 && n.value() <= LZW_BLOCK_BYTES);
  std::vector<uint8_t> coded(LZW_COMPRESS_ROOM);
  int32_t coded_length = lzw_compress_block(plain.data(), n.value(), coded.data());
  FUZZ_CHECK(coded_length >= 5 && coded_length <= LZW_MAX_BLOCK_LENGTH);
  std::vector<uint8_t> again(LZW_BLOCK_BYTES);
  Result<int32_t> m = lzw_expand_block(coded.data(), coded_length, again.data());
  FUZZ_CHECK(m.ok() && m.value() == n.value());
  FUZZ_CHECK(std::equal(plain.begin(), plain.begin() + n.value(), again.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEADER_BYTES) return 0;
  ensure_cache();
  const Shape s = shape_of(data);
  std::span<const uint8_t> stream(data + HEADER_BYTES, size - HEADER_BYTES);
  const size_t bytes = static_cast<size_t>(s.record_size * std::max<uint64_t>(s.count, 1));
  Bytes destination(bytes, UNTOUCHED);
  Status st = read_stream(s, stream, destination.data());
  if (!st) {
    FUZZ_CHECK(!st.error().text.empty());
    FUZZ_CHECK(std::all_of(destination.begin(), destination.end(), [](uint8_t b) { return b == UNTOUCHED; }));
  } else if (bytes > 0) {
    check_round_trip(s, destination);
  }
  check_single_block(stream);
  return 0;
}

namespace {

Bytes seed_of(uint16_t record_size, uint16_t count, uint8_t flags, const Bytes& records) {
  ensure_cache();
  std::FILE* out = std::fopen("seed.blk", "wb");
  if (!write_compressed_blocks(records.data(), record_size, count, out).ok()) std::abort();
  std::fclose(out);
  Bytes seed;
  put_u16(seed, record_size);
  put_u16(seed, count);
  seed.push_back(flags);
  Bytes stream = read_file("seed.blk");
  seed.insert(seed.end(), stream.begin(), stream.end());
  return seed;
}

}  // namespace

void write_fuzz_seeds(SeedWriter& seeds) {
  // Sample members as the record arrays of a save: palette entries of 3
  // bytes, map bytes one by one, a whole art file as one large record.
  Bytes palette = seeds.sample_members("PALETTE.DAT").front().second;
  palette.resize(768);
  seeds.add("palette-entries", seed_of(3, 256, 0, palette));
  seeds.add("palette-entries-group", seed_of(3, 256, 1, palette));
  for (const auto& [name, map] : seeds.sample_members(".MAP")) {
    if (map.size() > 0xFFFF) continue;
    seeds.add("map-bytes-" + name, seed_of(1, static_cast<uint16_t>(map.size()), 0, map));
  }
  Bytes art = seeds.sample_members(".ART").front().second;
  art.resize(std::min<size_t>(art.size(), 40000));
  seeds.add("art-record", seed_of(static_cast<uint16_t>(art.size()), 1, 1, art));
  Bytes noise(600);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
  seeds.add("stored-block", seed_of(6, 100, 0, noise));
}
