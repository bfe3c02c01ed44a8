/*
 * Packs arrays of equal-sized records into length-prefixed LZW blocks and restores them. Writing
 * turns each record into its difference from the one before, gathers these until another would not
 * fit, then compresses the block into a sink. Reading goes the opposite way into a staging copy,
 * which reaches the destination once the whole stream has proved good. Both directions share five
 * global cache buffers, so calls must not overlap. No dictionary is sent: coder and decoder grow
 * the same one and widen their codes at the same step, so a change to either needs its match in
 * the other.
 */
#include "blocks.h"

#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "cache.h"
#include "grp.h"

namespace tolmar {

// The pointers outlast a call. A null one tells the next WorkBuffers to allocate that buffer
// again, while the others are reused with whatever they last held.
uint8_t* lzw_work_buffers[LZW_WORK_BUFFER_COUNT] = {};
uint8_t lzw_work_locks[LZW_WORK_BUFFER_COUNT] = {};

namespace {

// 0x8800 bytes hold 17408 two-byte words, the same number of codes as the 0x4400 single bytes of
// the first buffer.
constexpr uint32_t LZW_WORK_SIZES[LZW_WORK_BUFFER_COUNT] = {0x4400, 0x8800, 0x8800, 0x4000, 0x4400};
constexpr int32_t FIRST_FREE_CODE = 256;
constexpr int32_t MIN_BLOCK_LENGTH = LZW_HEADER_BYTES + 1;

// The five work buffers, pinned in the cache for the length of one call.
struct WorkBuffers {
  WorkBuffers() {
    // All locks are pinned before the first allocation, so making room for one buffer cannot push
    // out another.
    for (uint8_t& lock : lzw_work_locks) lock = CACHE_PINNED_LOCK;
    for (int i = 0; i < LZW_WORK_BUFFER_COUNT; ++i)
      if (!lzw_work_buffers[i]) cache_allocate(&lzw_work_buffers[i], LZW_WORK_SIZES[i], &lzw_work_locks[i]);
  }
  ~WorkBuffers() {
    // Gives up the pins but keeps the buffers for reuse. A second WorkBuffers alive at the same
    // time would unpin the first one's memory when it ends, so pass the existing one down by
    // reference.
    for (uint8_t& lock : lzw_work_locks) lock = 1;
  }
  WorkBuffers(const WorkBuffers&) = delete;
  WorkBuffers& operator=(const WorkBuffers&) = delete;

  // Compressing: a byte per code, then a first-child and a next-sibling word per code.
  uint8_t* code_bytes() const { return lzw_work_buffers[0]; }
  uint8_t* first_children() const { return lzw_work_buffers[1]; }
  uint8_t* next_siblings() const { return lzw_work_buffers[2]; }
  // Expanding: a reversal stack, then a last-byte and a prefix word per code.
  uint8_t* reversal_stack() const { return lzw_work_buffers[0]; }
  uint8_t* last_bytes() const { return lzw_work_buffers[1]; }
  uint8_t* prefixes() const { return lzw_work_buffers[2]; }
  uint8_t* plain() const { return lzw_work_buffers[3]; }
  uint8_t* block() const { return lzw_work_buffers[4]; }
};

// One 16-bit value per code in a cache buffer.
uint16_t word_at(const uint8_t* table, int32_t code) {
  uint16_t v;
  // Copied bytewise so that the table needs no alignment. The words are in the machine's own byte
  // order, unlike those in a block, as the tables stay in memory.
  std::memcpy(&v, table + 2 * code, sizeof v);
  return v;
}

void set_word(uint8_t* table, int32_t code, int32_t value) {
  const uint16_t v = static_cast<uint16_t>(value);
  std::memcpy(table + 2 * code, &v, sizeof v);
}

void write_u16le(uint8_t* p, int32_t value) {
  // Low byte first whatever the machine, and bits above the sixteenth are dropped: 0x1234 becomes
  // 34 12.
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// Carried record size and count: a record larger than a block travels byte by byte.
struct Carriage {
  uint64_t record;
  uint64_t records;
  uint64_t bytes;
};

Result<Carriage> carriage_of(uint64_t record_size, uint64_t count) {
  // A count of zero is handled as one record, so source or destination must have room for one even
  // then.
  if (count == 0) count = 1;
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(record_size, count, &bytes))
    return Error{"compressed blocks: record array too large"};
  // Such an array becomes one-byte records, each differenced from the byte before it. The total
  // stays the same, and every record then fits into a block.
  if (record_size > static_cast<uint64_t>(LZW_BLOCK_BYTES)) return Carriage{1, bytes, bytes};
  return Carriage{record_size, count, bytes};
}

// ---- coding ----

// The bits go from bit p upward, bit p being bit (p mod 8) of byte (p div 8).
void put_code(uint8_t* out, int32_t& p, int32_t code, int32_t width, int32_t threshold,
              int32_t highest) {
  // Example with threshold 512, width 9 and highest code 300, whose low 8 bits are 44. Code 100
  // goes out in 8 bits, because its partner 356 does not exist yet. Code 30 needs all 9, because
  // 286 has the same low bits.
  const int32_t half_mask = threshold / 2 - 1;
  const uint32_t bits = static_cast<uint32_t>(code) << (p & 7);
  uint8_t* at = out + (p >> 3);
  // The bits are merged with OR, so the output must be zero beforehand; compress_with clears it.
  // Three bytes are touched even when the code ends sooner.
  at[0] |= static_cast<uint8_t>(bits);
  at[1] |= static_cast<uint8_t>(bits >> 8);
  at[2] |= static_cast<uint8_t>(bits >> 16);
  // A code whose low bits exceed those of the highest code so far cannot have
  // its top bit set, so it is sent one bit shorter.
  p += (code & half_mask) > (highest & half_mask) ? width - 1 : width;
}

int32_t find_child(const WorkBuffers& w, int32_t code, uint8_t byte) {
  // Zero can end the list because children are numbered from 256 up.
  for (int32_t child = word_at(w.first_children(), code); child != 0; child = word_at(w.next_siblings(), child))
    if (w.code_bytes()[child] == byte) return child;
  return -1;
}

void add_child(const WorkBuffers& w, int32_t parent, int32_t code, uint8_t byte) {
  w.code_bytes()[code] = byte;
  set_word(w.first_children(), code, 0);
  // The new code goes to the head of its parent's list, so the old head must be read before the
  // next line overwrites it. Clearing the new code's own list just above is what lets the tables
  // start each block unwiped beyond the first 256 entries.
  set_word(w.next_siblings(), code, word_at(w.first_children(), parent));
  set_word(w.first_children(), parent, code);
}

int32_t store_block(const uint8_t* source, int32_t n, uint8_t* out) {
  // A code count of zero marks a stored block. The length in the first two bytes has already been
  // written by compress_with.
  write_u16le(out + 2, 0);
  std::memcpy(out + LZW_HEADER_BYTES, source, static_cast<size_t>(n));
  return n + LZW_HEADER_BYTES;
}

int32_t compress_with(const WorkBuffers& w, const uint8_t* source, int32_t n, uint8_t* out) {
  // Rounded to whole words with room for the last codes: n = 10 clears 28 bytes. The output buffer
  // must be at least this large, even though the result may be shorter.
  std::memset(out, 0, static_cast<size_t>(4 * ((n + 18) / 4)));
  for (int32_t code = 0; code < FIRST_FREE_CODE; ++code) set_word(w.first_children(), code, 0);
  int32_t next = FIRST_FREE_CODE, width = 8, threshold = 256, p = 8 * LZW_HEADER_BYTES;
  int32_t i = 0, d = 0;
  for (;;) {
    // Follows the longest known string. The byte that breaks the match extends the dictionary and
    // also begins the next string. An input starting 97 97 97 97 first sends 97 and defines 256 as
    // two of them; the next pass matches 256, sends it and defines 257 as three.
    d = source[i++];
    for (int32_t child; i < n && (child = find_child(w, d, source[i])) >= 0; ++i) d = child;
    // At the end of the input the code is counted but never completed.
    if (i < n) add_child(w, d, next, source[i]);
    put_code(out, p, d, width, threshold, next - 1);
    // The same as next >= threshold, the test expand_with makes after each code. Both sides must
    // widen between the same two codes or the rest of the block is misread.
    if (next + 1 > threshold) {
      threshold *= 2;
      ++width;
    }
    // Once the codes take as much room as the input there is nothing to gain. Stopping here loses
    // no data, since the length is then at least n and the block is stored instead.
    if (i >= n || p >= 8 * n) break;
    ++next;
  }
  // A trailing copy of the last code that no reader uses; kept because it
  // decides the stored lengths of existing streams.
  put_code(out, p, d, width, threshold, next);
  write_u16le(out, n);
  const int32_t length = (p + 7) / 8;
  if (length >= n) return store_block(source, n, out);
  // At the break next still belongs to the last real code, so next + 1 is the end of the decoder's
  // loop and the trailing copy lies outside it.
  write_u16le(out + 2, next + 1);
  return length;
}

// Bits from bit p upward; bytes past the end of the block read as zero.
uint32_t bits_at(const uint8_t* block, int32_t length, int32_t p) {
  uint32_t v = 0;
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t at = (p >> 3) + k;
    if (at < length) v |= static_cast<uint32_t>(block[at]) << (8 * k);
  }
  // After the shift at least 17 useful bits remain; the caller masks off what belongs to later
  // codes.
  return v >> (p & 7);
}

// How far the expansion of one block has come. The gap between produced and expected is the room
// left, and put_string must not write beyond it.
struct Expansion {
  const WorkBuffers& w;
  uint8_t* out;
  int32_t produced;
  int32_t expected;
};

// Writes the string of `code` (entry `next` being defined) and completes
// entry next - 1 with the string's first byte.
bool put_string(Expansion& x, int32_t code, int32_t next) {
  uint8_t* stack = x.w.reversal_stack();
  const int32_t room = x.expected - x.produced;
  int32_t depth = 0;
  int32_t walk = code;
  // The chain gives the string from its last byte to its first, hence the stack. It must end,
  // because expand_with accepts only codes below next, so each prefix is smaller than the entry
  // holding it.
  for (; walk >= FIRST_FREE_CODE; walk = word_at(x.w.prefixes(), walk)) {
    // This check limits the stack as well as the output, since room is at most one block.
    if (depth >= room) return false;
    stack[depth++] = static_cast<uint8_t>(word_at(x.w.last_bytes(), walk));
  }
  if (depth >= room) return false;
  stack[depth++] = static_cast<uint8_t>(walk);
  if (next > FIRST_FREE_CODE) set_word(x.w.last_bytes(), next - 1, walk);
  // The entry defined just before this one ends with its own first byte.
  if (code == next - 1) stack[0] = static_cast<uint8_t>(walk);
  for (int32_t k = depth - 1; k >= 0; --k) x.out[x.produced++] = stack[k];
  return true;
}

Result<int32_t> expand_with(const WorkBuffers& w, const uint8_t* block, int32_t length, uint8_t* out) {
  if (length < MIN_BLOCK_LENGTH || length > LZW_MAX_BLOCK_LENGTH)
    return Error{"compressed block: length " + std::to_string(length) + " out of range"};
  const int32_t n = read_u16le(block);
  const int32_t codes_end = read_u16le(block + 2);
  if (n < 1 || n > LZW_BLOCK_BYTES)
    return Error{"compressed block: uncompressed length " + std::to_string(n) + " out of range"};
  if (codes_end == 0) {
    // A stored block has no codes whose end could be checked, so its length must match exactly
    // before the copy.
    if (length != n + LZW_HEADER_BYTES) return Error{"compressed block: stored length does not match"};
    std::memcpy(out, block + LZW_HEADER_BYTES, static_cast<size_t>(n));
    return n;
  }
  // Every code yields at least one byte.
  if (codes_end <= FIRST_FREE_CODE || codes_end - FIRST_FREE_CODE > n)
    return Error{"compressed block: code count does not fit its length"};
  Expansion x{w, out, 0, n};
  int32_t width = 8, threshold = 256, p = 8 * LZW_HEADER_BYTES;
  for (int32_t next = FIRST_FREE_CODE; next < codes_end; ++next) {
    const int32_t e = static_cast<int32_t>(bits_at(block, length, p)) & (threshold - 1);
    const int32_t half_mask = threshold / 2 - 1;
    const int32_t g = e & half_mask;
    // Mirrors put_code: if the low bits exceed those of the highest code so far, the top bit read
    // here already belongs to the following code and is left for it.
    const bool short_code = g > ((next - 1) & half_mask);
    const int32_t code = short_code ? g : e;
    p += short_code ? width - 1 : width;
    if (p > 8 * length) return Error{"compressed block: codes run past its end"};
    // Code next - 1 is allowed although its last byte is still open. Code next itself would become
    // its own prefix, and the walk in put_string would not end.
    if (code >= next) return Error{"compressed block: code past the dictionary"};
    set_word(w.prefixes(), next, code);
    if (!put_string(x, code, next)) return Error{"compressed block: expands past its length"};
    if (next >= threshold) {
      threshold *= 2;
      ++width;
    }
  }
  if (x.produced != n) return Error{"compressed block: expands short of its length"};
  return n;
}

// ---- streams ----

// Each record after the first travels as its byte-wise difference from the
// record before it, modulo 256; the first (previous null) travels unchanged.
void difference_record(uint8_t* out, const uint8_t* record, const uint8_t* previous, size_t r) {
  for (size_t b = 0; b < r; ++b)
    out[b] = static_cast<uint8_t>(previous ? record[b] - previous[b] : record[b]);
}

// Undoes difference_record, so previous must already be rebuilt and records have to be restored in
// order. For 250 followed by 4 the difference travels as 10, and 10 + 250 = 260 wraps back to 4.
void add_record(uint8_t* record, const uint8_t* difference, const uint8_t* previous, size_t r) {
  for (size_t b = 0; b < r; ++b)
    record[b] = static_cast<uint8_t>(previous ? difference[b] + previous[b] : difference[b]);
}

using ReadExact = bool (*)(void* context, uint8_t* buffer, int32_t count);

bool read_from_file(void* context, uint8_t* buffer, int32_t count) {
  // A short read counts as failure, whether from the end of the file or an error.
  return std::fread(buffer, 1, static_cast<size_t>(count), static_cast<std::FILE*>(context)) ==
         static_cast<size_t>(count);
}

bool read_from_group(void* context, uint8_t* buffer, int32_t count) {
  return group_read(*static_cast<int32_t*>(context), buffer, count) == count;
}

Result<int32_t> read_block(const WorkBuffers& w, ReadExact read, void* context) {
  uint8_t head[2];
  if (!read(context, head, 2)) return Error{"compressed blocks: stream ends early"};
  // Read as signed, so a value above 32767 turns negative and fails the lower bound. The check
  // must come before the read, as the block buffer has a fixed size.
  const int32_t length = static_cast<int16_t>(read_u16le(head));
  if (length < MIN_BLOCK_LENGTH || length > LZW_MAX_BLOCK_LENGTH)
    return Error{"compressed blocks: block length " + std::to_string(length) + " out of range"};
  if (!read(context, w.block(), length)) return Error{"compressed blocks: stream ends early"};
  return expand_with(w, w.block(), length, w.plain());
}

// Rebuilds every record in a staging copy first, so a bad stream changes
// nothing of the destination.
Status read_blocks(void* destination, uint64_t record_size, uint64_t count, ReadExact read,
                   void* context) {
  if (record_size == 0) return ok_status();
  Result<Carriage> carriage = carriage_of(record_size, count);
  if (!carriage) return carriage.error();
  const size_t r = carriage.value().record;
  std::vector<uint8_t> staging(carriage.value().bytes);
  WorkBuffers w;
  int32_t expanded = 0;
  size_t position = 0;
  for (uint64_t i = 0; i < carriage.value().records; ++i) {
    // Both start at zero, so the first pass reads the first block.
    if (position >= static_cast<size_t>(expanded)) {
      Result<int32_t> block = read_block(w, read, context);
      if (!block) return block.error();
      expanded = block.value();
      position = 0;
    }
    // The writer does not split a record between blocks, so a remainder too small for one means
    // the stream was made for another record size.
    if (position + r > static_cast<size_t>(expanded))
      return Error{"compressed blocks: a block does not hold whole records"};
    uint8_t* record = staging.data() + i * r;
    // The previous record comes from the staging copy, not the block buffer, because differences
    // run on across block borders while the buffer is overwritten by each block.
    add_record(record, w.plain() + position, i == 0 ? nullptr : record - r, r);
    position += r;
  }
  if (position != static_cast<size_t>(expanded))
    return Error{"compressed blocks: the last block holds more than the records asked for"};
  std::memcpy(destination, staging.data(), staging.size());
  return ok_status();
}

// Where written blocks go: a stream or the end of a byte string.
struct StreamSink {
  std::FILE* stream;
  bool put(const uint8_t* bytes, size_t n) { return std::fwrite(bytes, 1, n, stream) == n; }
  // Flushing brings out write errors that buffering would otherwise hide until after success was
  // reported.
  bool finish() { return std::fflush(stream) == 0; }
};
struct StringSink {
  std::string* out;
  bool put(const uint8_t* bytes, size_t n) {
    out->append(reinterpret_cast<const char*>(bytes), n);
    return true;
  }
  bool finish() { return true; }
};

template <class Sink>
Status flush_block(const WorkBuffers& w, int32_t fill, Sink& sink) {
  // The two-byte prefix counts the block with its header but not itself; read_block relies on
  // that.
  const int32_t length = compress_with(w, w.plain(), fill, w.block());
  uint8_t head[2];
  write_u16le(head, length);
  if (!sink.put(head, 2) || !sink.put(w.block(), static_cast<size_t>(length)))
    return Error{"compressed blocks: write failed"};
  return ok_status();
}

template <class Sink>
Status write_blocks(const void* source, uint64_t record_size, uint64_t count, Sink& sink) {
  if (record_size == 0) return ok_status();
  Result<Carriage> carriage = carriage_of(record_size, count);
  if (!carriage) return carriage.error();
  const size_t r = carriage.value().record;
  const uint8_t* in = static_cast<const uint8_t*>(source);
  WorkBuffers w;
  size_t fill = 0;
  for (uint64_t i = 0; i < carriage.value().records; ++i) {
    const uint8_t* record = in + i * r;
    difference_record(w.plain() + fill, record, i == 0 ? nullptr : record - r, r);
    fill += r;
    // Flushes when one more record would not fit. With a 16384-byte block and records of 5000,
    // that is after the third: 15000 is above 11384. The subtraction cannot wrap, as carriage_of
    // keeps r within a block.
    if (fill > LZW_BLOCK_BYTES - r) {
      if (Status s = flush_block(w, static_cast<int32_t>(fill), sink); !s) return s;
      fill = 0;
    }
  }
  // Sends the last, partly filled block; nothing is left over when the final record had just
  // caused a flush.
  if (fill > 0)
    if (Status s = flush_block(w, static_cast<int32_t>(fill), sink); !s) return s;
  if (!sink.finish()) return Error{"compressed blocks: write failed"};
  return ok_status();
}

}  // namespace

Status write_compressed_blocks(const void* source, uint64_t record_size, uint64_t count,
                               std::FILE* stream) {
  StreamSink sink{stream};
  return write_blocks(source, record_size, count, sink);
}

Status write_compressed_blocks(const void* source, uint64_t record_size, uint64_t count, std::string& out) {
  // Blocks are added after what the string already holds, and a failure partway leaves the earlier
  // ones in it.
  StringSink sink{&out};
  return write_blocks(source, record_size, count, sink);
}

Status read_compressed_blocks_file(void* destination, uint64_t record_size, uint64_t count,
                                   std::FILE* stream) {
  return read_blocks(destination, record_size, count, read_from_file, stream);
}

Status read_compressed_blocks_group(void* destination, uint64_t record_size, uint64_t count,
                                    int32_t handle) {
  // The address of the parameter is enough, since the handle is used only while this call runs.
  return read_blocks(destination, record_size, count, read_from_group, &handle);
}

int32_t lzw_compress_block(const uint8_t* source, int32_t length, uint8_t* destination) {
  // Zero reports a bad length and cannot be mistaken for a result, since a packed block has at
  // least its header.
  if (length < 1 || length > LZW_BLOCK_BYTES) return 0;
  WorkBuffers w;
  return compress_with(w, source, length, destination);
}

// The block itself states how much it expands to, so destination needs room for LZW_BLOCK_BYTES.
// On an error it may already be partly written, unlike in the stream readers.
Result<int32_t> lzw_expand_block(const uint8_t* block, int32_t length, uint8_t* destination) {
  WorkBuffers w;
  return expand_with(w, block, length, destination);
}

}  // namespace tolmar
