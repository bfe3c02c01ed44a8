// Music and effects brought up and down by the settings, the songs, and
// the slots through which the game code below reaches the module.
#include "actors/actor_seams.h"
#include "actors/game_sound_services.h"
#include "gamesound/gamesound.h"
#include "gamesound_fixture.h"
#include "midi_files.h"
#include "sound/timbre.h"

namespace gstest {
namespace {

using namespace tolmar;

constexpr int32_t SOUND = 40;

// Each row pairs the settings in force before the start with what the mixer should look like after
// it. The voice_limit is compared only when audio_on is true, so the 0 in the no_device row is
// never checked.
struct EffectsCase {
  const char* label;
  int32_t device;
  uint8_t serial_line;
  int32_t players;
  int32_t voices;
  bool audio_on;
  uint32_t voice_limit;
};

// GoogleTest finds this by its name and signature and prints the label as the parameter, instead
// of a dump of the struct's bytes.
void PrintTo(const EffectsCase& c, std::ostream* os) { *os << c.label; }

class EffectsStart : public GameSoundTest, public testing::WithParamInterface<EffectsCase> {};

TEST_P(EffectsStart, OpensTheMixerWithItsVoices) {
  const EffectsCase& c = GetParam();
  fx_device = c.device;
  uart_8250 = c.serial_line;
  // Entry 0 holds the number of players. The serial line counts only together with a second
  // player: with 2 here the 20 voices asked for become 8, with 1 they stay 20.
  connection_list[0] = static_cast<int16_t>(c.players);
  num_voices = c.voices;
  fx_volume = 128;
  open_effects_output();
  AudioMixer* mixer = active_mixer();
  ASSERT_EQ(mixer != nullptr, c.audio_on);
  if (!mixer) return;
  EXPECT_EQ(mixer->voice_limit, c.voice_limit);
  EXPECT_EQ(mixer_effects_level(), 128);
  EXPECT_EQ(mixer_swap_stereo_on(), 0);
}

// The voices asked for are held between 8 and 64: 4 is raised to 8, 100 is cut to 64, and 20
// passes unchanged.
INSTANTIATE_TEST_SUITE_P(Settings, EffectsStart,
                         testing::Values(EffectsCase{"twenty_voices", 0, 0, 1, 20, true, 20},
                                         EffectsCase{"four_voices_are_eight", 0, 0, 1, 4, true, 8},
                                         EffectsCase{"a_hundred_are_sixty_four", 0, 0, 1, 100, true, 64},
                                         EffectsCase{"serial_line_game_of_two", 0, 1, 2, 20, true, 8},
                                         EffectsCase{"serial_line_alone", 0, 1, 1, 20, true, 20},
                                         EffectsCase{"no_device", NO_SOUND_DEVICE, 0, 1, 20, false, 0}));

TEST_F(GameSoundTest, EffectsStartSwapsStereoAndInstallsTheDoneCallback) {
  reverse_stereo = 1;
  start_audio(Audio::on);
  EXPECT_EQ(mixer_swap_stereo_on(), 1);
  define(SOUND, {});
  listen_from(0, 0);
  sprite(7, 100, 1000, 0);
  ASSERT_GT(play_sprite_sound(SOUND, 7), 0);
  // No finished voices are delivered by hand here, so the count can fall back to 0 only if closing
  // itself reports the playing voice as done.
  close_effects_output();
  EXPECT_EQ(sound_cache[SOUND].playing, 0);
}

TEST_F(GameSoundTest, EffectsWithoutAnOutputRunSilent) {
  output_->setup().has_default = false;
  testing::internal::CaptureStderr();
  open_effects_output();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("audio: no sound output - playing without sound\n"), std::string::npos) << log;
  EXPECT_EQ(active_mixer(), nullptr);
  define(SOUND, {});
  EXPECT_EQ(play_global_sound(SOUND), 0);
}

// The two skipped starts come first because a successful one leaves a mixer behind, after which a
// null active_mixer() could no longer show that a start was skipped.
TEST_F(GameSoundTest, MusicStartSetsPortAndLevelUnlessSkipped) {
  music_port_in_use = 0;
  music_device = NO_SOUND_DEVICE;
  open_music_output();
  EXPECT_EQ(active_mixer(), nullptr);
  EXPECT_EQ(music_port_in_use, 0);
  music_device = 0;
  uart_8250 = 1;
  connection_list[0] = 2;
  open_music_output();
  EXPECT_EQ(active_mixer(), nullptr);
  uart_8250 = 0;
  open_music_output();
  ASSERT_NE(active_mixer(), nullptr);
  EXPECT_EQ(music_port_in_use, 0x330);
  EXPECT_EQ(mixer_music_level(), 200);
}

// A song file of exactly `size` bytes: one track with a text event padding it.
Bytes song_of_size(size_t size) {
  using namespace soundtest;
  // Builds the song around a text event of the given length: the bytes FF 01, the length as a
  // variable-length number, then that many filler letters.
  auto make = [](size_t text) {
    Bytes meta{0xFF, 0x01};
    Bytes length = vlq(static_cast<uint32_t>(text));
    meta.insert(meta.end(), length.begin(), length.end());
    meta.resize(meta.size() + text, 'x');
    return smf(96, {track({ev(0, meta), note_on(0, 0, 60), note_off(96, 0, 60), end_of_track()})});
  };
  // The size with an empty text, whose length field takes one byte. The size asked for must not be
  // smaller, or the unsigned subtraction below wraps round.
  size_t base = make(0).size();
  // A longer text also needs a longer length field, so the first try can overshoot. For 72000 the
  // field takes three bytes instead of one, the file comes out two bytes too long, and trimming
  // two letters makes it exact.
  for (size_t trim = 0; trim < 4; ++trim) {
    Bytes song = make(size - base - trim);
    if (song.size() == size) return song;
  }
  // Some sizes can't be reached: going from 127 to 128 letters adds two bytes to the file, which
  // skips one size. The empty result then fails the caller's size check.
  return {};
}

struct SongCase {
  const char* label;
  size_t size;
  int32_t music_switch;
  int32_t device;
  uint8_t serial_line;
  int32_t active;
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.label; }

// The FM player takes songs only with a timbre bank, as the game's start-up stores it.
class SongTest : public GameSoundTest {
 protected:
  void SetUp() override {
    GameSoundTest::SetUp();
    Bytes bank = soundtest::numbered_timbre_bank();
    mixer_take_timbres(bank.data(), bank.size());
  }
  // The bank outlives a single test unless it is cleared, and later tests would then start with
  // timbres they never loaded.
  void TearDown() override {
    clear_timbre_bank_for_tests();
    GameSoundTest::TearDown();
  }
};

class Songs : public SongTest, public testing::WithParamInterface<SongCase> {};

TEST_P(Songs, PlayWhenSmallEnoughAndMusicIsOn) {
  const SongCase& c = GetParam();
  start_audio(Audio::on);
  Bytes song = song_of_size(c.size);
  ASSERT_EQ(song.size(), c.size);
  testsupport::write_file(dir_.file("SONG.MID"), song);
  // The switches change only after audio is up, so in the refused rows it is play_song_file itself
  // that must turn the song down.
  music_toggle = c.music_switch;
  music_device = c.device;
  uart_8250 = c.serial_line;
  connection_list[0] = 2;
  testing::internal::CaptureStderr();
  // The file was written as SONG.MID, so the rows that play also show that the lookup ignores
  // case.
  play_song_file("song.mid");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(mixer_song_active(), c.active);
}

// The limit is exclusive: 71999 bytes play and 72000 do not.
INSTANTIATE_TEST_SUITE_P(Settings, Songs,
                         testing::Values(SongCase{"below_the_limit", 71999, 1, 0, 0, 1},
                                         SongCase{"at_the_limit", 72000, 1, 0, 0, 0},
                                         SongCase{"small", 200, 1, 0, 0, 1},
                                         SongCase{"music_off", 200, 0, 0, 0, 0},
                                         SongCase{"no_music_device", 200, 1, NO_SOUND_DEVICE, 0, 0},
                                         SongCase{"serial_line_game", 200, 1, 0, 1, 0}));

TEST_F(SongTest, MissingSongAndClosingTheMusic) {
  start_audio(Audio::on);
  play_song_file("NONE.MID");
  play_song_file(nullptr);
  EXPECT_EQ(mixer_song_active(), 0);
  testsupport::write_file(dir_.file("SONG.MID"), song_of_size(300));
  testing::internal::CaptureStderr();
  play_song_file("SONG.MID");
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(mixer_song_active(), 1);
  // A serial line with two players makes the close do nothing, so the song plays on until the line
  // is cleared and the music is closed again.
  uart_8250 = 1;
  connection_list[0] = 2;
  close_music_output();
  EXPECT_EQ(mixer_song_active(), 1);  // skipped as the start was
  uart_8250 = 0;
  close_music_output();
  EXPECT_EQ(mixer_song_active(), 0);
}

// The game code below reaches the module through its slots once installed.
TEST_F(GameSoundTest, InstalledSlotsReachTheModule) {
  start_audio(Audio::on);
  define(SOUND, {});
  listen_from(0, 0);
  sprite(7, 100, 1000, 0);
  install_gamesound_services();
  EXPECT_GT(play_sprite_sound(SOUND, 7), 0);
  EXPECT_EQ(mixer_voice_total(), 1);
  // Each way of starting is followed by a stop that brings the mixer back to 0, so the next count
  // of 1 belongs to the next start alone.
  stop_latest_voice_of_sound(SOUND);
  EXPECT_EQ(mixer_voice_total(), 0);
  EXPECT_GT(play_global_sound(SOUND), 0);
  EXPECT_EQ(mixer_voice_total(), 1);
  stop_all_sounds();
  EXPECT_EQ(mixer_voice_total(), 0);
  const GameSoundServices& s = game_sound_services();
  // Starting the sound left its lock at 200. With all voices stopped, the clamp brings it down to
  // 199.
  s.clamp_sound_locks();
  EXPECT_EQ(sound_cache[SOUND].lock, 199);
  EXPECT_EQ(s.taunt_lump_count(), 0);
  EXPECT_EQ(s.play_taunt_sound(1), AUDIO_UNAVAILABLE);
  // Emptied, the game still counts its voices and nothing is heard.
  set_game_sound_services(GameSoundServices{});
  set_sound_hearing(SoundHearing{});
  // The answer is -1, as for a sound too far away: unheard, but still counted.
  EXPECT_EQ(play_sprite_sound(SOUND, 7), -1);
  EXPECT_EQ(sound_cache[SOUND].playing, 1);
  EXPECT_EQ(mixer_voice_total(), 0);
}

}  // namespace
}  // namespace gstest
