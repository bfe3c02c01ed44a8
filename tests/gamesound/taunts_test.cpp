// The taunt-sound lump file: its directory, the lumps handed to the mixer
// with their cache locks, the taunt numbers that play, and what a damaged
// file does.
#include <optional>

#include "gamesound_fixture.h"
#include "runtime/bytes.h"
#include "runtime/rt.h"
#include "runtime/util.h"

namespace gstest {
namespace {

using namespace tolmar;

// One entry of the file to build: the name goes into the directory and the data is stored as it
// stands, so a test can give any bytes.
struct Lump {
  std::string name;
  Bytes data;
};

// Overrides for the header. With both numbers left empty the file is consistent; setting one makes
// the header disagree with the entries that are really written.
struct Directory {
  std::optional<int32_t> count;   // as the lumps say, unless given
  std::optional<int32_t> offset;  // after the data, unless given
  std::string id = "IWAD";
};

// Header, the lumps' data, then the directory.
Bytes vrk_file(const std::vector<Lump>& lumps, const Directory& d = {}) {
  // The id is cut to four letters and must have at least four, because the count and offset are
  // later patched in at the fixed bytes 4 to 11.
  Bytes out = soundtest::text_bytes(d.id.substr(0, 4));
  soundtest::put_le(out, 0, 4);  // the count and the offset, filled in below
  soundtest::put_le(out, 0, 4);
  // Position and size of each lump, noted before its data is appended. The header takes 12 bytes,
  // so the first lump starts at 12 and a second one at 12 plus the size of the first.
  std::vector<std::pair<uint32_t, uint32_t>> places;
  for (const Lump& l : lumps) {
    places.emplace_back(static_cast<uint32_t>(out.size()), static_cast<uint32_t>(l.data.size()));
    out.insert(out.end(), l.data.begin(), l.data.end());
  }
  uint32_t directory = static_cast<uint32_t>(out.size());
  for (size_t i = 0; i < lumps.size(); ++i) {
    soundtest::put_le(out, places[i].first, 4);
    soundtest::put_le(out, places[i].second, 4);
    // The name field is filled with zeros first, so short names are padded. A longer name is cut
    // at eight letters, and one of exactly eight leaves no NUL.
    Bytes name(8, 0);
    std::copy_n(lumps[i].name.begin(), std::min<size_t>(8, lumps[i].name.size()), name.begin());
    out.insert(out.end(), name.begin(), name.end());
  }
  // Negative overrides keep their bit pattern: a count of -1 is written as FF FF FF FF.
  uint32_t count = static_cast<uint32_t>(d.count.value_or(static_cast<int32_t>(lumps.size())));
  uint32_t offset = static_cast<uint32_t>(d.offset.value_or(static_cast<int32_t>(directory)));
  // Both numbers are stored low byte first, the count at bytes 4 to 7 and the offset at 8 to 11.
  // They wait until now because the directory's place depends on the size of all the data.
  for (int i = 0; i < 4; ++i) {
    out[4 + i] = static_cast<uint8_t>(count >> (8 * i));
    out[8 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  return out;
}

// Lump n is a sound of 100 x (n + 1) samples, so a voice shows its lump.
std::vector<Lump> numbered_lumps(int count) {
  std::vector<Lump> lumps;
  for (int n = 0; n < count; ++n) lumps.push_back({"TAUNT" + std::to_string(n), wave(100 * (n + 1))});
  return lumps;
}

// Gives the tests a way to load a built file and to tell by its length which lump a voice is
// playing.
class Taunts : public GameSoundTest {
 protected:
  // Writes the file into the test's directory, loads it and returns what the loader printed. A
  // second call with the same name overwrites the file and loads again, which is how a test swaps
  // one set of lumps for another.
  std::string start(const Bytes& file, const char* name = "T.VRK") {
    testsupport::write_file(dir_.file(name), file);
    testing::internal::CaptureStdout();
    start_taunt_sounds(name);
    return testing::internal::GetCapturedStdout();
  }

  // Gives 0 for a handle without a voice, so a missing voice fails the comparison instead of
  // reading through an empty result.
  size_t samples_of(int32_t handle) {
    auto v = voice(handle);
    return v ? v->buffer->size() : 0;
  }
};

// Two numberings meet here. The VRK_ lookups count from the lump after the first, so number 9 is
// lump 10 with 1100 samples, while play_taunt_sound takes the lump's own number: taunt 3 plays
// lump 3 with 400 samples.
TEST_F(Taunts, ElevenLumpsGiveTauntsOneToTen) {
  start_audio(Audio::on);
  EXPECT_EQ(start(vrk_file(numbered_lumps(11))), "VRK Manager Started.\n    Adding T.VRK.\n");
  EXPECT_EQ(numlumps, 11);
  EXPECT_EQ(taunt_last_lump_index(), 10);
  EXPECT_STREQ(VRK_GetSoundName(0)->name, "TAUNT1");
  EXPECT_EQ(VRK_SoundLength(9), static_cast<int32_t>(wave(1100).size()));
  for (int32_t t = 1; t <= 10; ++t) {
    int32_t handle = play_taunt_sound(t);
    ASSERT_GT(handle, 0) << t;
    EXPECT_EQ(samples_of(handle), size_t(100 * (t + 1))) << t;
    auto v = voice(handle);
    // The done value is the negated taunt number as an unsigned value, 0xFFFFFFFD for taunt 3. It
    // is what later tells which lump's lock to lower.
    EXPECT_EQ(v->done_value, static_cast<uint32_t>(-t));
    EXPECT_EQ(v->priority, 255);
    EXPECT_FLOAT_EQ(v->gain[0], 1.0f);
    EXPECT_EQ(v->looping, 0);
    // A first load sets the lock byte to 200; it does not count up from zero.
    EXPECT_EQ(taunt_cache_locks[t], 200);
  }
  EXPECT_EQ(taunt_lump_data[0], nullptr);  // lump 0 never plays
  EXPECT_EQ(taunt_cache_locks[0], 0);
}

// A name of eight letters fills its field and has no NUL after it (the
// names are of the taunts, which count from the lump after the first).
TEST_F(Taunts, ANameFillsItsEightBytes) {
  start(vrk_file({{"TAUNT0", wave(10)}, {"EIGHTCHR", wave(10)}, {"SHORT", wave(10)}}));
  ASSERT_EQ(numlumps, 3);
  // The length is given because reading up to a NUL would run past the field of a name that fills
  // it.
  EXPECT_EQ(std::string(VRK_GetSoundName(0)->name, TAUNT_NAME_BYTES), "EIGHTCHR");
  // The explicit 8 keeps the three padding zeros in the expected string; without it the literal
  // would end at the first NUL.
  EXPECT_EQ(std::string(VRK_GetSoundName(1)->name, TAUNT_NAME_BYTES), std::string("SHORT\0\0\0", 8));
}

// Follows the lock of lump 2 (sound number 1) through its steps: 200 on loading, 201 on a second
// request, 199 after the clamp, 200 when asked for again. The pointer stays the same throughout,
// so no request reads the lump a second time.
TEST_F(Taunts, CachedLumpIsSharedAndPinnedOnceMore) {
  start(vrk_file(numbered_lumps(3)));
  uint8_t* first = VRK_GetSound(1);
  EXPECT_EQ(taunt_cache_locks[2], 200);
  EXPECT_EQ(VRK_GetSound(1), first);
  EXPECT_EQ(taunt_cache_locks[2], 201);
  EXPECT_EQ(Bytes(first, first + VRK_SoundLength(1)), wave(300));
  clamp_sound_locks();
  EXPECT_EQ(taunt_cache_locks[2], 199);
  EXPECT_EQ(VRK_GetSound(1), first);  // still cached: pinned again
  EXPECT_EQ(taunt_cache_locks[2], 200);
}

// The taunt's voice ends on the audio thread and its done value gives the
// lump's pin back.
TEST_F(Taunts, EndedTauntGivesItsPinBack) {
  start_audio(Audio::on);
  start(vrk_file(numbered_lumps(4)));
  int32_t handle = play_taunt_sound(3);
  ASSERT_GT(handle, 0);
  // The voice has to end before the lock is looked at: it stands at 200 while the taunt plays and
  // at 199 once the done value has been handled.
  play_out(handle);
  EXPECT_EQ(mixer_has_voice(handle), 0);
  EXPECT_EQ(taunt_cache_locks[3], 199);
}

TEST_F(Taunts, OnlyTauntsOfLoadedLumpsPlay) {
  start_audio(Audio::on);
  start(vrk_file(numbered_lumps(14)));
  // Lumps 11 and 13 are in this file, yet they are refused: the taunt numbers stop at ten however
  // many lumps are loaded. INT32_MIN checks that the lower bound holds at the extreme.
  for (int32_t t : {0, -1, 11, 13, 255, INT32_MIN}) EXPECT_EQ(play_taunt_sound(t), AUDIO_UNAVAILABLE) << t;
  // Loading again replaces the lump tables. With five lumps the last index is 4, so taunt 5 is one
  // too many and taunt 4 is the highest that plays.
  start(vrk_file(numbered_lumps(5)));
  EXPECT_EQ(play_taunt_sound(5), AUDIO_UNAVAILABLE);
  EXPECT_GT(play_taunt_sound(4), 0);
  EXPECT_EQ(mixer_voice_total(), 1);
  // Only the taunt that played was read into memory; the refused number left every other entry
  // null.
  for (int32_t n = 0; n < numlumps; ++n) EXPECT_EQ(taunt_lump_data[n] != nullptr, n == 4) << n;
}

// The lump is loaded and pinned before the mixer is asked for a voice. The play therefore fails
// with the data in memory and the lock still at 200, since no voice exists that could end and
// lower it.
TEST_F(Taunts, AudioOffStillReadsTheLump) {
  start_audio(Audio::off);
  start(vrk_file(numbered_lumps(3)));
  EXPECT_EQ(play_taunt_sound(2), AUDIO_UNAVAILABLE);
  EXPECT_NE(taunt_lump_data[2], nullptr);
  EXPECT_EQ(taunt_cache_locks[2], 200);
}

// Both cases leave zero lumps and let the program go on. The output tells them apart: the "Adding"
// line appears only when the file was found, even if its directory is empty.
TEST_F(Taunts, EmptyDirectoryAndMissingFileGiveNoTaunts) {
  EXPECT_EQ(start(vrk_file({})), "VRK Manager Started.\n    Adding T.VRK.\n");
  EXPECT_EQ(numlumps, 0);
  EXPECT_EQ(taunt_lump_data, nullptr);
  testing::internal::CaptureStdout();
  start_taunt_sounds("NONE.VRK");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "VRK Manager Started.\n");
  EXPECT_EQ(numlumps, 0);
  // With no lumps there is no table to look in, so the number has to be refused before any lookup.
  EXPECT_EQ(play_taunt_sound(1), AUDIO_UNAVAILABLE);
}

TEST_F(Taunts, FileNameIsFoundIgnoringCase) {
  testsupport::write_file(dir_.file("brax.vrk"), vrk_file(numbered_lumps(2)));
  testing::internal::CaptureStdout();
  start_taunt_sounds("BRAX.VRK");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(numlumps, 2);
}

// The error is the start of the expected message, not always the whole of it.
struct MalformedCase {
  const char* label;
  Bytes file;
  TauntFault fault;
  const char* error;
};

// GoogleTest finds this through the type's namespace and prints the label, where it would
// otherwise dump the struct's raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.label; }

// Changes one 32-bit field of a directory entry in its own copy of the file. Entries are 16 bytes,
// with the position at field 0 and the size at 4, so the size of lump 1 lies 20 bytes after the
// directory's start.
Bytes with_entry_field(Bytes file, size_t lump, size_t field, uint32_t value) {
  size_t directory = read_u32le(file.data() + 8);
  for (int i = 0; i < 4; ++i) file[directory + lump * 16 + field + i] = static_cast<uint8_t>(value >> (8 * i));
  return file;
}

std::vector<MalformedCase> malformed_cases() {
  const Bytes good = vrk_file(numbered_lumps(3));
  // One byte short of the 12-byte header.
  Bytes cut_header(good.begin(), good.begin() + 11);
  // The directory is last in the file, so dropping one byte cuts into the last entry's name.
  Bytes cut_directory(good.begin(), good.end() - 1);
  const char* bad_directory = "VRK file T.VRK has a bad directory";
  const char* outside = "VRK file T.VRK: lump 1 lies outside the file\n";
  // A count or offset that is negative is a bad directory, while one that is merely too large
  // shows up as a short read: a count of 4 asks for 64 bytes where 48 are left. In the last case
  // position plus size is 0xFFFFFFE0, which is -32 in signed 32-bit arithmetic, so a plain signed
  // sum would seem to lie inside the file.
  return {
      {"empty_file", {}, TauntFault::short_read, "SafeRead: file read error"},
      {"header_cut_short", cut_header, TauntFault::short_read, "SafeRead: file read error"},
      {"other_id", vrk_file(numbered_lumps(3), {.id = "PWAD"}), TauntFault::wrong_id,
       "VRK file T.VRK doesn't have IWAD id\n"},
      {"directory_cut_short", cut_directory, TauntFault::short_read, "SafeRead: file read error"},
      {"count_past_the_end", vrk_file(numbered_lumps(3), {.count = 4}), TauntFault::short_read,
       "SafeRead: file read error"},
      {"huge_count", vrk_file(numbered_lumps(3), {.count = 0x7FFFFFFF}), TauntFault::short_read,
       "SafeRead: file read error"},
      {"negative_count", vrk_file(numbered_lumps(3), {.count = -1}), TauntFault::bad_directory, bad_directory},
      {"negative_offset", vrk_file(numbered_lumps(3), {.offset = -16}), TauntFault::bad_directory, bad_directory},
      {"offset_past_the_end", vrk_file(numbered_lumps(3), {.offset = 0x7FFFFFF0}), TauntFault::short_read,
       "SafeRead: file read error"},
      {"lump_past_the_end", with_entry_field(good, 1, 4, 100000), TauntFault::bad_directory, outside},
      {"lump_size_negative", with_entry_field(good, 1, 4, 0xFFFFFFFF), TauntFault::bad_directory, outside},
      {"lump_position_negative", with_entry_field(good, 1, 0, 0x80000000), TauntFault::bad_directory, outside},
      {"lump_end_wraps", with_entry_field(with_entry_field(good, 1, 0, 0x7FFFFFF0), 1, 4, 0x7FFFFFF0),
       TauntFault::bad_directory, outside},
  };
}

class Malformed : public Taunts, public testing::WithParamInterface<MalformedCase> {};

// The reader names what is wrong and gives no lumps.
TEST_P(Malformed, ReaderReportsTheFault) {
  testsupport::write_file(dir_.file("T.VRK"), GetParam().file);
  int32_t fd = rt_open("T.VRK", RT_READ);
  ASSERT_GE(fd, 0);
  // The reader returns the fault instead of ending the program, and the caller keeps the
  // descriptor and closes it.
  TauntDirectory directory = read_taunt_directory(fd, "T.VRK");
  (void)rt_close(fd);
  EXPECT_EQ(directory.fault, GetParam().fault);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(directory.error.rfind(GetParam().error, 0), 0u) << directory.error;
  EXPECT_TRUE(directory.lumps.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, Malformed, testing::ValuesIn(malformed_cases()));

// Loading a damaged file ends the program: a short read as the runtime's
// reads do, the rest through the fatal exit with the game's shutdown hook.
TEST_F(Taunts, DamagedFileEndsTheProgram) {
  // In this style each child process runs the test again from its beginning up to its own
  // EXPECT_EXIT, so the files and the hook have to be set up before the first of them.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  testsupport::write_file(dir_.file("ID.VRK"), vrk_file(numbered_lumps(2), {.id = "PWAD"}));
  testsupport::write_file(dir_.file("CUT.VRK"), vrk_file(numbered_lumps(2), {.count = 3}));
  testsupport::write_file(dir_.file("OUT.VRK"), with_entry_field(vrk_file(numbered_lumps(3)), 1, 4, 100000));
  // The hook writes to stderr because that is the stream EXPECT_EXIT matches, which lets the
  // patterns check that it runs before the message.
  set_exit_hook([] { std::fprintf(stderr, "shutdown hook\n"); });
  EXPECT_EXIT(start_taunt_sounds("ID.VRK"), testing::ExitedWithCode(1),
              "shutdown hook\nVRK file ID.VRK doesn't have IWAD id");
  EXPECT_EXIT(start_taunt_sounds("OUT.VRK"), testing::ExitedWithCode(1),
              "shutdown hook\nVRK file OUT.VRK: lump 1 lies outside the file");
  // The leading ^ demands that the message comes first, so the hook printed nothing ahead of it on
  // this path.
  EXPECT_EXIT(start_taunt_sounds("CUT.VRK"), testing::ExitedWithCode(1), "^SafeRead: file read error");
  set_exit_hook(nullptr);
}

TEST_F(Taunts, LookupsBeyondTheLumpsEndTheProgram) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Twelve lumps are numbered 0 to 11. The lookups by sound number add one first, so 11 asks for
  // lump 12 and -2 for lump -1, and the messages show the lump number.
  start(vrk_file(numbered_lumps(12)));
  EXPECT_EXIT(VRK_GetSound(11), testing::ExitedWithCode(1), "VRK_GetSound: 12 >= 12");
  EXPECT_EXIT(VRK_GetSound(10), testing::ExitedWithCode(1), "VRK_GetSound: 11 >= 11");  // no lock byte
  EXPECT_EXIT(VRK_GetSound(-2), testing::ExitedWithCode(1), "VRK_GetSound: -1 < 0");
  // VRK_ReadLump takes the lump number unshifted. Its range check comes before the destination is
  // used, so the null pointer is never written to.
  EXPECT_EXIT(VRK_ReadLump(12, nullptr), testing::ExitedWithCode(1), "VRK_ReadLump: 12 >= numlumps");
  EXPECT_EXIT(VRK_ReadLump(-1, nullptr), testing::ExitedWithCode(1), "VRK_ReadLump: -1 < 0");
  EXPECT_EXIT(VRK_GetSoundName(11), testing::ExitedWithCode(1), "VRK_GetSoundName: 12 >= numlumps");
  EXPECT_EXIT(VRK_SoundLength(11), testing::ExitedWithCode(1), "VRK_SoundLength: 12 >= numlumps");
}

// The generator's sample taunt file: ten taunts that all play.
TEST_F(Taunts, SampleTauntFilePlays) {
  start_audio(Audio::on);
  Bytes sample = testsupport::read_file(std::string(TOLMAR_SAMPLE_DIR) + "/BRAX.VRK");
  ASSERT_FALSE(sample.empty());
  start(sample, "BRAX.VRK");
  ASSERT_EQ(numlumps, 11);
  for (int32_t t = 1; t <= 10; ++t) {
    int32_t handle = play_taunt_sound(t);
    EXPECT_GT(handle, 0) << t;
    // Only a lower bound is checked, as the sample's exact lengths are not fixed here.
    EXPECT_GT(samples_of(handle), 1000u) << t;
  }
}

// The local key asks the voice switch and two lumps; a taunt from another
// machine asks the effects device instead, and names a lump that is there.
struct TauntCase {
  const char* name;
  // Changes the switches for one case. It runs after the audio and the lumps are ready, so it is
  // the check at play time that refuses.
  void (*set)();
  int lumps;
  int32_t taunt;
  bool from_key;
  bool from_peer;
};

class TauntSources : public Taunts, public testing::WithParamInterface<TauntCase> {};

TEST_P(TauntSources, PlayOnlyWhenTheirSwitchesAllow) {
  const TauntCase& c = GetParam();
  start_audio(Audio::on);
  start(vrk_file(numbered_lumps(c.lumps)));
  c.set();
  // A key taken for a lump that is not there plays nothing.
  bool lump_there = c.taunt >= 1 && c.taunt < c.lumps;
  // The key's result says that it was accepted, not that a sound started: with four lumps, taunt 9
  // returns true and adds no voice.
  EXPECT_EQ(play_taunt_from_key(c.taunt), c.from_key);
  EXPECT_EQ(mixer_voice_total(), c.from_key && lump_there ? 1 : 0);
  (void)mixer_drop_all_voices();
  // The key's voice has been dropped by now, so the count below is the peer's alone.
  EXPECT_EQ(play_remote_taunt(c.taunt), c.from_peer);
  EXPECT_EQ(mixer_voice_total(), c.from_peer ? 1 : 0);
}

// The last argument names each test after its case; such names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TauntSources,
    testing::Values(TauntCase{"AllOn", [] {}, 11, 3, true, true},
                    TauntCase{"ContentLock", [] { game_settings.adult_lock = 1; }, 11, 3, false, false},
                    TauntCase{"SoundOff", [] { sound_toggle = 0; }, 11, 3, false, false},
                    TauntCase{"RemarksOffOnlyStopTheKey", [] { voice_toggle = 0; }, 11, 3, false, true},
                    TauntCase{"OneLumpOnly", [] {}, 1, 1, false, false},
                    TauntCase{"TwoLumps", [] {}, 2, 1, true, true},
                    TauntCase{"NoDeviceOnlyStopsThePeer", [] { fx_device = NO_SOUND_DEVICE; }, 11, 3, true, false},
                    TauntCase{"PeerNumberBeyondTheLumps", [] {}, 4, 9, true, false},
                    TauntCase{"PeerNumberZero", [] {}, 11, 0, true, false},
                    TauntCase{"PeerNumberNegative", [] {}, 11, -3, true, false}),
    [](const testing::TestParamInfo<TauntCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace gstest
