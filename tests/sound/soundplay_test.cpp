// Sound files made by sox, read back by our decoder and compared with what
// sox itself reads; and the sound tool playing them through SDL's real
// audio output (its disk driver writes what the device would hear).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "sound/decode.h"
#include "sound_files.h"
#include "temp_dir.h"

namespace tolmar {
namespace {

using testsupport::run_command;

// The values are taken in the machine's own byte order, and bytes left over after the last whole
// float are dropped.
std::vector<float> read_floats(const std::string& path) {
  std::vector<uint8_t> bytes = testsupport::read_file(path);
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

// Interleaved samples are stepped through by the channel count: channel 1 of 2 reads positions 1,
// 3, 5 and so on. The defaults take every value, whichever channel it belongs to.
float peak_of(const std::vector<float>& values, size_t channel = 0, size_t channels = 1) {
  float peak = 0.0f;
  for (size_t i = channel; i < values.size(); i += channels) peak = std::max(peak, std::fabs(values[i]));
  return peak;
}

Result<DecodedSound> decode_file(const std::string& path) {
  std::vector<uint8_t> bytes = testsupport::read_file(path);
  return decode_sound(bytes.data(), bytes.size());
}

// The largest magnitude of the file's first channel, as decoded.
float source_peak(const std::string& path) {
  Result<DecodedSound> sound = decode_file(path);
  EXPECT_TRUE(sound) << path;
  return sound ? peak_of(sound.value().samples) : 0.0f;
}

struct SoxFixture {
  const char* name;
  const char* make;  // sox's arguments after "-n", the output file between them
};

// GoogleTest finds this by argument type, so it must stay in the same namespace as SoxFixture.
// Failures then show the fixture's name instead of its raw bytes.
void PrintTo(const SoxFixture& f, std::ostream* os) { *os << f.name; }

const SoxFixture SOX_FIXTURES[] = {
    {"eight_bit.voc", "-r 11025 -c 1 -b 8 -e unsigned-integer {} synth 0.3 sine 440 vol 0.5"},
    {"stereo16.voc", "-r 22050 -c 2 -b 16 -e signed-integer {} synth 0.3 sine 440 sine 660 vol 0.8"},
    {"mono16.wav", "-r 16000 -c 1 -b 16 {} synth 0.25 sine 1000 vol 0.7"},
    {"stereo8.wav", "-r 8000 -c 2 -b 8 {} synth 0.25 square 300 sine 200 vol 0.4"},
};

std::string make_fixture(const testsupport::TempDir& dir, const SoxFixture& f) {
  std::string path = dir.file(f.name), args = f.make;
  // The arguments must contain {}, as the result of find is used unchecked. The quotes keep a path
  // with spaces in one piece for the shell.
  args.replace(args.find("{}"), 2, "'" + path + "'");
  EXPECT_EQ(run_command("sox -n " + args + " 2>/dev/null"), 0) << args;
  return path;
}

// The fixture is empty because the parameter is all a test needs; every entry of SOX_FIXTURES
// becomes a test of its own.
class SoxFile : public testing::TestWithParam<SoxFixture> {};

// The rate and every sample of the first channel are what sox reads.
TEST_P(SoxFile, DecodesAsSoxReadsIt) {
  testsupport::TempDir dir;
  std::string file = make_fixture(dir, GetParam());
  std::string rate_text, raw = dir.file("first_channel.f32");
  ASSERT_EQ(run_command("soxi -r '" + file + "'", &rate_text), 0);
  // This writes the first channel alone, as bare floats without a header, which read_floats can
  // load directly.
  ASSERT_EQ(run_command("sox '" + file + "' -t f32 '" + raw + "' remix 1"), 0);
  Result<DecodedSound> sound = decode_file(file);
  ASSERT_TRUE(sound) << sound.error().text;
  // The slack allows for rates that are not whole numbers: a VOC time constant of 165, for
  // instance, means 1000000 / (256 - 165) = 10989.01 Hz.
  EXPECT_NEAR(sound.value().rate, std::stod(rate_text), 0.5);
  std::vector<float> expected = read_floats(raw);
  // Without a minimum length, two empty results would pass as equal. The comparison after it is
  // exact, in both count and value, so the decoder must scale its samples just as sox does.
  ASSERT_GT(expected.size(), 1000u);
  EXPECT_EQ(sound.value().samples, expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SoxFile, testing::ValuesIn(SOX_FIXTURES));

// The sound tool, run in a folder of its own with an SDL audio driver.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun run_tool(const testsupport::TempDir& dir, const std::string& driver, const std::string& args) {
  // Running inside the folder lets the tool take TOLMAR.CFG and plain file names from there, so
  // each test controls its settings. SDL_DISKAUDIOFILE tells the disk driver where to write; the
  // other drivers leave it unused.
  std::string env = "cd '" + dir.path() + "' && ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=" + driver +
                    " SDL_DISKAUDIOFILE='" + dir.file("out.f32") + "' ";
  ToolRun run;
  // Standard error goes to a file of its own, so the tests can compare the two outputs separately.
  run.status = run_command(env + TOLMAR_SOUNDPLAY + " " + args + " 2>'" + dir.file("err.txt") + "'", &run.out);
  run.err = testsupport::read_text(dir.file("err.txt"));
  return run;
}

// The disk driver's stream is 48 kHz stereo float, as the program opens it.
TEST(SoundTool, PlaysThroughTheOutputAtTheGainOfTheRule) {
  testsupport::TempDir dir;
  std::string file = make_fixture(dir, SOX_FIXTURES[2]);
  float source = source_peak(file);

  ToolRun run = run_tool(dir, "disk", "--volumes 255 64 '" + file + "'");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, file + ": 16000 Hz, 4000 samples\nvoice 1\ndone\n");
  // Either line will do, since this test does not depend on whether the machine has a SoundFont.
  EXPECT_TRUE(run.err.find("music: using SoundFont ") != std::string::npos ||
              run.err.find("music: no .sf2 SoundFont found") != std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("audio:"), std::string::npos) << run.err;
  std::vector<float> output = read_floats(dir.file("out.f32"));
  // The 0.25 s clip fills 12000 frames at 48 kHz, and each frame is two floats. Silence around it
  // may make the stream longer.
  ASSERT_GE(output.size(), 2u * 12000);
  // Volume 255 comes out at half the source's peak, and 64 at 64/255 of that, about 0.125 of the
  // source.
  EXPECT_NEAR(peak_of(output, 0, 2), source * 0.5f, source * 0.01f);
  EXPECT_NEAR(peak_of(output, 1, 2), source * 0.5f * 64 / 255, source * 0.01f);
}

TEST(SoundTool, PlacedSoundAndEffectsLevel) {
  testsupport::TempDir dir;
  std::string file = make_fixture(dir, SOX_FIXTURES[1]);
  float source = source_peak(file);
  // Angle 8 silences the left side; effects level 128 halves the rest.
  ToolRun run = run_tool(dir, "disk", "--place 8 0 --effects 128 '" + file + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<float> output = read_floats(dir.file("out.f32"));
  EXPECT_EQ(peak_of(output, 0, 2), 0.0f);
  // The level multiplies the half gain: 0.5 * 128 / 255 is about 0.251 of the source's peak.
  EXPECT_NEAR(peak_of(output, 1, 2), source * 0.5f * 128 / 255, source * 0.01f);
  // Swapping moves the sound to the left side. Without --effects it is back at half the source's
  // peak.
  run = run_tool(dir, "disk", "--place 8 0 --swap '" + file + "'");
  output = read_floats(dir.file("out.f32"));
  EXPECT_NEAR(peak_of(output, 0, 2), source * 0.5f, source * 0.01f);
  EXPECT_EQ(peak_of(output, 1, 2), 0.0f);
}

TEST(SoundTool, SampleArchiveSoundsPlayToTheirEnd) {
  testsupport::TempDir dir;
  for (const char* name : {"BLIP.VOC", "CLICK.WAV"}) {
    soundtest::Bytes member = soundtest::sample_member(name);
    // The helper returns an empty member both when the archive can't be opened and when the name
    // is absent, so this stops the test before the tool gets an empty file.
    ASSERT_FALSE(member.empty()) << name;
    testsupport::write_file(dir.file(name), member);
    ToolRun run = run_tool(dir, "disk", name);
    EXPECT_EQ(run.status, 0) << name << run.err;
    EXPECT_GT(peak_of(read_floats(dir.file("out.f32"))), 0.1f) << name;
  }
}

// A song of the sample data on each engine: the system's SoundFont is found
// in its own folder; the FM player takes the sample timbre bank.
TEST(SoundTool, SongOnEitherEngine) {
  testsupport::TempDir dir;
  for (const char* name : {"LANTERN.MID", "TLMTIMBR.TMB"}) {
    ASSERT_FALSE(soundtest::sample_member(name).empty()) << name;
    testsupport::write_file(dir.file(name), soundtest::sample_member(name));
  }
  const std::pair<const char*, const char*> styles[] = {
      {"\"modern\"", "music: using SoundFont /usr/share/sounds/sf2/"},
      {"\"original\"", "music: original FM synth (OPL3)\n"},
  };
  for (auto [style, line] : styles) {
    // The configuration is rewritten for each round, and its MusicStyle alone selects the engine;
    // the command line stays the same.
    testsupport::write_text(dir.file("TOLMAR.CFG"), std::string("[Sound Setup]\nMusicStyle = ") + style + "\n");
    ToolRun run = run_tool(dir, "disk", "--song LANTERN.MID --timbres TLMTIMBR.TMB --seconds 1.5");
    ASSERT_EQ(run.status, 0) << style << run.out << run.err;
    EXPECT_EQ(run.out, "song 0\n");
    EXPECT_NE(run.err.find(line), std::string::npos) << style << run.err;
    std::vector<float> output = read_floats(dir.file("out.f32"));
    // The bound is loose on purpose: 1.5 s of stereo would be 144000 floats, and 48000 is half a
    // second.
    EXPECT_GT(output.size(), 48000u) << style;
    EXPECT_GT(peak_of(output, 0, 2), 0.05f) << style;
    EXPECT_GT(peak_of(output, 1, 2), 0.05f) << style;
  }
}

TEST(SoundTool, LoopingSoundStopsWhenDropped) {
  testsupport::TempDir dir;
  std::string file = make_fixture(dir, SOX_FIXTURES[3]);
  ToolRun run = run_tool(dir, "dummy", "--loop 0.5 '" + file + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  // A looping voice has no end of its own, so reaching "done" shows that the tool stopped it. The
  // sample count is that of one pass: 0.25 s at 8000 Hz.
  EXPECT_EQ(run.out, file + ": 8000 Hz, 2000 samples\nvoice 1\ndone\n");
}

TEST(SoundTool, NoAudioDriverPlaysNothing) {
  testsupport::TempDir dir;
  std::string file = make_fixture(dir, SOX_FIXTURES[0]);
  // SDL has no driver called "none", so opening the output fails.
  ToolRun run = run_tool(dir, "none", "'" + file + "'");
  EXPECT_EQ(run.status, 1);
  // The comparison covers all of standard error, so no music line may appear when there is no
  // output.
  EXPECT_EQ(run.err, "audio: no output device\naudio: no sound output - playing without sound\n");
  // The negative number stands where a voice number would be. Only this line is looked for,
  // because the sound's own description is printed as well.
  EXPECT_NE(run.out.find("voice -2\n"), std::string::npos);
}

TEST(SoundTool, DeviceListAndConfiguredDevice) {
  testsupport::TempDir dir;
  ToolRun list = run_tool(dir, "dummy", "--devices");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "System audio output device\n");
  EXPECT_EQ(run_tool(dir, "none", "--devices").out, "");

  std::string file = make_fixture(dir, SOX_FIXTURES[0]);
  // The second value has neither the quotes nor the capitals, and both forms must select the
  // device without an audio message.
  for (const char* configured : {"\"System audio output device\"", "system audio output device"}) {
    testsupport::write_text(dir.file("TOLMAR.CFG"), std::string("[Sound Setup]\nOutputDevice = ") + configured + "\n");
    ToolRun run = run_tool(dir, "dummy", "'" + file + "'");
    EXPECT_EQ(run.status, 0) << configured << run.err;
    EXPECT_EQ(run.err.find("audio:"), std::string::npos) << run.err;
  }
}

TEST(SoundTool, UnreadableSoundIsReported) {
  testsupport::TempDir dir;
  // The length is given because the text contains zero bytes, which would otherwise end the string
  // after "RIFF\x04". The RIFF length of 4 covers the WAVE tag and leaves no room for a chunk.
  testsupport::write_text(dir.file("bad.wav"), std::string("RIFF\x04\0\0\0WAVE", 12));
  ToolRun run = run_tool(dir, "dummy", "bad.wav");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "bad.wav: RIFF length below 12\n");
  // Ending the command line at --cents gives status 2, which keeps it apart from the 1 of a sound
  // that can't be played.
  EXPECT_EQ(run_tool(dir, "dummy", "--cents").status, 2);
}

}  // namespace
}  // namespace tolmar
