#pragma once
// Compressed blocks, the stream format of the arrays in saved games and
// demos. Every record after the first is stored as its byte-wise difference
// from the one before; the bytes are cut into blocks of whole records of at
// most 16,384 bytes, each coded with a variable-width LZW code or stored when
// that is not smaller. The work memory is borrowed from the cache, which
// must have been set up with cache_init. Game thread only.
#include <cstdint>
#include <cstdio>
#include <string>

#include "result.h"

namespace tolmar {

inline constexpr int32_t LZW_BLOCK_BYTES = 16384;
inline constexpr int32_t LZW_HEADER_BYTES = 4;
inline constexpr int32_t LZW_MAX_BLOCK_LENGTH = LZW_BLOCK_BYTES + LZW_HEADER_BYTES;
// What lzw_compress_block may touch of its destination.
inline constexpr int32_t LZW_COMPRESS_ROOM = LZW_BLOCK_BYTES + 18;
inline constexpr int32_t LZW_WORK_BUFFER_COUNT = 5;

// Cache objects owned by the block coder, pinned while a call runs and left
// at lock 1 between calls.
extern uint8_t* lzw_work_buffers[LZW_WORK_BUFFER_COUNT];
extern uint8_t lzw_work_locks[LZW_WORK_BUFFER_COUNT];

// Writes `count` records of `record_size` bytes (a count of 0 counts as 1).
[[nodiscard]] Status write_compressed_blocks(const void* source, uint64_t record_size,
                                             uint64_t count, std::FILE* stream);
// The same blocks appended to a byte string.
[[nodiscard]] Status write_compressed_blocks(const void* source, uint64_t record_size,
                                             uint64_t count, std::string& out);
// Rebuild the records; on any error the destination is left untouched.
[[nodiscard]] Status read_compressed_blocks_file(void* destination, uint64_t record_size,
                                                 uint64_t count, std::FILE* stream);
[[nodiscard]] Status read_compressed_blocks_group(void* destination, uint64_t record_size,
                                                  uint64_t count, int32_t handle);

// Codes `length` (1..16,384) bytes into a block, header included, and answers
// the block's length; the destination needs LZW_COMPRESS_ROOM bytes. A length
// out of range gives 0 and writes nothing.
int32_t lzw_compress_block(const uint8_t* source, int32_t length, uint8_t* destination);
// Expands a block of `length` bytes into its n bytes (at most 16,384) and
// answers n; a damaged block gives an error.
[[nodiscard]] Result<int32_t> lzw_expand_block(const uint8_t* block, int32_t length,
                                               uint8_t* destination);

}  // namespace tolmar
