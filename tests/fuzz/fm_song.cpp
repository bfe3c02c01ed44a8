// Songs on the FM song player: a Standard MIDI File and the timbre bank it
// plays with (the input's two parts; the sample bank when there is no
// second part), looping when the input's length is odd.
//
// Through the sound interface, as the game starts a song: a refused song
// answers -1 and the music before it goes on; an accepted one plays, its
// output in -1..1. Straight on the player, over a chip that only records
// (so that hundreds of ticks cost little): a song is accepted exactly when
// its chunks read; the chip only ever gets registers it has; every voice is
// free or held by the one channel it names; every track stays inside its
// bytes; and the same song plays the same writes twice.
#include <algorithm>
#include <cmath>
#include <memory>

#include "fuzz_support.h"
#include "sound_output.h"
#include "sound/fm_player.h"
#include "sound/midi_events.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/timbre.h"

using namespace tolmar;
using namespace tolmar::fuzz;

namespace {

// Low enough that a block of frames runs many ticks of a song.
constexpr uint32_t PLAYER_RATE = 1000;
constexpr size_t PLAYER_FRAMES = 256;
constexpr int PLAYER_BLOCKS = 4;
constexpr size_t OUTPUT_FRAMES = 64;
constexpr uint16_t LAST_REGISTER = 0x1FF;

// Keeps a digest of every write instead of sounding.
class RecordingChip final : public OplChip {
 public:
  explicit RecordingChip(uint64_t& digest) : digest_(digest) {}
  void reset(uint32_t rate) override { mix(0x10000u | (rate & 0xFFFF)); }
  void write(uint16_t reg, uint8_t value) override {
    FUZZ_CHECK(reg <= LAST_REGISTER);
    mix(uint32_t{reg} << 8 | value);
  }
  OplFrame generate() override { return {0, 0}; }

 private:
  void mix(uint32_t v) { digest_ = (digest_ ^ v) * 1099511628211ull; }
  uint64_t& digest_;
};

const Bytes& sample_bank() {
  static const Bytes bank = sample_member("TLMTIMBR.TMB");
  if (bank.empty()) broken("the sample archive has no timbre bank", __FILE__, __LINE__);
  return bank;
}

void check_bank(std::span<const uint8_t> bank) {
  std::vector<Timbre> timbres = copy_timbre_bank();
  FUZZ_CHECK(timbres.size() == TIMBRE_COUNT);
  for (size_t i = 0; i < TIMBRE_BANK_SIZE; ++i)
    FUZZ_CHECK(timbres[i / TIMBRE_SIZE][i % TIMBRE_SIZE] == (i < bank.size() ? bank[i] : 0));
}

void check_voices(const FmVoices& voices) {
  std::vector<int> holders(FM_VOICES, 0);
  for (uint8_t v : voices.free_voices()) {
    FUZZ_CHECK(v < FM_VOICES && voices.voice(v).channel == NO_CHANNEL);
    ++holders[v];
  }
  for (int c = 0; c < MIDI_CHANNELS; ++c) {
    for (uint8_t v : voices.channel(c).voices) {
      FUZZ_CHECK(v < FM_VOICES && voices.voice(v).channel == c);
      ++holders[v];
    }
  }
  FUZZ_CHECK(std::all_of(holders.begin(), holders.end(), [](int n) { return n == 1; }));
}

void check_player(const FmSongPlayer& player) {
  FUZZ_CHECK(std::isfinite(player.samples_per_tick()) && player.samples_per_tick() > 0.0);
  for (const SmfTrack& track : player.tracks()) {
    FUZZ_CHECK(track.position <= track.bytes.size());
    if (track.loop_point) FUZZ_CHECK(track.loop_point->position <= track.bytes.size());
  }
  check_voices(player.voices());
}

// Plays the song on a recording chip; the digest of what it wrote.
uint64_t play_recorded(std::span<const uint8_t> song, bool loop) {
  uint64_t digest = 14695981039346656037ull;
  auto made = create_fm_song_player(song.data(), song.size(), PLAYER_RATE, loop,
                                    std::make_unique<RecordingChip>(digest));
  FUZZ_CHECK(made.ok() == read_smf_layout(song).ok());
  if (!made) return 0;
  FmSongPlayer& player = *made.value();
  std::vector<float> left(PLAYER_FRAMES), right(PLAYER_FRAMES);
  for (int b = 0; b < PLAYER_BLOCKS && !player.finished(); ++b) {
    render_fm_song(player, left.data(), right.data(), PLAYER_FRAMES);
    check_player(player);
  }
  return digest;
}

MusicSource* current_music() {
  return with_mixer(static_cast<MusicSource*>(nullptr), [](AudioMixer& m) { return m.music.source.get(); });
}

void start_through_the_mixer(std::span<const uint8_t> song, bool loop) {
  MusicSource* before = current_music();
  std::optional<std::vector<uint8_t>> copied = copy_song(song.data(), song.size());
  const bool playable = copied && read_smf_layout(*copied).ok();
  const int32_t started = mixer_begin_song(song.data(), song.size(), loop ? 1 : 0);
  if (!playable) {
    FUZZ_CHECK(started == -1 && current_music() == before);
    return;
  }
  FUZZ_CHECK(started == 0 && mixer_song_active() == 1);
  std::vector<float> block = manual_output().pull(OUTPUT_FRAMES);
  FUZZ_CHECK(!block.empty());
  for (float v : block) FUZZ_CHECK(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  manual_output();
  std::vector<std::span<const uint8_t>> parts = split_parts({data, size}, 2);
  const std::span<const uint8_t> song = parts[0];
  const std::span<const uint8_t> bank = parts.size() > 1 ? parts[1] : std::span<const uint8_t>(sample_bank());
  const bool loop = size % 2 == 1;
  mixer_take_timbres(bank.data(), bank.size());
  check_bank(bank);
  const uint64_t first = play_recorded(song, loop);
  FUZZ_CHECK(play_recorded(song, loop) == first);
  start_through_the_mixer(song, loop);
  return 0;
}

namespace {

void put_be(Bytes& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes midi_file(const std::vector<Bytes>& tracks) {
  Bytes out{'M', 'T', 'h', 'd'};
  put_be(out, 6, 4);
  put_be(out, 1, 2);
  put_be(out, static_cast<uint32_t>(tracks.size()), 2);
  put_be(out, 96, 2);
  for (const Bytes& t : tracks) {
    for (char c : std::string_view("MTrk")) out.push_back(static_cast<uint8_t>(c));
    put_be(out, static_cast<uint32_t>(t.size()), 4);
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

// Tempo, a loop of notes with running status and a pitch bend, the range
// set by the registered parameter, a system-exclusive event, drums.
Bytes controller_song() {
  Bytes lead = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // tempo
                0x00, 0xB0, 116, 2,                          // loop start, twice
                0x00, 0xB0, 101, 0, 0x00, 100, 0, 0x00, 6, 12, // bend range by RPN 0
                0x00, 0xC0, 5,                               // program
                0x00, 0x90, 60, 100, 0x10, 64, 90,           // notes, running status
                0x10, 0xE0, 0x00, 0x60,                      // pitch bend
                0x10, 0x80, 60, 0, 0x00, 64, 0,
                0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7,          // system exclusive
                0x10, 0xB0, 117, 127,                        // loop end
                0x00, 0xFF, 0x2F, 0x00};
  Bytes drums = {0x00, 0xB9, 110, 127, 0x00, 0xB9, 112, 1, 0x00, 0xB9, 113, 1,
                 0x00, 0x99, 36, 120, 0x20, 0xB9, 112, 9, 0x00, 0xB9, 113, 80,
                 0x00, 0x99, 38, 0,   0x00, 0xFF, 0x2F, 0x00};
  Bytes skipped = {0x00, 0xB1, 111, 4, 0x00, 0x91, 70, 70, 0x00, 0xFF, 0x2F, 0x00};
  return midi_file({lead, drums, skipped});
}

}  // namespace

void write_fuzz_seeds(SeedWriter& seeds) {
  for (const auto& [name, song] : seeds.sample_members(".MID")) {
    seeds.add("sample-" + name, song);
    seeds.add("sample-with-bank-" + name, join_parts({song, sample_bank()}));
  }
  Bytes short_bank(sample_bank().begin(), sample_bank().begin() + 200);
  seeds.add("controllers-short-bank", join_parts({controller_song(), short_bank}));
}
