// Starting songs through the sound interface: the engine that "MusicStyle"
// and the SoundFont's presence choose, the songs refused with the music
// before them going on, the song's copy, and both engines heard through
// the hand-pulled output.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "audio_fixture.h"
#include "midi_files.h"
#include "sound/fm_player.h"
#include "sound/music.h"
#include "temp_dir.h"

namespace tolmar {
namespace {

using namespace soundtest;

const std::string SYSTEM_SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Read on first use: every test of this executable runs in a process of its
// own, and most of them are in other files and need neither member.
const Bytes& song_member() {
  static const Bytes song = sample_member("LANTERN.MID");
  return song;
}

const Bytes& bank_member() {
  static const Bytes bank = sample_member("TLMTIMBR.TMB");
  return bank;
}

enum class Engine { None, Fm, SoundFont, Other };

class SongStart : public AudioOff {
 protected:
  void SetUp() override {
    AudioOff::SetUp();
    cwd.emplace(dir.path());
    mixer_take_timbres(bank_member().data(), bank_member().size());
  }
  void TearDown() override {
    clear_timbre_bank_for_tests();
    AudioOff::TearDown();
    cwd.reset();
  }
  void start_audio(bool with_soundfont) {
    if (with_soundfont) set_soundfont_places_for_tests(std::vector<std::string>{SYSTEM_SOUNDFONT});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(init_audio_output());
    start_log = testing::internal::GetCapturedStderr();
  }
  void style(const std::string& line) { testsupport::write_text(dir.file("TOLMAR.CFG"), "[Sound Setup]\n" + line + "\n"); }
  int32_t begin(const Bytes& song = song_member(), int32_t loop = 1) { return mixer_begin_song(song.data(), song.size(), loop); }
  AudioMixer& mixer() { return *active_mixer(); }
  MusicSource* source() { return mixer().music.source.get(); }
  Engine engine() {
    MusicSource* s = source();
    if (!s) return Engine::None;
    if (dynamic_cast<FmSongPlayer*>(s)) return Engine::Fm;
    if (dynamic_cast<SoundFontSong*>(s)) return Engine::SoundFont;
    return Engine::Other;
  }
  // The loudest sample of the next frames the output plays.
  float loudest(size_t frames) {
    std::vector<float> block = output->pull(frames);
    float peak = 0;
    for (float v : block) peak = std::max(peak, std::fabs(v));
    return peak;
  }

  testsupport::TempDir dir;
  std::optional<testsupport::ScopedCwd> cwd;
  std::string start_log;
};

TEST_F(SongStart, StyleChoosesTheEngineWhenASoundFontIsLoaded) {
  start_audio(true);
  EXPECT_EQ(start_log, "music: using SoundFont " + SYSTEM_SOUNDFONT + "\n");
  const std::pair<const char*, Engine> cases[] = {
      {"MusicStyle = \"original\"", Engine::Fm}, {"MusicStyle = ORIGINAL", Engine::Fm},
      {"MusicStyle = \"Original\"", Engine::Fm}, {"MusicStyle = \"modern\"", Engine::SoundFont},
      {"MusicStyle =", Engine::SoundFont},       {"MusicStyle = original2", Engine::SoundFont},
      {"OtherKey = 1", Engine::SoundFont},
  };
  for (auto [line, expected] : cases) {
    style(line);
    EXPECT_EQ(begin(), 0) << line;
    EXPECT_EQ(engine(), expected) << line;
    EXPECT_GT(loudest(48000), 0.01f) << line;
  }
}

// The notice comes once per process, so the test runs in one of its own.
TEST_F(SongStart, ModernWithoutSoundFontPlaysFmAndSaysSoOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        style("MusicStyle = \"modern\"");
        start_audio(false);
        std::fputs(start_log.c_str(), stderr);
        for (int i = 0; i < 3; ++i)
          if (begin() != 0 || engine() != Engine::Fm) std::exit(1);
        std::exit(loudest(48000) > 0.01f ? 0 : 2);
      },
      testing::ExitedWithCode(0), "^music: no \\.sf2 SoundFont found[^\n]*\nmusic: original FM synth \\(OPL3\\)\n$");
}

TEST_F(SongStart, RefusedSongsLeaveTheMusicPlaying) {
  EXPECT_EQ(begin(), -1);  // audio off
  start_audio(false);
  ASSERT_EQ(begin(), 0);
  MusicSource* playing = source();
  Bytes not_midi = song_member();
  not_midi[3] = 'X';
  Bytes too_long = smf(96, {track({note_on(0, 0, 60)})});
  too_long[18] = 0x10;  // the track claims 256 MiB
  const Bytes* refused[] = {&not_midi, &too_long};
  for (const Bytes* song : refused) EXPECT_EQ(begin(*song), -1);
  EXPECT_EQ(mixer_begin_song(nullptr, 100, 1), -1);
  clear_timbre_bank_for_tests();  // neither engine can play it now
  EXPECT_EQ(begin(), -1);
  EXPECT_EQ(source(), playing);
}

TEST_F(SongStart, SoundFontTakesWhatTheFmPlayerCannot) {
  start_audio(true);
  style("MusicStyle = \"original\"");
  clear_timbre_bank_for_tests();
  EXPECT_EQ(begin(), 0);
  EXPECT_EQ(engine(), Engine::SoundFont);
  EXPECT_GT(loudest(48000), 0.01f);
  // One song after another on the one synthesizer; the end leaves silence.
  EXPECT_EQ(begin(sample_member("PLAIN.MID"), 0), 0);
  EXPECT_GT(loudest(96000), 0.01f);
  mixer_end_song();
  EXPECT_EQ(loudest(4800), 0.0f);
}

TEST(SongCopy, LengthFromTheChunkHeaders) {
  const Bytes one = track({note_on(0, 0, 60), end_of_track(4)});
  const Bytes two = smf(96, {one, one});
  struct Case {
    const char* name;
    Bytes data;
    std::optional<size_t> copied;
  };
  Bytes trailing = concat({two, text_bytes("junk after the tracks")});
  Bytes big = two;
  big[18] = 0x00, big[19] = 0x10, big[20] = 0x00, big[21] = 0x00;  // a first track of exactly 1 MiB
  const Case cases[] = {
      {"two tracks", two, two.size()},
      {"bytes after the tracks", trailing, two.size()},
      {"more tracks announced than held", smf(96, {one}, 9), 14 + one.size()},
      {"cut inside a track", Bytes(two.begin(), two.end() - 5), two.size() - 5},
      {"a header alone", Bytes(two.begin(), two.begin() + 14), 14},
      {"four bytes", text_bytes("MThd"), 4},
      {"not MIDI", text_bytes("RIFF1234"), std::nullopt},
      {"over 1 MiB", big, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::vector<uint8_t>> copy = copy_song(c.data.data(), c.data.size());
    ASSERT_EQ(copy.has_value(), c.copied.has_value()) << c.name;
    if (copy) {
      EXPECT_EQ(copy->size(), *c.copied) << c.name;
    }
  }
  EXPECT_FALSE(copy_song(nullptr, 0));
}

}  // namespace
}  // namespace tolmar
