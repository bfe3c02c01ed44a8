// The FM song player on a chip that records its register writes: the start-
// up writes, a note's exact registers, voice allocation and stealing, the
// pitch bend, the track-selection, program, volume and loop controllers,
// and files that are not what they claim.
#include <gtest/gtest.h>

#include <algorithm>

#include "midi_files.h"
#include "sound/fm_player.h"
#include "sound/midi_events.h"

namespace tolmar {
namespace {

using namespace soundtest;

class FmPlayer : public testing::Test {
 protected:
  void SetUp() override { store(numbered_timbre_bank()); }
  void TearDown() override { clear_timbre_bank_for_tests(); }
  void store(const Bytes& bank) { store_timbre_bank(bank.data(), bank.size()); }

  // A player over the file on the recording chip, at a rate where a tick
  // of the default tempo lasts `frames_per_tick` frames.
  std::unique_ptr<FmSongPlayer> play(const Bytes& file, bool loop = false, uint16_t ticks_per_quarter = 500,
                                     uint32_t rate = 1000, OplFrame frame = {0, 0}) {
    Bytes fixed = file;
    if (fixed.size() >= 14) put_ticks_per_quarter(fixed, ticks_per_quarter);
    auto player = create_fm_song_player(fixed.data(), fixed.size(), rate, loop,
                                        std::make_unique<RecordingChip>(&writes, frame));
    EXPECT_TRUE(player) << player.error().text;
    return player ? std::move(player).value() : nullptr;
  }
  static void put_ticks_per_quarter(Bytes& file, uint16_t tpq) {
    file[12] = static_cast<uint8_t>(tpq >> 8);
    file[13] = static_cast<uint8_t>(tpq);
  }
  void render(FmSongPlayer& player, size_t frames) {
    std::vector<float> left(frames), right(frames);
    render_fm_song(player, left.data(), right.data(), frames);
  }
  // The writes made since `from`.
  std::vector<RegisterWrite> since(size_t from) const { return {writes.begin() + from, writes.end()}; }
  // Key-on writes (a 0xB0..0xB8 register with the key bit) since `from`.
  int key_ons(size_t from = 0) const {
    return static_cast<int>(std::count_if(writes.begin() + from, writes.end(), [](const RegisterWrite& w) {
      return (w.first & 0xF0) == 0xB0 && (w.first & 0x0F) < 9 && (w.second & 0x20);
    }));
  }

  std::vector<RegisterWrite> writes;
};

TEST_F(FmPlayer, NeedsATimbreBankAndTicksPerQuarterNote) {
  Bytes file = smf(96, {track({end_of_track()})});
  clear_timbre_bank_for_tests();
  EXPECT_FALSE(create_fm_song_player(file.data(), file.size(), 44100, false));
  store(numbered_timbre_bank());
  EXPECT_TRUE(create_fm_song_player(file.data(), file.size(), 44100, false));
  for (uint16_t division : {0x0000, 0x8000, 0xE728}) {
    put_ticks_per_quarter(file, division);
    EXPECT_FALSE(create_fm_song_player(file.data(), file.size(), 44100, false)) << division;
  }
  EXPECT_FALSE(create_fm_song_player(file.data(), 13, 44100, false));
  EXPECT_FALSE(create_fm_song_player(nullptr, 0, 44100, false));
}

TEST_F(FmPlayer, StartUpWritesEveryChannelSilent) {
  auto player = play(smf(96, {}), false, 96, 44100);
  ASSERT_TRUE(player);
  ASSERT_EQ(writes.size(), 4u + 18 * 10);
  EXPECT_EQ(since(0).front(), RegisterWrite(0x001, 0x20));
  EXPECT_EQ(writes[3], RegisterWrite(0x105, 0x03));
  // The first channel of the first set: frequency, then its modulator
  // (offset 0) and carrier (offset 3).
  std::vector<RegisterWrite> first(writes.begin() + 4, writes.begin() + 14);
  EXPECT_EQ(first, (std::vector<RegisterWrite>{{0xA0, 0},
                                               {0xB0, 0},
                                               {0xE0, 0},
                                               {0x60, 0xFF},
                                               {0x80, 0xFF},
                                               {0x40, 0xFF},
                                               {0xE3, 0},
                                               {0x63, 0xFF},
                                               {0x83, 0xFF},
                                               {0x43, 0xFF}}));
  EXPECT_EQ(writes.back(), RegisterWrite(0x155, 0xFF));  // the second set's last carrier
  // No tracks: silence, and the song is over after its first tick.
  render(*player, 10);
  EXPECT_TRUE(player->finished());
  EXPECT_EQ(writes.size(), 4u + 18 * 10);
}

TEST_F(FmPlayer, NoteProgramsTimbreLevelFrequencyAndPan) {
  auto player = play(smf(96, {track({control(0, 0, 7, 127), note_on(0, 0, 60, 127), end_of_track(100)})}));
  size_t start = writes.size();
  render(*player, 1);
  // Voice 17 first: the first register set's channel 8, operators 0x12 and
  // 0x15; timbre 0 of the numbered bank has byte i = 16 * i.
  EXPECT_EQ(since(start), (std::vector<RegisterWrite>{
                              {0xA8, 0},    {0xB8, 0},    {0x92, 0xFF}, {0x72, 0x40}, {0x92, 0x60},
                              {0x32, 0x00}, {0xF2, 0x80}, {0x52, 0x20}, {0xC8, 0x30}, {0x55, 0x3F},
                              {0x95, 0xFF}, {0x75, 0x50}, {0x95, 0x70}, {0x35, 0x10}, {0xF5, 0x90},
                              // level: (255 * (63 - 48) * 127) >> 15 = 14, inverted
                              {0x55, 0x31},
                              // note 60: octave 4, frequency number 343 = block word 0x1157, key bit 0x20
                              {0xA8, 0x57}, {0xB8, 0x31},
                              // pan 64 * 2
                              {0xD8, 128}}));
  EXPECT_EQ(player->voices().voice(17).frequency_word, 0x1157);
}

TEST_F(FmPlayer, VoicesComeFromTheSecondRegisterSetAfterNine) {
  Bytes notes;
  for (uint8_t n = 0; n < 10; ++n) notes = concat({notes, note_on(0, 0, static_cast<uint8_t>(40 + n))});
  auto player = play(smf(96, {track({notes, end_of_track(100)})}));
  size_t start = writes.size();
  render(*player, 1);
  // The tenth note takes voice 8: the second set's channel 8.
  auto tenth = std::find(writes.begin() + start, writes.end(), RegisterWrite(0x1A8, 0));
  EXPECT_NE(tenth, writes.end());
  EXPECT_EQ(player->voices().voice(8).note, 49);
  EXPECT_EQ(player->voices().free_voices().size(), 8u);
}

// Two bars of 18 held notes, then a 19th: dropped while no drum sounds,
// taken from the drum's voice when one does.
TEST_F(FmPlayer, NineteenthNoteStealsOnlyFromTheDrums) {
  for (bool drum : {false, true}) {
    Bytes held;
    for (uint8_t n = 0; n < 17; ++n) held = concat({held, note_on(0, 0, static_cast<uint8_t>(40 + n))});
    held = concat({held, drum ? note_on(0, 9, 36) : note_on(0, 0, 57), note_on(1, 0, 80)});
    auto player = play(smf(96, {track({held, end_of_track(100)})}));
    render(*player, 1);
    size_t before = writes.size();
    render(*player, 1);
    const FmVoice& last = player->voices().voice(0);
    if (!drum) {
      EXPECT_EQ(writes.size(), before) << "the 19th note is dropped";
      EXPECT_EQ(last.note, 57);
      continue;
    }
    // The drum held voice 0 (the second set's channel 0): keyed off, then
    // programmed and keyed for the new note.
    std::vector<RegisterWrite> after = since(before);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().first, 0x1B0);
    EXPECT_EQ(after.front().second & 0x20, 0);
    EXPECT_EQ(last.channel, 0);
    EXPECT_EQ(last.note, 80);
    EXPECT_EQ(last.timbre, 0);
    EXPECT_TRUE(player->voices().channel(9).voices.empty());
  }
}

TEST_F(FmPlayer, NoteOffFreesToTheBackAndAllNotesOffToTheFront) {
  auto player = play(smf(96, {track({note_on(0, 0, 60), note_on(0, 0, 62), note_on(0, 1, 64), note_off(1, 0, 60),
                                     control(1, 1, 123, 0), end_of_track(100)})}));
  render(*player, 2);
  const std::vector<uint8_t>& free = player->voices().free_voices();
  ASSERT_EQ(free.size(), 16u);
  EXPECT_EQ(free.back(), 17);  // note 60 had voice 17
  EXPECT_EQ(player->voices().channel(0).voices, std::vector<uint8_t>{16});
  render(*player, 1);
  EXPECT_EQ(player->voices().free_voices().front(), 15);  // channel 1's note, released by controller 123
  EXPECT_EQ(player->voices().free_voices().size(), 17u);
}

struct BendCase {
  uint8_t lsb, msb;
  uint16_t word;  // for note 60
};

TEST_F(FmPlayer, PitchBendRetunesTheChannelsVoices) {
  const BendCase cases[] = {
      {0, 64, 0x1157},                  // none
      {0, 0, 0x0C00 | 611},             // two semitones down: A#3
      {127, 127, 0x1000 | 383},         // 1 31/32 up: C#4 at detune 31
      {0, 72, 0x1000 | 347},            // a quarter semitone up: detune 8
  };
  for (const BendCase& c : cases) {
    auto player = play(smf(96, {track({note_on(0, 0, 60), ev(1, {0xE0, c.lsb, c.msb}), end_of_track(100)})}));
    render(*player, 2);
    EXPECT_EQ(player->voices().voice(17).frequency_word, c.word) << int(c.msb) << " " << int(c.lsb);
  }
}

TEST_F(FmPlayer, TicksFollowTheTempoAndTheDivision) {
  auto player = play(smf(120, {track({tempo(1, 0), tempo(1, 250000), end_of_track(100)})}), false, 120, 44100);
  EXPECT_DOUBLE_EQ(player->samples_per_tick(), 183.75);
  render(*player, 184 + 1);  // ticks 0 and 1: the zero tempo is ignored
  EXPECT_DOUBLE_EQ(player->samples_per_tick(), 183.75);
  render(*player, 184);
  EXPECT_DOUBLE_EQ(player->samples_per_tick(), 183.75 / 2);
}

TEST_F(FmPlayer, OutputIsThreeTimesTheChipsFirstTwoChannels) {
  auto player = play(smf(96, {}), false, 96, 44100, {16384, -4096});
  std::vector<float> left(3), right(3);
  render_fm_song(*player, left.data(), right.data(), 3);
  EXPECT_EQ(left, std::vector<float>(3, 1.0f));  // 1.5, held to full scale
  EXPECT_EQ(right, std::vector<float>(3, -0.375f));
}

struct SelectionCase {
  const char* name;
  std::vector<std::pair<uint8_t, uint8_t>> controllers;
  TrackSelection expected;
};

TEST(TrackSelection, ControllersBeforePlaying) {
  const SelectionCase cases[] = {
      {"neither", {{7, 100}}, {true, false, false}},
      {"110 value 2", {{110, 2}}, {false, false, false}},
      {"111 value 127", {{111, 127}}, {false, false, false}},
      {"111 value 5", {{111, 5}}, {true, false, false}},
      {"110 value 4", {{110, 4}}, {true, false, false}},
      {"refused then selected", {{110, 2}, {110, 127}}, {true, false, false}},
      {"selected then refused", {{110, 4}, {110, 1}}, {false, false, false}},
      {"only the first refusal", {{110, 1}, {110, 127}, {110, 2}}, {true, false, false}},
      {"112 and 113", {{112, 3}, {113, 90}}, {true, true, true}},
  };
  for (const SelectionCase& c : cases) {
    Bytes events;
    for (auto [k, v] : c.controllers) events = concat({events, control(0, 3, k, v)});
    Bytes body = concat({events, end_of_track(), control(0, 3, 111, 127)});  // nothing after the end counts
    TrackSelection got = scan_track_selection(body);
    EXPECT_EQ(got.included, c.expected.included) << c.name;
    EXPECT_EQ(got.uses_112, c.expected.uses_112) << c.name;
    EXPECT_EQ(got.uses_113, c.expected.uses_113) << c.name;
  }
}

TEST_F(FmPlayer, SkippedTracksStaySilent) {
  auto player = play(smf(96, {track({control(0, 0, 110, 2), note_on(0, 0, 60), end_of_track(10)}),
                              track({control(0, 1, 111, 127), note_on(0, 1, 62), end_of_track(10)}),
                              track({note_on(0, 2, 64), end_of_track(10)})}));
  render(*player, 20);
  EXPECT_EQ(key_ons(), 1);
  EXPECT_EQ(player->voices().channel(2).voices.size(), 1u);
}

TEST_F(FmPlayer, ProgramAndVolumeByController) {
  auto player = play(smf(96, {track({control(0, 0, 112, 0), ev(0, {0xC0, 5}), control(1, 0, 112, 9),
                                     control(0, 1, 113, 0), control(0, 1, 7, 20), control(1, 1, 113, 100),
                                     ev(0, {0xC2, 7}), control(0, 2, 7, 30), end_of_track(10)})}));
  render(*player, 1);
  EXPECT_EQ(player->voices().channel(0).program, 0);  // the program change is ignored
  render(*player, 1);
  EXPECT_EQ(player->voices().channel(0).program, 9);
  EXPECT_EQ(player->voices().channel(1).volume, 0);  // controller 7 after 113 is ignored
  render(*player, 1);
  EXPECT_EQ(player->voices().channel(1).volume, 100);
  EXPECT_EQ(player->voices().channel(2).program, 0);  // this track uses 112 for every channel
  EXPECT_EQ(player->voices().channel(2).volume, 90);
}

// A note inside a loop begun with 116 (count) and ended with 117 127.
Bytes looped_note(uint8_t count) {
  return smf(96, {track({control(0, 0, 116, count), note_on(0, 0, 60), note_off(2, 0, 60), control(0, 0, 117, 127),
                         note_on(1, 0, 72), end_of_track(5)})});
}

TEST_F(FmPlayer, LoopPlaysItsSectionCountPlusOneTimes) {
  for (uint8_t count : {1, 2, 5}) {
    auto player = play(looped_note(count));
    render(*player, 100);
    EXPECT_EQ(key_ons(), count + 2) << int(count);  // the loop's passes and the note after it
    EXPECT_TRUE(player->finished());
  }
  auto forever = play(looped_note(0));
  render(*forever, 1000);
  EXPECT_GE(key_ons(), 300);
  EXPECT_FALSE(forever->finished());
}

// Controller 118 on the first track marks every track; 119 sends all back.
TEST_F(FmPlayer, LoopForEveryTrackFromOne) {
  auto player = play(smf(96, {track({control(2, 15, 118, 1), control(4, 15, 119, 127), end_of_track(1)}),
                              track({note_on(2, 0, 60), note_off(1, 0, 60), end_of_track(10)}),
                              track({note_on(3, 1, 64), note_off(0, 1, 64), end_of_track(10)})}));
  render(*player, 100);
  EXPECT_EQ(key_ons(), 4);
}

// A loop with no delay in it runs forever inside one tick; the player
// bounds it, and the other track still plays in time.
TEST_F(FmPlayer, ZeroDelayLoopDoesNotHang) {
  auto player = play(smf(96, {track({control(0, 0, 116, 0), control(0, 0, 117, 127), end_of_track()}),
                              track({note_on(10, 1, 60), note_on(10, 1, 62), note_on(10, 1, 64), end_of_track(10)})}));
  render(*player, 25);
  EXPECT_EQ(key_ons(), 2);
  render(*player, 10);
  EXPECT_EQ(key_ons(), 3);
  EXPECT_FALSE(player->finished());
}

TEST_F(FmPlayer, LoopFlagRewindsTheSong) {
  auto player = play(smf(96, {track({note_on(0, 0, 60), note_off(3, 0, 60), end_of_track(2)})}), true);
  render(*player, 30);  // six ticks a pass
  EXPECT_EQ(key_ons(), 5);
  EXPECT_FALSE(player->finished());
}

// Files that are not what they claim: each is refused or plays what it
// holds, and nothing reads past the bytes.
TEST_F(FmPlayer, MalformedFiles) {
  const Bytes good = smf(96, {track({note_on(0, 0, 60), end_of_track(5)})});
  Bytes huge_header = good;
  huge_header[4] = huge_header[5] = huge_header[6] = huge_header[7] = 0xFF;
  Bytes long_chunk = good;
  long_chunk[18] = 0x7F;  // the track chunk claims far more than there is
  const Bytes cases[] = {
      huge_header,
      long_chunk,
      Bytes(good.begin(), good.end() - 3),
      smf(96, {track({ev(0, {0x3C, 0x40})})}),                      // a data byte with no running status
      smf(96, {chunk("MTrk", {0x81, 0x80, 0x80})}),                 // a delta time that never ends
      smf(96, {track({ev(0, {0xFF, 0x51, 0x8F, 0xFF, 0xFF, 0x7F})})}),  // a meta length past the end
      smf(96, {track({ev(0, {0xF0, 0x7F})})}),                      // a system exclusive past the end
      smf(96, {track({ev(0, {0x90, 60})})}),                        // a note cut short
      smf(96, {chunk("XXXX", {1, 2, 3}), track({note_on(0, 0, 60)})}, 1),  // the one announced chunk is not a track
      smf(96, {track({note_on(0, 0, 60)})}, 5),                     // more tracks announced than there are
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Bytes& file = cases[i];
    auto player = create_fm_song_player(file.data(), file.size(), 1000, false,
                                        std::make_unique<RecordingChip>(&writes));
    ASSERT_TRUE(player) << i;
    std::vector<float> left(50), right(50);
    render_fm_song(*player.value(), left.data(), right.data(), left.size());
    EXPECT_TRUE(player.value()->finished()) << i;
  }
}

}  // namespace
}  // namespace tolmar
