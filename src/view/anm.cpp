/*
 * Decodes an animation in which each record changes the picture left by the one before, so a frame
 * is reached by applying records in order to one image. load_anm must succeed first; the entries
 * that use the loaded state end the program otherwise. DrawFrame works out which records are still
 * due, drawframe finds and loads the page of each, renderframe locates the record within that
 * page, and expand_anm_runs writes its pixels. They share the AnimState given to load_anm, which
 * keeps pointing at the caller's file bytes. The palette fade stands apart and works on the local
 * player's palette.
 */
#include "view/anm.h"

#include <cstdio>
#include <cstring>

#include "actors/game_settings.h"
#include "actors/player_record.h"
#include "engine/palette.h"
#include "runtime/bytes.h"
#include "runtime/util.h"

namespace tolmar {

// The caller of load_anm owns the state; free_anm clears only the flag and leaves this pointer as
// it is.
AnimState* anim_state = nullptr;
uint8_t anim_loaded = 0;

namespace {

constexpr int32_t PAGE_COUNT_OFFSET = 6;
constexpr int32_t RECORD_COUNT_OFFSET = 8;

// The decoder's entries are never called before a file is set up; a caller
// that does is a fault of the program, not of the data.
void require_loaded(const char* entry) {
  if (anim_loaded && anim_state) return;
  char message[96];
  std::snprintf(message, sizeof message, "RORAROZ_%s: Anim has not been initialized\n", entry);
  fatal_exit(message);
}

// load_anm refuses counts above ANIM_MAX_PAGES, so an index below this count stays inside `pages`.
int32_t page_count() { return read_u16le(anim_state->header + PAGE_COUNT_OFFSET); }

// Writes of n bytes at pos stay inside the image.
bool fits(int64_t pos, int32_t n) { return n > 0 && pos >= 0 && pos + n <= ANIM_IMAGE_BYTES; }

}  // namespace

int32_t load_anm(AnimState* state, const uint8_t* file, int32_t length) {
  // Cleared before the checks, so a refused file also ends the use of the animation before it.
  anim_loaded = 0;
  // The minimum of 2,816 bytes covers the header, the palette and the whole page table (1280 + 256
  // * 6), so the reads below need no further length checks.
  if (!state || !file || length < ANIM_PAGES_OFFSET) return -1;
  if (read_u16le(file + PAGE_COUNT_OFFSET) > ANIM_MAX_PAGES) return -1;
  if (read_u32le(file + RECORD_COUNT_OFFSET) > ANIM_MAX_RECORDS) return -1;
  anim_state = state;
  std::memcpy(state->header, file, ANIM_HEADER_BYTES);
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t* entry = file + ANIM_PALETTE_OFFSET + 4 * i;  // blue, green, red, reserved
    state->palette[3 * i] = entry[2];
    state->palette[3 * i + 1] = entry[1];
    state->palette[3 * i + 2] = entry[0];
  }
  for (int32_t i = 0; i < ANIM_MAX_PAGES; ++i) {
    const uint8_t* entry = file + ANIM_PAGE_TABLE_OFFSET + ANIM_PAGE_ENTRY_BYTES * i;
    state->pages[i] = {read_u16le(entry), read_u16le(entry + 2), read_u16le(entry + 4)};
  }
  state->current_page = -1;
  state->page = {};
  state->page_length = 0;
  state->file = file;
  state->file_length = length;
  state->last_frame = -1;
  // A valid first record draws the whole picture; a clear image keeps one
  // that does not from showing whatever the block held.
  std::memset(state->image, 0, sizeof state->image);
  anim_loaded = 1;
  return 0;
}

void free_anm() { anim_loaded = 0; }

int32_t findpage(uint16_t frame) {
  require_loaded("findpage");
  const int32_t count = page_count();
  for (int32_t i = 0; i < count; ++i) {
    const AnimPage& p = anim_state->pages[i];
    // The 16-bit values are added as int, so a page with first record 65,000 and 536 records ends
    // at 65,536 instead of wrapping to 0.
    if (frame >= p.first_record && frame < p.first_record + p.record_count) return i;
  }
  return count;
}

int32_t loadpage(uint16_t page) {
  require_loaded("loadpage");
  AnimState& s = *anim_state;
  if (s.current_page == page) return 0;
  // Set to none before the checks, so that after a failed load renderframe refuses to decode the
  // old page.
  s.current_page = -1;
  if (page >= page_count()) return -1;
  const int64_t at = ANIM_PAGES_OFFSET + int64_t{page} * ANIM_PAGE_BYTES;
  if (at + ANIM_PAGE_HEADER_BYTES > s.file_length) return -1;
  const uint8_t* head = s.file + at;
  const AnimPage p{read_u16le(head), read_u16le(head + 2), read_u16le(head + 4)};
  // A page body is a table of 16-bit record sizes followed by the records: 10 records with 500
  // bytes take 520.
  const int32_t length = p.record_count * 2 + p.byte_count;
  if (length > ANIM_PAGE_BYTES || at + ANIM_PAGE_HEADER_BYTES + length > s.file_length) return -1;
  std::memcpy(s.page_data, head + ANIM_PAGE_HEADER_BYTES, static_cast<size_t>(length));
  s.page = p;
  s.page_length = length;
  s.current_page = page;
  return 0;
}

int32_t renderframe(uint16_t frame, const uint8_t* page_buffer) {
  require_loaded("renderframe");
  const AnimState& s = *anim_state;
  const int32_t index = frame - s.page.first_record;
  if (s.current_page < 0 || index < 0 || index >= s.page.record_count) return -1;
  int64_t start = int64_t{s.page.record_count} * 2;
  // Records lie back to back, so the sizes before this one give its start: with sizes 100, 40 and
  // 60, index 2 starts at 6 + 100 + 40 = 146.
  for (int32_t i = 0; i < index; ++i) start += read_u16le(page_buffer + 2 * i);
  if (start + ANIM_RECORD_HEADER_BYTES > s.page_length) return -1;
  const uint8_t* record = page_buffer + start;
  start += ANIM_RECORD_HEADER_BYTES;
  // A nonzero second byte announces extra data ahead of the codes. It is padded to even length, so
  // 5 bytes skip 6.
  if (record[1] != 0) {
    const int32_t extra = read_u16le(record + 2);
    start += extra + (extra & 1);
    if (start > s.page_length) return -1;
  }
  // The stream may run to the end of the page, not of the record; the record's own end code stops
  // it.
  return expand_anm_runs(page_buffer + start, s.page_length - static_cast<int32_t>(start), anim_state->image);
}

int32_t drawframe(uint16_t frame) {
  require_loaded("drawframe");
  const int32_t page = findpage(frame);
  // When no page holds the frame, findpage gives the page count, which loadpage refuses.
  if (page != anim_state->current_page && loadpage(static_cast<uint16_t>(page)) != 0) return -1;
  return renderframe(frame, anim_state->page_data);
}

const uint8_t* DrawFrame(uint16_t n) {
  require_loaded("DrawFrame");
  AnimState& s = *anim_state;
  int32_t from = s.last_frame;
  // Changes cannot be undone. Going from frame 5 to 8 applies records 5, 6 and 7; going from 8 to
  // 5 clears the image and applies 0 to 4.
  if (from < 0 || n < from) {
    from = 0;
    std::memset(s.image, 0, sizeof s.image);
  }
  // Stays -1 when a record fails, so the next call rebuilds from the start and not from a
  // half-changed image.
  s.last_frame = -1;
  for (int32_t r = from; r < n; ++r) {
    if (drawframe(static_cast<uint16_t>(r)) != 0) return nullptr;
  }
  s.last_frame = n;
  return s.image;
}

const uint8_t* GetPalette() {
  require_loaded("GetPalette");
  return anim_state->palette;
}

uint32_t NumFrames() {
  require_loaded("NumFrames");
  return read_u32le(anim_state->header + RECORD_COUNT_OFFSET);
}

// One dispatch over the codes; each branch checks what it reads and writes.
int32_t expand_anm_runs(const uint8_t* stream, int32_t length, uint8_t* image) {
  int32_t i = 0;
  int64_t pos = 0;
  while (i < length) {
    const uint8_t code = stream[i++];
    // Codes 1 to 127 copy that many bytes from the stream.
    if (code > 0 && code < 128) {
      if (i + code > length || !fits(pos, code)) return -1;
      std::memcpy(image + pos, stream + i, code);
      i += code;
      pos += code;
    } else if (code == 0) {
      // Code 0 is a short fill, a count and then a colour: 0, 5, 9 writes five pixels of colour 9.
      if (i + 2 > length) return -1;
      const int32_t n = stream[i];
      if (!fits(pos, n)) return -1;
      std::memset(image + pos, stream[i + 1], static_cast<size_t>(n));
      i += 2;
      pos += n;
    } else if (code > 128) {
      // Codes 129 to 255 keep 1 to 127 pixels of the previous picture. The position may leave the
      // image here; the next write is what fits() rejects.
      pos += code - 128;
    } else {
      // Code 128 takes a 16-bit word: 0 ends the record and a value below 0x8000 skips that many
      // pixels. Above that the low 14 bits are a count, so 0x8005 copies 5 bytes and 0xC005 fills
      // 5 pixels with one colour.
      if (i + 2 > length) return -1;
      const int32_t word = read_u16le(stream + i);
      i += 2;
      if (word == 0) return 0;
      if (word < 0x8000) {
        pos += word;
        continue;
      }
      const int32_t n = word & 0x3FFF;
      if (!fits(pos, n)) return -1;
      if (word < 0xC000) {
        if (i + n > length) return -1;
        std::memcpy(image + pos, stream + i, static_cast<size_t>(n));
        i += n;
      } else {
        if (i + 1 > length) return -1;
        std::memset(image + pos, stream[i++], static_cast<size_t>(n));
      }
      pos += n;
    }
  }
  // Running out of stream is a failure, but pixels already written stay in the image.
  return -1;
}

void fade_palette_toward(int32_t red, int32_t green, int32_t blue, int32_t step) {
  const uint8_t* from = players[local_player].screen_palette;
  if (!from) return;
  const int32_t target[3] = {red, green, blue};
  const int32_t amount = step & 127;
  // Built in a local copy, so the stored palette is not changed here and `step` counts from the
  // original colours.
  uint8_t palette[PALETTE_BYTES];
  for (int32_t i = 0; i < PALETTE_BYTES; ++i) {
    const int32_t c = from[i];
    const int32_t d = (target[i % 3] - c) * amount;
    // Floor division: a fade toward black rounds down like one toward white.
    palette[i] = static_cast<uint8_t>(c + (d >= 0 ? d / 64 : -((-d + 63) / 64)));
  }
  apply_brightness(game_settings.gamma_level >> 2, palette);
}

}  // namespace tolmar
