// The song renderer: the sample songs rendered to WAV files that python's
// wave module reads back, their pitch, the file's exact size and header,
// the sample conversion, and each failure with the file it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "midi_files.h"
#include "runtime/grp.h"
#include "sound/render_music.h"
#include "temp_dir.h"

namespace tolmar {
namespace {

using namespace soundtest;
namespace fs = std::filesystem;

// Each render gets a freshly opened archive, as the renderer is handed a temporary. A failed open
// is recorded with its error text before the value is taken.
GroupArchive sample_archive() {
  Result<GroupArchive> grp = open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  EXPECT_TRUE(grp) << grp.error().text;
  return std::move(grp).value();
}

// An archive of the named members.
GroupArchive archive_of(const std::vector<std::pair<std::string, Bytes>>& members) {
  // The layout is the magic, a 4-byte count, one 16-byte entry per member (12 for the name, 4 for
  // the size), then the contents. Names shorter than 12 bytes are padded with zeros. A name may
  // have at most 12, which TLMTIMBR.TMB fills exactly with no terminator.
  Bytes out = text_bytes(GROUP_MAGIC);
  put_le(out, static_cast<uint32_t>(members.size()), 4);
  for (const auto& [name, bytes] : members) {
    Bytes entry(12, 0);
    std::copy(name.begin(), name.end(), entry.begin());
    out = concat({out, entry});
    put_le(out, static_cast<uint32_t>(bytes.size()), 4);
  }
  // The entries hold no offsets, so the contents must follow in the same order as the entries: a
  // member's place is the sum of the sizes before it.
  for (const auto& member : members) out = concat({out, member.second});
  Result<GroupArchive> grp = parse_group_archive(out);
  EXPECT_TRUE(grp);
  return std::move(grp).value();
}

// The left channel of a 16-bit stereo WAV file.
std::vector<int16_t> left_samples(const std::string& path) {
  Bytes bytes = testsupport::read_file(path);
  std::vector<int16_t> left;
  // Samples start after the 44-byte header, and a stereo frame takes 4 bytes, of which the first
  // two are the left sample, low byte first. The cast restores the sign: 0xFF 0xFF becomes -1. An
  // incomplete last frame is dropped.
  for (size_t i = 44; i + 4 <= bytes.size(); i += 4) left.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return left;
}

TEST(RenderMusic, SampleSongAsPythonReadsIt) {
  testsupport::TempDir dir;
  std::string out = dir.file("title.wav");
  // The archive's member is asked for in lower case here and in upper case in the next test; both
  // must find it.
  Status done = render_song_to_wav(sample_archive(), "harbour.mid", out, 3.0);
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(fs::file_size(out), 44u + 132300u * 4);
  std::string read;
  ASSERT_EQ(testsupport::run_command("python3 -c \"import wave; w = wave.open('" + out +
                                         "'); print(w.getframerate(), w.getnchannels(), w.getsampwidth(), "
                                         "w.getnframes())\"",
                                     &read),
            0);
  EXPECT_EQ(read, "44100 2 2 132300\n");
  std::vector<int16_t> left = left_samples(out);
  EXPECT_GT(*std::max_element(left.begin(), left.end()), 1000);
  // A finished render may leave no file with this suffix beside the result.
  EXPECT_FALSE(fs::exists(out + ".part"));
}

// The harbour song (the title tune) opens on a held A4: block 4, frequency
// number 577.
TEST(RenderMusic, HeldA4IsAbout440Hz) {
  testsupport::TempDir dir;
  std::string out = dir.file("a4.wav");
  ASSERT_TRUE(render_song_to_wav(sample_archive(), "HARBOUR.MID", out, 2.0));
  std::vector<int16_t> left = left_samples(out);
  std::vector<size_t> rising;
  // The window runs from 0.3 s to 1.9 s of the 2 s render, clear of the note's start and of the
  // end of the file.
  for (size_t i = 13230; i < 83790; ++i)
    if (left[i - 1] < 0 && left[i] >= 0) rising.push_back(i);
  ASSERT_GT(rising.size(), 100u);
  double hz = (rising.size() - 1) * 44100.0 / double(rising.back() - rising.front());
  // The chip can't hit 440 Hz exactly: number 577 in block 4 gives 437.7 Hz, so the tolerance must
  // exceed 2.3 Hz.
  EXPECT_NEAR(hz, 440.0, 4.0);
}

TEST(RenderMusic, LengthsAndHeader) {
  testsupport::TempDir dir;
  // Negative and NaN lengths count as zero, and a part of a frame is dropped: 0.00002 s is 0.88 of
  // a frame, which leaves the bare header. 0.5 s is 22050 frames, or 88200 bytes, plus 44. Keep
  // 0.5 last: every case writes the same file, and the header checked below is the one that the
  // last case leaves.
  const std::pair<double, uintmax_t> cases[] = {{0.0, 44}, {1.0, 176444}, {-2.0, 44}, {NAN, 44}, {0.00002, 44}, {0.5, 88244}};
  for (auto [seconds, size] : cases) {
    std::string out = dir.file("len.wav");
    ASSERT_TRUE(render_song_to_wav(sample_archive(), "LANTERN.MID", out, seconds)) << seconds;
    EXPECT_EQ(fs::file_size(out), size) << seconds;
  }
  Bytes header = testsupport::read_file(dir.file("len.wav"));
  ASSERT_TRUE(render_song_to_wav(sample_archive(), "LANTERN.MID", dir.file("zero.wav"), 0.0));
  Bytes zero = testsupport::read_file(dir.file("zero.wav"));
  // The RIFF length of 36 is the header without its first 8 bytes. After it come format 1 (PCM), 2
  // channels, 44100 (0xAC44), 176400 bytes a second (0x2B110), 4 bytes a frame and 16 bits.
  Bytes expected = concat({text_bytes("RIFF"), {36, 0, 0, 0}, text_bytes("WAVEfmt "), {16, 0, 0, 0, 1, 0, 2, 0},
                           {0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0}, text_bytes("data"), {0, 0, 0, 0}});
  EXPECT_EQ(zero, expected);
  EXPECT_EQ(Bytes(header.begin() + 4, header.begin() + 8), (Bytes{0xAC, 0x58, 0x01, 0}));  // 88,200 + 36
  // The argument counts frames, not bytes.
  EXPECT_EQ(wav_header(22050), Bytes(header.begin(), header.begin() + 44));
}

TEST(RenderMusic, SampleConversion) {
  // Values are scaled by 32767, clamped, then cut towards zero: 0.5 becomes 16383.5 and so 16383.
  // As clamping follows scaling, -1.0 gives -32767 and only louder input reaches -32768.
  const std::pair<float, int16_t> cases[] = {{1.0f, 32767},      {-1.0f, -32767}, {2.0f, 32767},
                                             {-2.0f, -32768},    {0.5f, 16383},   {-0.5f, -16383},
                                             {0.0f, 0},          {NAN, 0},        {1e-5f, 0}};
  for (auto [in, out] : cases) EXPECT_EQ(pcm16_sample(in), out) << in;
  EXPECT_EQ(render_frames(30.0), 1323000u);
  EXPECT_EQ(render_frames(1.0 / 44100.0 * 2.5), 2u);
}

struct FailureCase {
  const char* name;
  std::vector<std::pair<std::string, Bytes>> members;
  std::string song;
  double seconds;
  std::string error;
};

TEST(RenderMusic, FailuresWriteNoFile) {
  const Bytes bank(TIMBRE_BANK_SIZE, 0);
  const Bytes song = smf(96, {track({note_on(0, 0, 60), end_of_track(96)})});
  // Each case has one defect and is otherwise usable, so the expected message can come only from
  // that defect. In the last one, 1e9 s at 176400 bytes a second is far beyond what the 32-bit
  // lengths of a WAV header can hold.
  const FailureCase cases[] = {
      {"no bank", {{"SONG.MID", song}}, "SONG.MID", 1.0, "no TLMTIMBR.TMB"},
      {"no song", {{"TLMTIMBR.TMB", bank}}, "SONG.MID", 1.0, "no such song"},
      {"empty name", {{"TLMTIMBR.TMB", bank}, {"SONG.MID", song}}, "", 1.0, "no such song"},
      {"not MIDI", {{"TLMTIMBR.TMB", bank}, {"SONG.MID", text_bytes("MThd but not")}}, "SONG.MID", 1.0,
       "not a MIDI file"},
      {"too long for WAV", {{"TLMTIMBR.TMB", bank}, {"SONG.MID", song}}, "SONG.MID", 1e9,
       "too many seconds for a WAV file"},
  };
  for (const FailureCase& c : cases) {
    // A new folder for each case makes the emptiness check below cover that case alone, partly
    // written files included.
    testsupport::TempDir dir;
    Status status = render_song_to_wav(archive_of(c.members), c.song, dir.file("out.wav"), c.seconds);
    ASSERT_FALSE(status) << c.name;
    EXPECT_EQ(status.error().text, c.error) << c.name;
    EXPECT_TRUE(fs::is_empty(dir.path())) << c.name;
  }
}

TEST(RenderMusic, WriteFailureAndReplacement) {
  testsupport::TempDir dir;
  Status status = render_song_to_wav(sample_archive(), "PLAIN.MID", dir.file("missing/out.wav"), 1.0);
  ASSERT_FALSE(status);
  // Finding the text at position 0 means "starts with". The system's own reason follows the colon
  // and is left unchecked.
  EXPECT_EQ(status.error().text.rfind("cannot write " + dir.file("missing/out.wav") + ": ", 0), 0u)
      << status.error().text;
  EXPECT_TRUE(fs::is_empty(dir.path()));

  testsupport::write_text(dir.file("old.wav"), "an older file");
  ASSERT_TRUE(render_song_to_wav(sample_archive(), "PLAIN.MID", dir.file("old.wav"), 0.25));
  // The exact size shows that the older content was replaced and not added to: 0.25 s is 11025
  // frames.
  EXPECT_EQ(fs::file_size(dir.file("old.wav")), 44u + 11025 * 4);
}

// A bank shorter than 3,328 bytes is padded with silent timbres.
TEST(RenderMusic, ShortBankIsPadded) {
  testsupport::TempDir dir;
  GroupArchive sample = sample_archive();
  // Both spans point into the archive's own bytes, so the archive must stay alive until they are
  // copied into the new one.
  std::span<const uint8_t> full = *group_archive_lookup(sample, "TLMTIMBR.TMB");
  std::span<const uint8_t> title = *group_archive_lookup(sample, "HARBOUR.MID");
  // Only the programs up to the tuning note's are kept.
  Bytes part(full.begin(), full.begin() + 80 * TIMBRE_SIZE);
  GroupArchive short_bank = archive_of({{"TLMTIMBR.TMB", part}, {"HARBOUR.MID", Bytes(title.begin(), title.end())}});
  ASSERT_TRUE(render_song_to_wav(std::move(short_bank), "HARBOUR.MID", dir.file("short.wav"), 1.0));
  std::vector<int16_t> left = left_samples(dir.file("short.wav"));
  EXPECT_GT(*std::max_element(left.begin(), left.end()), 1000);
}

}  // namespace
}  // namespace tolmar
