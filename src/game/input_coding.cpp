/*
 * Packs an input record as the fields that changed and unpacks it over an earlier one. The flag
 * byte from delta_flags drives the length, the writer and the reader, which must agree on field
 * order and sizes. The reader's record must already hold the previous row's values, as unflagged
 * fields are left alone.
 */
#include "game/input_coding.h"

namespace tolmar {

namespace {

uint8_t button_byte(uint32_t buttons, int32_t n) { return static_cast<uint8_t>(buttons >> (8 * n)); }

void set_button_byte(uint32_t& buttons, int32_t n, uint8_t value) {
  // The old byte is cleared first so that released buttons do not linger; the other three bytes
  // stay.
  buttons = (buttons & ~(0xFFu << (8 * n))) | (static_cast<uint32_t>(value) << (8 * n));
}

uint8_t* put16(uint8_t* out, int16_t v) {
  // Low byte first: -2 goes out as 0xFE, 0xFF, and get16 turns it back into -2.
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  return out + 2;
}

int16_t get16(const uint8_t* in) { return static_cast<int16_t>(in[0] | (in[1] << 8)); }

}  // namespace

uint8_t delta_flags(const InputRecord& now, const InputRecord& before) {
  uint8_t flags = 0;
  if (now.move_x != before.move_x) flags |= DELTA_MOVE_X;
  if (now.move_y != before.move_y) flags |= DELTA_MOVE_Y;
  if (now.turn != before.turn) flags |= DELTA_TURN;
  for (int32_t n = 0; n < 4; ++n) {
    if (button_byte(now.buttons, n) != button_byte(before.buttons, n)) flags |= static_cast<uint8_t>(DELTA_BUTTONS_0 << n);
  }
  if (now.look != before.look) flags |= DELTA_LOOK;
  return flags;
}

size_t delta_length(uint8_t flags) {
  size_t n = 0;
  if (flags & DELTA_MOVE_X) n += 2;
  if (flags & DELTA_MOVE_Y) n += 2;
  // The shift runs through the one-byte fields and ends when the bit leaves the byte. Flags 13
  // give 2 + 1 + 1 = 4 bytes.
  for (uint8_t bit = DELTA_TURN; bit != 0; bit = static_cast<uint8_t>(bit << 1)) {
    if (flags & bit) n += 1;
  }
  return n;
}

uint8_t* write_delta_fields(uint8_t flags, const InputRecord& now, uint8_t* out) {
  if (flags & DELTA_MOVE_X) out = put16(out, now.move_x);
  if (flags & DELTA_MOVE_Y) out = put16(out, now.move_y);
  if (flags & DELTA_TURN) *out++ = static_cast<uint8_t>(now.turn);
  for (int32_t n = 0; n < 4; ++n) {
    if (flags & (DELTA_BUTTONS_0 << n)) *out++ = button_byte(now.buttons, n);
  }
  if (flags & DELTA_LOOK) *out++ = static_cast<uint8_t>(now.look);
  return out;
}

size_t read_delta_fields(uint8_t flags, const uint8_t* in, size_t available, InputRecord& record) {
  size_t at = 0;
  // A field that does not fit ends the reading: the rest keep their values.
  auto take = [&](uint8_t flag, size_t size) {
    if (!(flags & flag)) return false;
    if (at + size > available) {
      // Clearing the local flags makes later calls fail too, so a shorter field cannot be filled
      // from the wrong bytes. With move_x and turn flagged but one byte available, nothing is
      // read.
      flags = 0;
      return false;
    }
    at += size;
    return true;
  };
  // take has already moved past the field, hence the step back by its size.
  if (take(DELTA_MOVE_X, 2)) record.move_x = get16(in + at - 2);
  if (take(DELTA_MOVE_Y, 2)) record.move_y = get16(in + at - 2);
  if (take(DELTA_TURN, 1)) record.turn = static_cast<int8_t>(in[at - 1]);
  for (int32_t n = 0; n < 4; ++n) {
    if (take(static_cast<uint8_t>(DELTA_BUTTONS_0 << n), 1)) set_button_byte(record.buttons, n, in[at - 1]);
  }
  if (take(DELTA_LOOK, 1)) record.look = static_cast<int8_t>(in[at - 1]);
  return at;
}

}  // namespace tolmar
