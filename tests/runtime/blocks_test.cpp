/*
 * Checks the compressed record streams: each record is stored as its byte differences from the one
 * before, packed into blocks of at most 16384 plain bytes, each behind a two-byte length. The
 * fixture writes and reads streams through files in a temporary directory, and a separate Python
 * decoder confirms the writer's output without relying on the reader here. Other tests look at the
 * exact bytes of small blocks, feed in malformed streams that must be refused with the destination
 * unchanged, read arrays from a group archive and make writes fail. The work buffers are global
 * and live in the cache, so each test starts by setting up both afresh.
 */
#include "runtime/blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/cache.h"
#include "runtime/grp.h"
#include "temp_dir.h"

using namespace tolmar;
using testsupport::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// One megabyte that every test hands to cache_init again; the eviction test asks for all of it in
// a single object.
alignas(16) uint8_t CACHE_BLOCK[1 << 20];

// A reader of the stream format written from its description alone, to
// check the writer against something other than our own reader.
constexpr char PYTHON_DECODER[] = R"PY(
import struct, sys

def expand(block):
    n, k = struct.unpack_from('<HH', block, 0)
    if k == 0:
        return block[4:4 + n]
    def bits_at(p):
        return int.from_bytes(block[p // 8:p // 8 + 3].ljust(3, b'\0'), 'little') >> (p % 8)
    prefix, last = {}, {}
    def string(code):
        s = bytearray()
        while code >= 256:
            s.append(last[code])
            code = prefix[code]
        s.append(code)
        s.reverse()
        return s
    p, c, w, out = 32, 256, 8, bytearray()
    for j in range(256, max(k, 257)):
        e = bits_at(p) & (c - 1)
        g = e & (c // 2 - 1)
        if g > ((j - 1) & (c // 2 - 1)):
            code, p = g, p + w - 1
        else:
            code, p = e, p + w
        prefix[j] = code
        if j > 256:
            last[j - 1] = string(prefix[code] if code == j - 1 else code)[0]
        out += string(code)
        if j >= c:
            c, w = c * 2, w + 1
    assert len(out) == n, (len(out), n)
    return bytes(out)

def decode(path, s, m, out_path):
    global data, pos
    data, pos = open(path, 'rb').read(), 0
    m = max(m, 1)
    r, total = (s, m) if s <= 16384 else (1, s * m)
    plain, at, prev, out = b'', 0, None, bytearray()
    for i in range(total):
        if at >= len(plain):
            plain, at = next_block(), 0
        chunk = plain[at:at + r]
        at += r
        record = bytes(chunk) if prev is None else bytes((a + b) & 255 for a, b in zip(chunk, prev))
        out += record
        prev = record
    assert at == len(plain) and pos == len(data)
    open(out_path, 'wb').write(out)

def next_block():
    global pos
    (length,) = struct.unpack_from('<h', data, pos)
    block = data[pos + 2:pos + 2 + length]
    pos += 2 + length
    return expand(block)

# Arguments in fours: stream file, record size, record count, output file.
args = sys.argv[1:]
for i in range(0, len(args), 4):
    decode(args[i], int(args[i + 1]), int(args[i + 2]), args[i + 3])
)PY";

// 16 bytes of 'A': codes 'A', 256, 257, 258, 259, 'A' and the unread trailing
// 'A'; 256 and up in 9 bits, the two late 'A's one bit shorter.
const Bytes SIXTEEN_A_BLOCK = {0x10, 0x00, 0x06, 0x01, 0x41, 0x00, 0x03, 0x0a, 0x1c, 0x18, 0x14, 0x04};

// The header fields of one block. length leaves out its own two bytes but counts the four of n and
// k. A k of 0 marks a block stored as plain bytes; otherwise k is 256 plus the number of codes
// that are read.
struct BlockInfo {
  int32_t length;  // L
  int32_t plain;   // n
  int32_t codes;   // k
};

// Walks the block records of a stream by their length fields.
std::vector<BlockInfo> blocks_of(const Bytes& stream) {
  std::vector<BlockInfo> out;
  // Only the two length bytes are checked to be present before the header is read, so this is for
  // whole streams from the writer, not for damaged ones.
  for (size_t at = 0; at + 2 <= stream.size();) {
    // Low byte first: the bytes 05 40 give 0x4005, or 16389.
    const int32_t length = stream[at] | stream[at + 1] << 8;
    out.push_back({length, stream[at + 2] | stream[at + 3] << 8, stream[at + 4] | stream[at + 5] << 8});
    at += 2 + static_cast<size_t>(length);
  }
  return out;
}

// Turns a bare block into a one-block stream. The 12 bytes of SIXTEEN_A_BLOCK become 14, so n then
// sits at offsets 2 and 3 and k at 4 and 5, the offsets the refusal tests patch.
Bytes with_length_field(const Bytes& block) {
  Bytes out = {static_cast<uint8_t>(block.size()), static_cast<uint8_t>(block.size() >> 8)};
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

class Blocks : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_init(CACHE_BLOCK, sizeof CACHE_BLOCK);
    // After cache_init the pointers of an earlier test would refer to space the cache no longer
    // counts as taken; null makes the code ask for the buffers again. The loop takes references so
    // that the globals themselves are cleared.
    for (uint8_t*& buffer : lzw_work_buffers) buffer = nullptr;
  }

  Bytes write_stream(const Bytes& records, uint64_t s, uint64_t m) {
    const std::string path = dir_.file("stream.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot be used in a
    // function that gives one back.
    EXPECT_NE(f, nullptr);
    const Status status = write_compressed_blocks(records.data(), s, m, f);
    EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().text);
    // Closing flushes what stdio still holds, so it must come before the file is read back.
    std::fclose(f);
    return testsupport::read_file(path);
  }

  // Reads `bytes` bytes of records back from a stream; the destination starts
  // filled with 0xEE, and a refused read must leave it so.
  Result<Bytes> read_stream(const Bytes& stream, uint64_t s, uint64_t m, size_t bytes) {
    const std::string path = dir_.file("in.bin");
    testsupport::write_file(path, stream);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Bytes out(bytes, 0xEE);
    const Status status = read_compressed_blocks_file(out.data(), s, m, f);
    std::fclose(f);
    if (!status) {
      // This covers a stream whose first block is sound and whose second is cut short, so the
      // reader may not put records into the destination before it knows the whole read succeeds.
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xEE; }))
          << "a refused read changed the destination";
      return status.error();
    }
    return out;
  }

  // Decodes each (stream, s, m) with the independent reader, in one run.
  std::vector<Bytes> python_decode(const std::vector<std::tuple<Bytes, uint64_t, uint64_t>>& streams) {
    // Needs python3 on the path. One process handles all streams, with four arguments each. A
    // failed assert in the script, for a wrong block length or bytes left over, ends it with a
    // nonzero status, which the check on the command catches.
    testsupport::write_text(dir_.file("decode.py"), PYTHON_DECODER);
    std::string command = "python3 " + dir_.file("decode.py");
    for (size_t i = 0; i < streams.size(); ++i) {
      const std::string name = dir_.file("py" + std::to_string(i));
      testsupport::write_file(name + ".bin", std::get<0>(streams[i]));
      command += " " + name + ".bin " + std::to_string(std::get<1>(streams[i])) + " " +
                 std::to_string(std::get<2>(streams[i])) + " " + name + ".out";
    }
    EXPECT_EQ(testsupport::run_command(command), 0) << command;
    std::vector<Bytes> out;
    for (size_t i = 0; i < streams.size(); ++i)
      out.push_back(testsupport::read_file(dir_.file("py" + std::to_string(i) + ".out")));
    return out;
  }

  TempDir dir_;
};

enum class Content { zeros, same_record, counters, random, text };

Bytes make_records(Content content, size_t s, size_t m) {
  Bytes out(s * m);
  // Seeded from the sizes alone, so a case gets the same bytes on every run and a failure can be
  // repeated.
  std::mt19937 rng(static_cast<unsigned>(s * 31 + m));
  const char* words = "the quick brown fox jumps over the lazy dog, ";
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t record = i / s, b = i % s;
    switch (content) {
      case Content::zeros: out[i] = 0; break;
      // Does not depend on the record number, so all differences after the first record are zero.
      case Content::same_record: out[i] = static_cast<uint8_t>(b * 7 + 3); break;
      // Byte 0 counts the records and the others change only every seventh record, which leaves
      // mostly zero differences with some activity between.
      case Content::counters: out[i] = static_cast<uint8_t>(b == 0 ? record : (b * 13) ^ (record / 7)); break;
      case Content::random: out[i] = static_cast<uint8_t>(rng()); break;
      // words has 45 characters. Steps of 5 repeat after 9 bytes within a record, and the record
      // number shifts where each one starts.
      case Content::text: out[i] = static_cast<uint8_t>(words[(i * 5 + record) % 45]); break;
    }
  }
  return out;
}

struct RoundTrip {
  size_t s;
  size_t m;
  Content content;
};

TEST_F(Blocks, RoundTripsAndTheIndependentDecoderAgree) {
  // The sizes sit around the limits: 16384 is the largest record kept whole and 20000 is over it,
  // while two records of 8192 just fill a block and two of 8193 need one each.
  const RoundTrip cases[] = {
      {1, 1, Content::random},        {1, 5000, Content::text},        {12, 3000, Content::counters},
      {100, 100, Content::same_record}, {7, 4000, Content::random},     {9000, 3, Content::text},
      {20000, 2, Content::counters},  {16384, 2, Content::same_record}, {8192, 3, Content::random},
      {8193, 2, Content::zeros},      {44, 700, Content::counters},    {3, 1, Content::text},
  };
  // Both kinds of block must turn up, or the cases would no longer test one half of the format.
  bool saw_stored = false, saw_compressed = false;
  std::vector<std::tuple<Bytes, uint64_t, uint64_t>> streams;
  std::vector<Bytes> inputs;
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE("s=" + std::to_string(c.s) + " m=" + std::to_string(c.m));
    const Bytes records = make_records(c.content, c.s, c.m);
    const Bytes stream = write_stream(records, c.s, c.m);
    for (const BlockInfo& b : blocks_of(stream)) {
      saw_stored |= b.codes == 0;
      saw_compressed |= b.codes != 0;
      // A stored block is its plain bytes plus the four-byte header. A coded one has to be smaller
      // than the plain bytes, header included.
      if (b.codes == 0) EXPECT_EQ(b.length, b.plain + 4);
      else EXPECT_LT(b.length, b.plain);
    }
    Result<Bytes> back = read_stream(stream, c.s, c.m, records.size());
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(back.value(), records);
    streams.emplace_back(stream, c.s, c.m);
    inputs.push_back(records);
  }
  EXPECT_TRUE(saw_stored && saw_compressed);
  const std::vector<Bytes> decoded = python_decode(streams);
  for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(decoded[i], inputs[i]) << "case " << i;
}

TEST_F(Blocks, BlockLayoutFollowsTheRecordSize) {
  struct Layout {
    size_t s, m;
    Content content;
    std::vector<int32_t> plain_lengths;
  };
  // A block takes as many whole records as fit: 16384 / 12 = 1365, so 1365 x 12 = 16380 bytes and
  // then the last record's 12. Records over 16384 bytes are cut as a run of single bytes instead:
  // 2 x 20000 = 16384 + 16384 + 7232.
  const Layout cases[] = {
      {12, 1366, Content::counters, {16380, 12}},
      {9000, 3, Content::text, {9000, 9000, 9000}},
      {20000, 2, Content::counters, {16384, 16384, 7232}},
      {100, 100, Content::same_record, {10000}},
      {5, 0, Content::text, {5}},  // a count of 0 counts as 1
  };
  for (const Layout& c : cases) {
    // The writer reads one record even for a count of 0, so at least one must be there.
    const Bytes stream = write_stream(make_records(c.content, c.s, std::max<size_t>(c.m, 1)), c.s, c.m);
    std::vector<int32_t> lengths;
    for (const BlockInfo& b : blocks_of(stream)) lengths.push_back(b.plain);
    EXPECT_EQ(lengths, c.plain_lengths) << "s=" << c.s;
  }
}

TEST_F(Blocks, SmallestAndMostRepetitiveStreams) {
  const Bytes one = write_stream({0x9C}, 1, 1);
  // Length 5 is the four-byte header and one data byte; then n = 1, k = 0 for stored, and the byte
  // itself.
  EXPECT_EQ(one, (Bytes{5, 0, 1, 0, 0, 0, 0x9C}));
  Result<Bytes> back = read_stream(one, 1, 1, 1);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), Bytes{0x9C});

  // 100 equal records: the first, then 9,900 zero differences.
  const Bytes same = make_records(Content::same_record, 100, 100);
  const Bytes stream = write_stream(same, 100, 100);
  ASSERT_EQ(blocks_of(stream).size(), 1u);
  // The first record takes about 100 codes. The strings of zeros then grow by one each time, and 1
  // + 2 + ... + 140 = 9870, so some 140 more cover the rest: about 240 codes of 9 bits, or 270
  // bytes.
  EXPECT_LT(stream.size(), 400u);
  Bytes plain(LZW_BLOCK_BYTES);
  Result<int32_t> n = lzw_expand_block(stream.data() + 2, static_cast<int32_t>(stream.size() - 2), plain.data());
  ASSERT_TRUE(n.ok());
  ASSERT_EQ(n.value(), 10000);
  EXPECT_TRUE(std::equal(same.begin(), same.begin() + 100, plain.begin()));
  EXPECT_TRUE(std::all_of(plain.begin() + 100, plain.begin() + 10000, [](uint8_t b) { return b == 0; }));
}

TEST_F(Blocks, DifferencesCrossBlockBoundaries) {
  Bytes records(12 * 1366);
  // Byte b of a record grows by b + 1 from one record to the next, modulo 256, so the expected
  // differences are simply 1 to 12.
  for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>((i / 12) * (i % 12 + 1));
  const Bytes stream = write_stream(records, 12, 1366);
  const std::vector<BlockInfo> blocks = blocks_of(stream);
  ASSERT_EQ(blocks.size(), 2u);
  const size_t second = 2 + static_cast<size_t>(blocks[0].length);
  Bytes plain(LZW_BLOCK_BYTES);
  ASSERT_TRUE(lzw_expand_block(stream.data() + second + 2, blocks[1].length, plain.data()).ok());
  // The second block holds only record 1365, and its bytes must be differences from record 1364 in
  // the first block. If differencing began again with each block, the first byte would be 1365
  // modulo 256 = 85 and not 1.
  for (int b = 0; b < 12; ++b)
    EXPECT_EQ(plain[b], static_cast<uint8_t>(records[1365 * 12 + b] - records[1364 * 12 + b]));
}

TEST_F(Blocks, BitLayoutOfAKnownBlock) {
  const Bytes sixteen(16, 'A');
  // Filled with 0xFF, which does not occur in the expected block, so a byte the compressor failed
  // to write would show.
  Bytes block(LZW_COMPRESS_ROOM, 0xFF);
  const int32_t length = lzw_compress_block(sixteen.data(), 16, block.data());
  // The strings are 1 + 2 + 3 + 4 + 5 + 1 = 16 bytes long. Their codes take 8 + 4 x 9 + 8 bits and
  // the trailing 'A' another 8, together 60 bits or 8 bytes, plus the header's 4.
  ASSERT_EQ(length, 12);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 12), SIXTEEN_A_BLOCK);
  Bytes plain(LZW_BLOCK_BYTES);
  Result<int32_t> n = lzw_expand_block(SIXTEEN_A_BLOCK.data(), 12, plain.data());
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 16), sixteen);
}

TEST_F(Blocks, RandomBlocksOfEverySizeRoundTrip) {
  std::mt19937 rng(99);
  Bytes source(LZW_BLOCK_BYTES), block(LZW_COMPRESS_ROOM), plain(LZW_BLOCK_BYTES);
  // Lengths lie on both sides of 256 and 512 and run up to a full block. An alphabet of 1 gives
  // the longest repeats and one of 256 almost none.
  for (int32_t n : {1, 2, 3, 4, 5, 17, 255, 256, 257, 511, 512, 1000, 4096, 8191, 16383, 16384}) {
    for (int alphabet : {1, 2, 16, 256}) {
      for (int32_t i = 0; i < n; ++i) source[i] = static_cast<uint8_t>(rng() % alphabet);
      const int32_t length = lzw_compress_block(source.data(), n, block.data());
      // The least is a header and one byte; the most is the stored form, n + 4, since a block that
      // coding does not shrink is kept plain.
      ASSERT_GE(length, 5);
      ASSERT_LE(length, n + 4);
      Result<int32_t> back = lzw_expand_block(block.data(), length, plain.data());
      ASSERT_TRUE(back.ok()) << "n=" << n << " alphabet=" << alphabet << ": " << back.error().text;
      ASSERT_EQ(back.value(), n);
      ASSERT_TRUE(std::equal(source.begin(), source.begin() + n, plain.begin())) << "n=" << n;
    }
  }
}

TEST_F(Blocks, HostileStreamsAreRefusedAndChangeNothing) {
  const Bytes good = with_length_field(SIXTEEN_A_BLOCK);
  auto patched = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  const Bytes stored = write_stream(make_records(Content::random, 8, 4), 8, 4);
  // Confirms that this block was stored (length field, header, 32 plain bytes), which the case
  // asking it for a ninth record depends on.
  ASSERT_EQ(stored.size(), 2u + 4 + 32);
  Bytes two_blocks = write_stream(make_records(Content::random, 9000, 2), 9000, 2);
  // Each 9000-byte record has a block to itself, so the cut falls in the second block and leaves
  // the first whole.
  two_blocks.erase(two_blocks.end() - 100, two_blocks.end());

  struct Case {
    const char* name;
    Bytes stream;
    uint64_t s, m;
    // A piece of the error text that must appear, so each stream has to be refused for its own
    // fault and not for an earlier one.
    const char* reason;
  };
  // Lengths are signed and may reach 16388, a full block and its header: FF FF reads as -1 and 05
  // 40 as 16389. The sound block has n = 16 and k = 0x0106; patching offset 5 to 0 makes k 6, too
  // small for even one code. Its 16 bytes are no whole number of 5-byte records, and hold four
  // 4-byte ones where three are asked for.
  const Case cases[] = {
      {"empty stream", {}, 16, 1, "ends early"},
      {"half a length field", {12}, 16, 1, "ends early"},
      {"length 0", patched(0, 0), 16, 1, "block length 0 out of range"},
      {"length 4", {4, 0, 1, 0, 0, 0}, 1, 1, "block length 4 out of range"},
      {"negative length", {0xFF, 0xFF, 1, 0}, 1, 1, "block length -1 out of range"},
      {"length past the buffer", {0x05, 0x40, 1, 0, 0, 0, 0}, 1, 1, "block length 16389 out of range"},
      {"block cut short", Bytes(good.begin(), good.end() - 3), 16, 1, "ends early"},
      {"uncompressed length 0", patched(2, 0), 16, 1, "uncompressed length 0 out of range"},
      {"uncompressed length past a block", {0x05, 0, 0x01, 0x40, 0, 0, 7}, 1, 1, "uncompressed length 16385 out of range"},
      {"stored length mismatch", {6, 0, 1, 0, 0, 0, 7, 8}, 1, 1, "stored length does not match"},
      {"code count below the first code", patched(5, 0x00), 16, 1, "code count"},
      {"code count far past the dictionary", patched(5, 0xFF), 16, 1, "code count"},
      {"codes run past the block", [&] { Bytes b = good; b[2] = 40; b[4] = 0x1E; return b; }(), 40, 1, "run past its end"},
      {"expands past its length", patched(2, 15), 15, 1, "expands past"},
      {"expands short of its length", patched(2, 17), 17, 1, "expands short"},
      {"block without whole records", good, 5, 4, "whole records"},
      {"block with more records than asked", good, 4, 3, "more than the records"},
      {"stored block, more records asked", stored, 4, 9, "ends early"},
      {"second block missing its tail", two_blocks, 9000, 2, "ends early"},
  };
  for (const Case& c : cases) {
    const size_t bytes = static_cast<size_t>(c.s * c.m);
    Result<Bytes> back = read_stream(c.stream, c.s, c.m, bytes);
    ASSERT_FALSE(back.ok()) << c.name;
    EXPECT_NE(back.error().text.find(c.reason), std::string::npos) << c.name << ": " << back.error().text;
  }
}

TEST_F(Blocks, DamagedStreamsNeverReadOutOfBounds) {
  // Random damage to a stream of stored and coded blocks: each read either
  // rebuilds the records or is refused leaving the destination untouched.
  Bytes records = make_records(Content::counters, 30, 1200);
  const Bytes noise = make_records(Content::random, 30, 300);
  // Records 600 to 899 become noise, which hardly compresses, between stretches that compress
  // well.
  std::copy(noise.begin(), noise.end(), records.begin() + 30 * 600);
  const Bytes good = write_stream(records, 30, 1200);
  std::mt19937 rng(7);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = good;
    for (int flips = 1 + rng() % 4; flips > 0; --flips) damaged[rng() % damaged.size()] ^= 1 << (rng() % 8);
    // Every fifth round, 60 in all, also cuts the stream to a random shorter length, possibly to
    // nothing.
    if (round % 5 == 0) damaged.resize(rng() % damaged.size());
    Result<Bytes> back = read_stream(damaged, 30, 1200, records.size());
    refused += back.ok() ? 0 : 1;
  }
  // The format has no checksum, so a flipped bit in plain data can still be accepted. The bound is
  // therefore well below 300, but above the 60 cut streams, so some flips must be refused too.
  EXPECT_GT(refused, 100);
}

TEST_F(Blocks, ArraysReadBackFromAGroupMember) {
  // Two arrays one after the other in one member, as a saved game has them.
  const Bytes first = make_records(Content::counters, 44, 500);
  const Bytes second = make_records(Content::random, 3, 7);
  Bytes member = write_stream(first, 44, 500);
  const Bytes tail = write_stream(second, 3, 7);
  member.insert(member.end(), tail.begin(), tail.end());

  // Builds a group archive by hand: the magic, the number of members, a 12-byte name and 4-byte
  // size for the one member, then its data.
  Bytes archive(GROUP_MAGIC, GROUP_MAGIC + GROUP_MAGIC_LENGTH);
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) archive.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(1);
  // Nine characters; the rest of the array is zero, which gives the padding the directory entry
  // needs.
  const char name[12] = "SAVE0.SAV";
  archive.insert(archive.end(), name, name + 12);
  put32(static_cast<uint32_t>(member.size()));
  archive.insert(archive.end(), member.begin(), member.end());
  testsupport::write_file(dir_.file("GAME.GRP"), archive);

  testsupport::ScopedCwd cwd(dir_.path());
  ASSERT_GE(group_add_archive("GAME.GRP"), 0);
  const int32_t handle = group_open_file("SAVE0.SAV", 1);
  ASSERT_GE(handle, 0);
  Bytes a(first.size()), b(second.size());
  // This read has to stop exactly after the last block of the first array, because the next one
  // starts wherever the handle was left.
  EXPECT_TRUE(read_compressed_blocks_group(a.data(), 44, 500, handle).ok());
  EXPECT_TRUE(read_compressed_blocks_group(b.data(), 3, 7, handle).ok());
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, second);
  Bytes past(3);
  // Both arrays are used up, so one more record must be refused.
  EXPECT_FALSE(read_compressed_blocks_group(past.data(), 3, 1, handle).ok());
  group_close_file(handle);
  group_close_archives();
  group_archive_count = 0;  // the slots are for the whole run; free them for other tests
}

TEST_F(Blocks, WriteFailuresAreReported) {
  const Bytes records = make_records(Content::text, 100, 300);
  // On Linux /dev/full opens normally and fails writes for lack of space.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(write_compressed_blocks(records.data(), 100, 300, full).ok());
  std::fclose(full);
  // The file must exist before it can be opened for reading; writing to a stream opened that way
  // fails.
  testsupport::write_text(dir_.file("ro.bin"), "x");
  std::FILE* read_only = std::fopen(dir_.file("ro.bin").c_str(), "rb");
  EXPECT_FALSE(write_compressed_blocks(records.data(), 100, 300, read_only).ok());
  std::fclose(read_only);
}

TEST_F(Blocks, WorkBuffersComeBackFromTheCacheAfterEviction) {
  const Bytes records = make_records(Content::counters, 20, 100);
  const Bytes stream = write_stream(records, 20, 100);
  for (int i = 0; i < LZW_WORK_BUFFER_COUNT; ++i) {
    EXPECT_NE(lzw_work_buffers[i], nullptr);
    EXPECT_EQ(lzw_work_locks[i], 1) << "left cheap to evict between calls";
  }
  // Fill the whole cache with one pinned object: every work buffer goes.
  uint8_t* hog = nullptr;
  uint8_t hog_lock = 255;
  // An object as large as the cache fits only if everything else is thrown out, and the lock of
  // 255 pins it there. The cache sets the owner's pointer to null when it evicts a buffer, which
  // the next check relies on.
  cache_allocate(&hog, sizeof CACHE_BLOCK, &hog_lock);
  for (uint8_t* buffer : lzw_work_buffers) EXPECT_EQ(buffer, nullptr);
  // Gives the space back; otherwise the read below would have no room to allocate its work buffers
  // again.
  cache_remove_object(hog);
  Result<Bytes> back = read_stream(stream, 20, 100, records.size());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), records);
}

}  // namespace
