/*
 * Turns channel messages into OPL3 register writes for a fixed pool of 18 voices. A note takes the
 * voice at the front of the free list, loads its timbre if the voice holds another one, then
 * writes level, pitch with the key bit, and pan. Each sounding voice is in its channel's list and
 * the others are in the free list, so volume, pan and bend changes reach just the voices that are
 * sounding. A released voice keeps its timbre number, which lets a later note with the same timbre
 * skip the reload. The chip is held by reference and must outlive the object.
 */
#include "sound/fm_voices.h"

#include <algorithm>

namespace tolmar {

namespace {

constexpr int CHIP_CHANNELS = 9;  // per register set
constexpr int DRUM_TIMBRES = 128;
constexpr uint8_t DEFAULT_VOLUME = 90;
constexpr uint8_t CENTRE_PAN = 64;

// Operator slots 0..17 of one register set. SLOT_OFFSET turns a slot into its register offset,
// which has gaps: channel 3 uses slots 6 and 9, at offsets 8 and 11.
struct SlotPair {
  uint8_t modulator;
  uint8_t carrier;
};
constexpr SlotPair CHANNEL_SLOTS[CHIP_CHANNELS] = {{0, 3},   {1, 4},   {2, 5},   {6, 9},  {7, 10},
                                                   {8, 11}, {12, 15}, {13, 16}, {14, 17}};
constexpr uint8_t SLOT_OFFSET[18] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};

// Frequency numbers by detune (1/32 semitone) and semitone from C.
constexpr uint16_t FREQUENCY_NUMBERS[32][12] = {
    {343, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647},
    {343, 363, 385, 408, 432, 458, 485, 514, 544, 578, 612, 648},
    {344, 364, 386, 409, 433, 459, 486, 515, 545, 579, 613, 649},
    {344, 364, 387, 410, 434, 460, 487, 516, 546, 580, 614, 650},
    {345, 365, 387, 410, 435, 461, 488, 517, 547, 581, 615, 651},
    {346, 366, 388, 411, 435, 462, 489, 518, 548, 582, 616, 652},
    {346, 366, 389, 412, 436, 462, 490, 519, 549, 583, 617, 654},
    {347, 367, 389, 413, 437, 463, 491, 520, 550, 584, 618, 655},
    {347, 368, 390, 413, 438, 464, 492, 521, 551, 585, 619, 656},
    {348, 368, 391, 414, 439, 465, 492, 522, 552, 586, 621, 657},
    {349, 369, 392, 415, 439, 466, 493, 523, 553, 587, 622, 658},
    {349, 370, 392, 416, 440, 467, 494, 524, 554, 588, 623, 659},
    {350, 370, 393, 416, 441, 468, 495, 525, 555, 589, 624, 661},
    {351, 371, 394, 417, 442, 468, 496, 526, 556, 590, 625, 662},
    {351, 372, 394, 418, 443, 469, 497, 527, 557, 591, 626, 663},
    {352, 372, 395, 419, 443, 470, 498, 528, 558, 592, 627, 664},
    {353, 373, 396, 419, 444, 471, 499, 529, 559, 593, 628, 665},
    {353, 374, 396, 420, 445, 472, 500, 530, 560, 594, 630, 667},
    {354, 374, 397, 421, 446, 473, 501, 530, 561, 596, 631, 668},
    {354, 375, 398, 422, 447, 473, 501, 531, 562, 597, 632, 669},
    {355, 376, 399, 422, 447, 474, 502, 532, 563, 598, 633, 670},
    {356, 377, 399, 423, 448, 475, 503, 533, 565, 599, 634, 671},
    {356, 377, 400, 424, 449, 476, 504, 534, 566, 600, 635, 673},
    {357, 378, 401, 425, 450, 477, 505, 535, 567, 601, 636, 674},
    {358, 379, 402, 426, 451, 478, 506, 536, 568, 602, 638, 675},
    {358, 379, 402, 426, 451, 479, 507, 537, 569, 603, 639, 676},
    {359, 380, 403, 427, 452, 480, 508, 538, 570, 604, 640, 678},
    {360, 381, 404, 428, 453, 480, 509, 539, 571, 605, 641, 679},
    {360, 381, 404, 429, 454, 481, 510, 540, 572, 606, 642, 680},
    {361, 382, 405, 429, 455, 482, 511, 541, 573, 608, 643, 681},
    {362, 383, 406, 430, 456, 483, 511, 542, 574, 609, 644, 683},
    {362, 383, 407, 431, 456, 484, 512, 543, 575, 610, 646, 684},
};

int chip_channel(int v) { return v % CHIP_CHANNELS; }

}  // namespace

FmVoices::FmVoices(OplChip& chip, std::vector<Timbre> timbres) : chip_(chip), timbres_(std::move(timbres)) {
  // Pads or cuts the bank to a fixed size, so that a program or drum number can index it without a
  // check at each note.
  timbres_.resize(TIMBRE_COUNT, Timbre{});
  for (int v = 0; v < FM_VOICES; ++v) voices_[v].bank = v < CHIP_CHANNELS ? 0 : 1;
  // No list can hold more than 18 voices, so notes do not allocate memory once this space is
  // reserved.
  free_.reserve(FM_VOICES);
  for (FmChannel& channel : channels_) channel.voices.reserve(FM_VOICES);
  reset_fm_voices();
}

void FmVoices::write(int v, uint16_t reg, uint8_t value) {
  chip_.write(static_cast<uint16_t>((voices_[v].bank == 0 ? 0x100 : 0) + reg), value);
}

void FmVoices::reset_chip(uint32_t rate) {
  chip_.reset(rate);
  chip_.write(0x001, 0x20);
  chip_.write(0x008, 0x00);
  // Rhythm mode stays off, which leaves channels 6..8 free to be ordinary melodic voices.
  chip_.write(0x0BD, 0x00);
  // Bit 0 turns on OPL3 mode. It comes before the loop because the second register set belongs to
  // that mode.
  chip_.write(0x105, 0x03);
  for (uint16_t set : {0x000, 0x100}) {
    for (int c = 0; c < CHIP_CHANNELS; ++c) {
      chip_.write(static_cast<uint16_t>(set + 0xA0 + c), 0);
      chip_.write(static_cast<uint16_t>(set + 0xB0 + c), 0);
      for (uint8_t slot : {CHANNEL_SLOTS[c].modulator, CHANNEL_SLOTS[c].carrier}) {
        uint16_t offset = static_cast<uint16_t>(set + SLOT_OFFSET[slot]);
        chip_.write(0xE0 + offset, 0x00);
        // Fastest envelope rates and full attenuation keep each operator silent until a timbre is
        // loaded.
        chip_.write(0x60 + offset, 0xFF);
        chip_.write(0x80 + offset, 0xFF);
        chip_.write(0x40 + offset, 0xFF);
      }
    }
  }
}

void FmVoices::reset_fm_voices() {
  for (FmVoice& voice : voices_) {
    voice.channel = NO_CHANNEL;
    // Forgetting the timbre forces program_timbre() on the voice's next note, and that call also
    // clears the chip's key bit.
    voice.timbre = NO_TIMBRE;
    voice.key_on = 0;
  }
  // Notes take voice 17 first.
  free_.clear();
  for (int v = FM_VOICES - 1; v >= 0; --v) free_.push_back(static_cast<uint8_t>(v));
  for (FmChannel& channel : channels_) {
    channel.voices.clear();
    channel.program = 0;
    channel.key_offset = 0;
    channel.detune = 0;
    channel.volume = DEFAULT_VOLUME;
    channel.pan = CENTRE_PAN;
    channel.registered_parameter = 0;
    channel.bend_range = 200;
    channel.bend_semitones = 2;
    channel.bend_cents = 0;
  }
}

// Loads a timbre into a voice that is about to sound. The carrier is left at full attenuation, so
// fm_voice_set_level() has to follow before the note can be heard.
void FmVoices::program_timbre(int v, int timbre) {
  const Timbre& t = timbres_[timbre];
  uint16_t c = static_cast<uint16_t>(chip_channel(v));
  SlotPair slots = CHANNEL_SLOTS[c];
  uint16_t m = SLOT_OFFSET[slots.modulator], k = SLOT_OFFSET[slots.carrier];
  write(v, 0xA0 + c, 0);
  // Key off first, then the fastest release below, so that the old note dies away before its
  // envelope settings are replaced.
  write(v, 0xB0 + c, 0);
  write(v, 0x80 + m, 0xFF);
  write(v, 0x60 + m, t[MOD_ATTACK_DECAY]);
  write(v, 0x80 + m, t[MOD_SUSTAIN_RELEASE]);
  write(v, 0x20 + m, t[MOD_CHARACTER]);
  write(v, 0xE0 + m, t[MOD_WAVEFORM]);
  write(v, 0x40 + m, t[MOD_LEVEL]);
  // The low four bits are feedback and connection. 0x30 enables the left and right outputs,
  // without which an OPL3 channel is silent.
  write(v, 0xC0 + c, (t[FEEDBACK_CONNECTION] & 0x0F) | 0x30);
  write(v, 0x40 + k, 0x3F);
  write(v, 0x80 + k, 0xFF);
  write(v, 0x60 + k, t[CAR_ATTACK_DECAY]);
  write(v, 0x80 + k, t[CAR_SUSTAIN_RELEASE]);
  write(v, 0x20 + k, t[CAR_CHARACTER]);
  write(v, 0xE0 + k, t[CAR_WAVEFORM]);
  auto& saved = saved_[voices_[v].bank];
  // Levels are kept inverted, as loudness, so that they can be scaled by multiplication. A level
  // byte of 0x4A is stored as 63 - 10 = 53 with key scale 0x40.
  saved[slots.modulator] = {static_cast<uint8_t>(63 - (t[MOD_LEVEL] & 0x3F)), static_cast<uint8_t>(t[MOD_LEVEL] & 0xC0)};
  saved[slots.carrier] = {static_cast<uint8_t>(63 - (t[CAR_LEVEL] & 0x3F)), static_cast<uint8_t>(t[CAR_LEVEL] & 0xC0)};
  voices_[v].timbre = timbre;
}

void FmVoices::fm_voice_set_level(int v) {
  const FmVoice& voice = voices_[v];
  const Timbre& t = timbres_[voice.timbre];
  SlotPair slots = CHANNEL_SLOTS[chip_channel(v)];
  const auto& saved = saved_[voice.bank];
  // The velocity weight runs from 128 to 255, so even velocity 0 keeps about half the loudness.
  int32_t a = std::clamp(static_cast<int8_t>(t[VELOCITY_OFFSET]) + voice.velocity, 0, 127) + 128;
  int32_t volume = channels_[voice.channel].volume;
  auto attenuation = [&](uint8_t slot) {
    // With weight 228 (velocity 100, no offset), level 63 and volume 90, the product 1292760 >> 15
    // gives 39, and 39 ^ 0x3F gives attenuation 24. The largest possible result is 62, so the
    // value stays within six bits and the XOR equals 63 - level.
    int32_t level = (a * saved[slot].level * volume) >> 15;
    return static_cast<uint8_t>((level ^ 0x3F) | saved[slot].key_scale);
  };
  write(v, 0x40 + SLOT_OFFSET[slots.carrier], attenuation(slots.carrier));
  // With both operators sounding, the modulator follows velocity and volume
  // from its own level, as the carrier does.
  if (t[FEEDBACK_CONNECTION] & 1) write(v, 0x40 + SLOT_OFFSET[slots.modulator], attenuation(slots.modulator));
}

void FmVoices::fm_voice_set_frequency(int v) {
  FmVoice& voice = voices_[v];
  const FmChannel& channel = channels_[voice.channel];
  // A drum's note number picks its timbre, and the timbre's transpose byte is then the pitch
  // itself. On other channels that byte is added to the note.
  int32_t note = voice.channel == DRUM_CHANNEL ? static_cast<int8_t>(timbres_[DRUM_TIMBRES + voice.note][TRANSPOSE])
                                               : voice.note + static_cast<int8_t>(timbres_[voice.timbre][TRANSPOSE]);
  // Eight octaves of twelve semitones fit the chip's 3-bit block. Pitches outside them stay at the
  // nearest end instead of folding by octaves. Note 60 with no transpose or bend gives f = 48:
  // block 4, number 343, word 0x1157.
  int32_t f = std::clamp(note + channel.key_offset - 12, 0, 95);
  voice.frequency_word =
      static_cast<uint16_t>(FREQUENCY_NUMBERS[std::min(channel.detune, 31)][f % 12] | (f / 12) << 10);
  uint16_t c = static_cast<uint16_t>(chip_channel(v));
  write(v, 0xA0 + c, static_cast<uint8_t>(voice.frequency_word & 0xFF));
  // Writing this register with the key bit set is what starts the note. For word 0x1157 it
  // receives 0x31 when keyed and 0x11 when not.
  write(v, 0xB0 + c, static_cast<uint8_t>((voice.frequency_word | voice.key_on) >> 8));
}

void FmVoices::write_pan(int v) {
  write(v, static_cast<uint16_t>(0xD0 + chip_channel(v)), static_cast<uint8_t>(channels_[voices_[v].channel].pan * 2));
}

void FmVoices::key_off(int v) {
  voices_[v].key_on = 0;
  // The block and high frequency bits are written again, so the release tail keeps its pitch.
  write(v, static_cast<uint16_t>(0xB0 + chip_channel(v)), static_cast<uint8_t>(voices_[v].frequency_word >> 8));
}

void FmVoices::release(int v) {
  key_off(v);
  std::vector<uint8_t>& list = channels_[voices_[v].channel].voices;
  // The voice must be in its channel's list, because erasing at end() is undefined. Callers take v
  // from that list, and the channel number is cleared only after this use.
  list.erase(std::find(list.begin(), list.end(), v));
  voices_[v].channel = NO_CHANNEL;
}

void FmVoices::note_off(int channel, uint8_t note) {
  const std::vector<uint8_t>& list = channels_[channel].voices;
  // The list is newest first, so when a note sounds twice on a channel, its first note-off ends
  // the later one.
  auto it = std::find_if(list.begin(), list.end(), [&](uint8_t v) { return voices_[v].note == note; });
  if (it == list.end()) return;
  // Copied out first, because release() erases the element the iterator points to.
  int v = *it;
  release(v);
  // Going to the back of the queue gives the voice the longest time to fade before it is reused.
  free_.push_back(static_cast<uint8_t>(v));
}

void FmVoices::note_on(int channel, uint8_t note, uint8_t velocity) {
  if (free_.empty()) {
    // Only the drums give way to a new note.
    if (channels_[DRUM_CHANNEL].voices.empty()) return;
    // The front of the list is the most recently started drum.
    int stolen = channels_[DRUM_CHANNEL].voices.front();
    release(stolen);
    free_.push_back(static_cast<uint8_t>(stolen));
  }
  int v = free_.front();
  free_.erase(free_.begin());
  FmVoice& voice = voices_[v];
  // These fields are set before the calls below, which read them. Frequency comes after timbre and
  // level because it keys the voice on.
  voice.note = note;
  voice.channel = channel;
  voice.velocity = velocity;
  voice.key_on = KEY_ON;
  channels_[channel].voices.insert(channels_[channel].voices.begin(), static_cast<uint8_t>(v));
  int timbre = channel == DRUM_CHANNEL ? DRUM_TIMBRES + note : channels_[channel].program;
  if (voice.timbre != timbre) program_timbre(v, timbre);
  fm_voice_set_level(v);
  fm_voice_set_frequency(v);
  write_pan(v);
}

// The mask keeps melodic programs below the drum timbres. Sounding voices keep their timbre, and
// the next note uses the new one.
void FmVoices::set_program(int channel, uint8_t program) { channels_[channel].program = program & 0x7F; }

void FmVoices::set_volume(int channel, uint8_t volume) {
  channels_[channel].volume = std::min<uint8_t>(volume, 127);
  for (uint8_t v : channels_[channel].voices) fm_voice_set_level(v);
}

void FmVoices::pitch_bend(int channel, uint8_t lsb, uint8_t msb) {
  FmChannel& c = channels_[channel];
  // w / 1638400 is whole semitones above the lowest bend, and w / 51200 is 1/32 semitones. At the
  // centre (msb 64, lsb 0) with range 200, w is 3276800, giving 2 - 2 = 0 semitones and detune 64
  // - 64 = 0. With both bytes at 127 the result is 1 semitone and detune 31.
  int64_t w = (int64_t(msb) * 256 + lsb) * c.bend_range;
  c.key_offset = static_cast<int32_t>(w / 1638400) - c.bend_semitones;
  c.detune = static_cast<int32_t>(w / 51200 - (w / 1638400) * 32);
  for (uint8_t v : c.voices) fm_voice_set_frequency(v);
}

void FmVoices::fm_channel_control_change(int channel, uint8_t controller, uint8_t value) {
  FmChannel& c = channels_[channel];
  switch (controller) {
    case 6:
      // A new range does not move sounding notes; it takes effect at the next pitch bend.
      if (c.registered_parameter == 0) c.bend_semitones = value, c.bend_range = value * 100 + c.bend_cents;
      break;
    case 38:
      if (c.registered_parameter == 0) c.bend_cents = value, c.bend_range = value + c.bend_semitones * 100;
      break;
    case 100:
      // The number is only compared with 0, the bend range, so a nonzero value in either half
      // makes controllers 6 and 38 do nothing.
      c.registered_parameter = static_cast<uint16_t>((c.registered_parameter & 0x00FF) | value << 8);
      break;
    case 101:
      c.registered_parameter = static_cast<uint16_t>((c.registered_parameter & 0xFF00) | value);
      break;
    case 7:
      set_volume(channel, value);
      break;
    case 10:
      // The drum channel keeps its centre pan.
      if (channel != DRUM_CHANNEL) c.pan = value;
      for (uint8_t v : c.voices) write_pan(v);
      break;
    case 121:
      // This resets all 16 channels, not just the one the message came on.
      reset_fm_voices();
      fm_channel_control_change(channel, 7, DEFAULT_VOLUME);
      fm_channel_control_change(channel, 10, CENTRE_PAN);
      break;
    case 123:
      while (!c.voices.empty()) {
        int v = c.voices.front();
        release(v);
        // These voices go to the front, so the next notes take them first.
        free_.insert(free_.begin(), static_cast<uint8_t>(v));
      }
      break;
    default:
      break;
  }
}

}  // namespace tolmar
