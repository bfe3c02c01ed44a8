// Audio start-up over the output twin: the device chosen from
// "OutputDevice", the printed lines, failures that leave audio off, and the
// path from a sound file to the output samples and back to the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio_fixture.h"
#include "runtime/grp.h"
#include "sound/decode.h"
#include "temp_dir.h"

namespace tolmar {
namespace {

using namespace soundtest;

// Checks audio start-up and playback against a backend whose devices, stream configuration and
// build error the tests set themselves. Start-up goes in a fixed order seen from the logs: device,
// then configuration, then the SoundFont search that prints this line, then the stream; the point
// of failure decides whether the line appears. Once audio is on, the tests pull output blocks by
// hand, so voices advance only as far as the blocks asked for. Done values then reach the
// recording hook through a delivery call or through a voice being dropped.
const std::string SOUNDFONT_LINE =
    "music: no .sf2 SoundFont found (put one next to TOLMAR.GRP or set TOLMAR_SOUNDFONT); music disabled\n";

// The middle device has no readable name but keeps its place, so "USB Headset" is index 2, not 1.
std::vector<std::optional<std::string>> three_devices() {
  return {std::string("Speakers"), std::nullopt, std::string("USB Headset")};
}

// A data folder whose "TOLMAR.CFG" names the output device, made current.
struct ConfiguredFolder {
  explicit ConfiguredFolder(const std::string& value)
      : cwd(dir.path()) {
    testsupport::write_text(dir.file("TOLMAR.CFG"), "[Sound Setup]\nOutputDevice = " + value + "\n");
  }
  // Declared before cwd because members are built in this order: the folder must exist before it
  // becomes current. Destruction runs the other way, so the scoped directory ends while the folder
  // is still there.
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd;
};

std::pair<bool, std::string> start_logged() {
  testing::internal::CaptureStderr();
  bool on = init_audio_output();
  return {on, testing::internal::GetCapturedStderr()};
}

struct DeviceCase {
  const char* label;
  std::string configured;
  // Index into the device list; empty means the default device was opened rather than one picked
  // by name.
  std::optional<size_t> opened;
};

// GoogleTest finds this overload by its argument type and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.label; }

class DeviceChoice : public testing::TestWithParam<DeviceCase> {
 protected:
  void SetUp() override { set_soundfont_places_for_tests(std::vector<std::string>{}); }
  void TearDown() override {
    reset_audio_output_for_tests();
    set_soundfont_places_for_tests(std::nullopt);
  }
};

TEST_P(DeviceChoice, OpensTheNamedDeviceOrTheDefault) {
  ManualOutputSetup setup;
  setup.devices = three_devices();
  ManualAudioBackend* output = install_manual_output(setup);
  // Must exist before the start below, since the configuration file is looked for in the current
  // directory.
  ConfiguredFolder folder(GetParam().configured);
  auto [on, log] = start_logged();
  EXPECT_TRUE(on);
  EXPECT_EQ(log, SOUNDFONT_LINE);  // a fallback to the default says nothing
  // Two layers of optional: the outer one tells whether a device was opened at all, the inner one
  // which. The outer must be checked before it is dereferenced.
  ASSERT_TRUE(output->opened_device());
  EXPECT_EQ(*output->opened_device(), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Config, DeviceChoice,
    testing::Values(DeviceCase{"exact_name", "USB Headset", 2}, DeviceCase{"quoted_name", "\"USB Headset\"", 2},
                    DeviceCase{"first_device", "Speakers", 0}, DeviceCase{"other_case_is_default", "usb headset", {}},
                    DeviceCase{"absent_device_is_default", "Television", {}},
                    DeviceCase{"empty_is_default", "\"\"", {}}));

TEST_F(AudioOff, NoConfigFileOpensTheDefaultDevice) {
  testsupport::TempDir dir;
  testsupport::ScopedCwd cwd(dir.path());
  output->setup().devices = three_devices();
  EXPECT_TRUE(start_logged().first);
  EXPECT_EQ(*output->opened_device(), std::nullopt);
}

TEST_F(AudioOff, NoDeviceAtAll) {
  output->setup().devices = std::nullopt;
  output->setup().has_default = false;
  // A failed start is not remembered: the second call tries again and prints the same line again.
  for (int i = 0; i < 2; ++i) {
    auto [on, log] = start_logged();
    EXPECT_FALSE(on);
    EXPECT_EQ(log, "audio: no output device\n");
  }
  EXPECT_TRUE(list_output_devices().empty());
  testing::internal::CaptureStderr();
  // Opening effects makes its own start attempt, hence the device line a third time, followed by
  // the line saying that play goes on without sound. The queries below still answer with no mixer
  // behind them.
  EXPECT_EQ(mixer_open_effects(0, 8, 2, 16, 44100), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "audio: no output device\naudio: no sound output - playing without sound\n");
  EXPECT_EQ(mixer_voice_total(), 0);
  EXPECT_EQ(mixer_effects_level(), 255);
}

TEST_F(AudioOff, DeviceWithoutOutputConfigurationFailsQuietly) {
  output->setup().config = std::nullopt;
  auto [on, log] = start_logged();
  EXPECT_FALSE(on);
  // Not even the SoundFont line is printed, so the configuration is checked before the search.
  EXPECT_EQ(log, "");
  output->setup().config = StreamConfig{0, 48000.0};  // no channels: no configuration either
  EXPECT_FALSE(start_logged().first);
}

TEST_F(AudioOff, StreamThatCannotBeBuiltLeavesAudioOffUntilLater) {
  output->setup().build_error = "device busy";
  auto [on, log] = start_logged();
  EXPECT_FALSE(on);
  // Here the SoundFont line does come first: the search is done by the time the stream is built.
  EXPECT_EQ(log, SOUNDFONT_LINE + "audio: cannot open stream: device busy\n");
  EXPECT_EQ(active_mixer(), nullptr);
  EXPECT_EQ(mixer_reopen_output(), 0);  // tries again, answer ignored
  output->setup().build_error.reset();
  auto [again, again_log] = start_logged();
  EXPECT_TRUE(again);
  EXPECT_EQ(again_log, SOUNDFONT_LINE);
}

TEST_F(AudioOff, StartsOnceAndIsNotAskedAgain) {
  output->setup().config = StreamConfig{6, 44100.0};
  EXPECT_TRUE(start_logged().first);
  // The read count is the evidence that a second start returns early: it stays the same although
  // the folder made next names another device.
  int reads = output->device_list_reads();
  ConfiguredFolder folder("Speakers");
  auto [on, log] = start_logged();
  EXPECT_TRUE(on);
  EXPECT_EQ(log, "");
  EXPECT_EQ(output->device_list_reads(), reads);
  EXPECT_EQ(active_mixer()->output_rate, 44100.0);
  EXPECT_EQ(active_mixer()->voice_limit, 32u);
  EXPECT_EQ(active_mixer()->next_handle, 1);
  EXPECT_EQ(output->pull(4).size(), 24u);  // six channels a frame
}

TEST_F(AudioOff, DeviceListLeavesOutUnreadableNames) {
  output->setup().devices = three_devices();
  EXPECT_EQ(list_output_devices(), (std::vector<std::string>{"Speakers", "USB Headset"}));
  EXPECT_EQ(output_device_name(0), "Speakers");
  // Lookup by index does not close the gap that the list above does: 1 is the unreadable device
  // and 3 is past the end, and both give no name.
  EXPECT_EQ(output_device_name(1), std::nullopt);
  EXPECT_EQ(output_device_name(3), std::nullopt);
}

TEST_F(AudioOff, StreamErrorIsPrinted) {
  testing::internal::CaptureStderr();
  audio_stream_error_callback("device unplugged");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "audio stream error: device unplugged\n");
}

TEST_F(AudioOn, BlockOfAnotherSampleFormatIsFatal) {
  // The pull ends the process, so EXPECT_EXIT runs it in a child process and matches the exit code
  // and the message there.
  EXPECT_EXIT(output->pull(16, SampleFormat::Other), testing::ExitedWithCode(1), "32-bit float");
}

// Copies the member out, so the bytes outlive the archive opened here. A missing archive or member
// gives empty bytes, which the caller has to notice.
Bytes sample_sound(const std::string& name) {
  auto grp = open_group_archive(std::string(TOLMAR_SAMPLE_DIR) + "/TOLMAR.GRP");
  if (!grp) return {};
  auto member = group_archive_lookup(grp.value(), name);
  return member ? Bytes(member->begin(), member->end()) : Bytes{};
}

// The values are interleaved, so one channel is read by starting at its index and stepping by the
// channel count.
float peak_of(const std::vector<float>& values, size_t channel, size_t channels) {
  float peak = 0.0f;
  for (size_t i = channel; i < values.size(); i += channels) peak = std::max(peak, std::fabs(values[i]));
  return peak;
}

// The chime from the sample archive through the interface to the output:
// both sides at half the source's peak (within what resampling loses), and
// its done value handed to the game once, after the block it ended in.
TEST_F(AudioOn, SampleSoundPlaysToTheOutputAndComesBack) {
  Bytes chime = sample_sound("CHIME.VOC");
  Result<DecodedSound> decoded = decode_sound(chime.data(), chime.size());
  ASSERT_TRUE(decoded);
  float source_peak = 0.0f;
  for (float s : decoded.value().samples) source_peak = std::max(source_peak, std::fabs(s));

  // The side volumes 255 and 51 stand in the ratio 51 / 255 = 0.2, which is the extra factor on
  // the second channel's peak below.
  int32_t handle = mixer_start_voc_with_volumes(chime.data(), chime.size(), 0, 0, 255, 51, 0, 77);
  ASSERT_EQ(handle, 1);
  std::vector<float> output_samples;
  // The chime needs 19,200 / 1,024 = 18.75 blocks, so it ends in the 19th or close to it; the
  // bound of 40 only keeps a voice that never ends from hanging the test.
  for (int block = 0; block < 40 && mixer_has_voice(handle); ++block) {
    EXPECT_TRUE(DONE_VALUES.empty());
    std::vector<float> b = output->pull(1024);
    output_samples.insert(output_samples.end(), b.begin(), b.end());
    deliver_finished_voices();
  }
  EXPECT_EQ(mixer_has_voice(handle), 0);
  EXPECT_EQ(DONE_VALUES, std::vector<uint32_t>{77});
  deliver_finished_voices();
  EXPECT_EQ(DONE_VALUES.size(), 1u);
  // 8,820 samples at 22,050 Hz last 19,200 frames at 48,000 Hz.
  EXPECT_NEAR(output_samples.size() / 2.0, 19200.0, 1024.0);
  EXPECT_NEAR(peak_of(output_samples, 0, 2), source_peak * 0.5f, source_peak * 0.01f);
  EXPECT_NEAR(peak_of(output_samples, 1, 2), source_peak * 0.5f * 0.2f, source_peak * 0.01f);
}

TEST_F(AudioOn, LoopingSoundPlaysUntilDropped) {
  Bytes hum = sample_sound("HUM.WAV");
  int32_t handle = mixer_loop_wav_at_distance(hum.data(), hum.size(), 0, 0, 0, 0, 0, 0, 0, 5);
  // 30 blocks are 30,720 frames, well past the 19,200 that 8,820 samples at 22,050 Hz fill at
  // 48,000 Hz, so a sound played once would be over by now.
  for (int block = 0; block < 30; ++block) output->pull(1024);
  deliver_finished_voices();
  EXPECT_TRUE(DONE_VALUES.empty());
  EXPECT_GT(peak_of(output->pull(1024), 0, 2), 0.2f);
  EXPECT_EQ(mixer_drop_voice(handle), 0);
  // Dropping the voice hands over its done value at once, with no delivery call in between.
  EXPECT_EQ(DONE_VALUES, std::vector<uint32_t>{5});
  EXPECT_EQ(peak_of(output->pull(1024), 0, 2), 0.0f);
}

// Damaged sounds through the whole path: a start refused with -2, or a voice
// that mixes at whatever rate it claims and ends.
TEST_F(AudioOn, MutatedSoundsAreRefusedOrPlay) {
  int played = 0;
  for (const char* name : {"BLIP.VOC", "CHIME.VOC", "HUM.WAV", "CLICK.WAV"}) {
    for (const Bytes& file : mutations(sample_sound(name), 150, 99)) {
      int32_t handle = start(file, 0, 1);
      ASSERT_TRUE(handle > 0 || handle == -2);
      if (handle < 0) continue;
      ++played;
      // Written as two comparisons that must hold, so a NaN fails as well as a value out of range.
      for (float v : output->pull(512)) ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
      // Clears the mixer for the next file, so voices from earlier files neither add to its output
      // nor use up the voice limit.
      mixer_drop_all_voices();
    }
  }
  // Without this the test would also pass if nearly every file were refused and hardly anything
  // mixed.
  EXPECT_GT(played, 100);
}

}  // namespace
}  // namespace tolmar
