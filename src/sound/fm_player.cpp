/*
 * Plays a MIDI song through an OPL chip, one output frame at a time. create_fm_song_player copies
 * and parses the file and calls start, which must come before render. For each frame, render runs
 * the ticks that are due and then takes one frame from the chip; a tick passes every active
 * track's due events to voices_. Tempo and the work budget are shared by all tracks, and a loop
 * controller in one track can move the others.
 */
#include "sound/fm_player.h"

#include <algorithm>
#include <limits>

namespace tolmar {

namespace {

// Microseconds per quarter note, which is 120 quarter notes a minute, until the song sets its own.
constexpr double DEFAULT_TEMPO = 500000.0;
// Bounds on the work of a render call, so that a song whose loop has no
// delay in it, or an absurd tempo, slows down rather than hangs the audio
// thread: events of a track per tick, and track visits plus events per
// output frame.
constexpr uint32_t MAX_TRACK_EVENTS_PER_TICK = 256;
constexpr uint64_t WORK_PER_FRAME = 512;
constexpr uint64_t WORK_PER_CALL = 65536;

constexpr uint8_t META_END_OF_TRACK = 0x2F;
constexpr uint8_t META_TEMPO = 0x51;

constexpr uint8_t VOLUME = 7;
constexpr uint8_t LOOP_END_VALUE = 127;

// Setting every channel gets before the song starts.
constexpr uint8_t CHANNEL_START[][2] = {{121, 0}, {100, 0}, {101, 0}, {6, 2}, {38, 0}, {10, 64}};

// Stops at 0; a plain unsigned subtraction could wrap and hand out a huge budget.
void spend(uint64_t& work, uint64_t amount) { work -= std::min(work, amount); }

}  // namespace

// voices_ is built from *chip_, so the class must declare chip_ before voices_: members are
// initialized in declaration order.
FmSongPlayer::FmSongPlayer(std::vector<uint8_t> song, std::unique_ptr<OplChip> chip, std::vector<Timbre> timbres)
    : song_(std::move(song)), chip_(std::move(chip)), voices_(*chip_, std::move(timbres)) {}

// Output frames per tick: at 48000 Hz, tempo 500000 and 480 ticks a quarter, 24000 / 480 = 50.
double FmSongPlayer::samples_per_tick() const {
  return static_cast<double>(rate_) * tempo_ / 1000000.0 / ticks_per_quarter_;
}

void FmSongPlayer::start(const SmfLayout& layout, uint32_t rate, bool loop) {
  ticks_per_quarter_ = layout.ticks_per_quarter;
  rate_ = rate;
  loop_ = loop;
  voices_.reset_chip(rate);
  voices_.reset_fm_voices();
  for (int channel = 0; channel < MIDI_CHANNELS; ++channel)
    for (const auto& [controller, value] : CHANNEL_START) voices_.fm_channel_control_change(channel, controller, value);
  for (std::span<const uint8_t> bytes : layout.tracks) {
    SmfTrack track;
    track.bytes = bytes;
    // Must come before rewind, which reads selection.included to decide whether the track plays.
    track.selection = scan_track_selection(bytes);
    rewind(track);
    tracks_.push_back(track);
  }
  tempo_ = DEFAULT_TEMPO;
  countdown_ = 0.0;
  finished_ = false;
}

// Puts the track at its first event, with that event's delta as the wait. A track that is not
// included, or whose first delta cannot be read, stays inactive. The tempo and the voices are left
// alone, so a repeated song goes on with the last tempo set.
void FmSongPlayer::rewind(SmfTrack& track) {
  track.position = 0;
  std::optional<uint32_t> delta = read_variable_length(track.bytes, track.position);
  track.ticks = delta.value_or(0);
  track.active = delta && track.selection.included;
  track.running_status = 0;
  track.loop_point.reset();
  track.loop_count = 0;
}

void FmSongPlayer::render(float* left, float* right, size_t frames) {
  // The budget for 1024 frames is 1024 * 512 + 65536 = 589824; a frame count that would overflow
  // the sum gets the largest value instead.
  work_left_ = frames > (std::numeric_limits<uint64_t>::max() - WORK_PER_CALL) / WORK_PER_FRAME
                   ? std::numeric_limits<uint64_t>::max()
                   : frames * WORK_PER_FRAME + WORK_PER_CALL;
  for (size_t i = 0; i < frames; ++i) {
    // Fractions carry over: at 2.5 frames a tick, ticks run at frames 0, 3 and 5. Below 1 frame a
    // tick, several run in one frame.
    while (countdown_ <= 0.0 && !finished_) {
      if (work_left_ == 0) {
        countdown_ = 0.0;  // the ticks not run are dropped, not owed
        break;
      }
      run_tick();
      // Read after the tick has run, so a tempo event already sets the length of its own tick.
      countdown_ += samples_per_tick();
    }
    countdown_ -= 1.0;
    OplFrame frame = chip_->generate();
    // The gain of 3 turns a chip value of 8192 into 0.75; values beyond about 10922 are clipped.
    left[i] = std::clamp(3.0f * frame.left / 32768.0f, -1.0f, 1.0f);
    right[i] = std::clamp(3.0f * frame.right / 32768.0f, -1.0f, 1.0f);
  }
}

void render_fm_song(FmSongPlayer& player, float* left, float* right, size_t frames) {
  player.render(left, right, frames);
}

void FmSongPlayer::run_tick() {
  // Charged even when no track is active, so a looping song without events still uses up the
  // budget.
  spend(work_left_, 1 + tracks_.size());
  for (SmfTrack& track : tracks_) {
    if (!track.active) continue;
    run_track_events(track);
    // Due events run first, so a delta of 3 fires three ticks later. Tracks held back by a bound
    // fall below 0, hence the <= 0 test; the next delta replaces the count, so lateness is not
    // made up.
    --track.ticks;
  }
  if (std::any_of(tracks_.begin(), tracks_.end(), [](const SmfTrack& t) { return t.active; })) return;
  if (loop_) {
    for (SmfTrack& track : tracks_) rewind(track);
  } else {
    finished_ = true;  // what the chip still sounds rings on
  }
}

// Events left over by a bound wait for the next tick.
void FmSongPlayer::run_track_events(SmfTrack& track) {
  for (uint32_t events = 0; track.active && track.ticks <= 0 && events < MAX_TRACK_EVENTS_PER_TICK && work_left_ > 0;
       ++events) {
    spend(work_left_, 1);
    // Also clears a mark left by another track's LOOP_END_ALL, whose jump has already placed this
    // track at an event.
    track.jumped = false;
    run_event(track);
    // A track sent back to its loop point stands at an event, not a delta.
    if (!track.active || track.jumped) continue;
    std::optional<uint32_t> delta = read_variable_length(track.bytes, track.position);
    if (delta) track.ticks = *delta;
    else track.active = false;
  }
}

void FmSongPlayer::run_event(SmfTrack& track) {
  std::optional<MidiEvent> event = read_midi_event(track.bytes, track.position, track.running_status);
  if (!event) {
    track.active = false;
    return;
  }
  if (event->kind == MidiEventKind::Meta) run_meta(track, *event);
  else if (event->kind == MidiEventKind::Channel) run_channel_message(track, *event);
}

void FmSongPlayer::run_meta(SmfTrack& track, const MidiEvent& event) {
  if (event.meta_type == META_END_OF_TRACK) {
    track.active = false;
  } else if (event.meta_type == META_TEMPO && event.meta_data.size() >= 3) {
    uint32_t tempo = uint32_t(event.meta_data[0]) << 16 | uint32_t(event.meta_data[1]) << 8 | event.meta_data[2];
    // Bytes 07 A1 20 give 500000. A tempo of 0 would make ticks zero frames long, and render would
    // run them until its budget was gone.
    if (tempo != 0) tempo_ = tempo;
  }
}

void FmSongPlayer::run_channel_message(SmfTrack& track, const MidiEvent& event) {
  int channel = event.status & 0x0F;
  uint8_t a = event.data[0], b = event.data[1];
  switch (event.status >> 4) {
    case 0x8:
      voices_.note_off(channel, a);
      break;
    case 0x9:
      // In MIDI a note-on with velocity 0 means note-off.
      if (b == 0) voices_.note_off(channel, a);
      else voices_.note_on(channel, a, b);
      break;
    case 0xB:
      run_controller(track, channel, a, b);
      break;
    case 0xC:
      // A track that uses controller 112 takes its programs from there and ignores ordinary
      // program changes; 113 and volume work alike.
      if (!track.selection.uses_112) voices_.set_program(channel, a);
      break;
    case 0xE:
      voices_.pitch_bend(channel, a, b);
      break;
    default:  // key and channel pressure
      break;
  }
}

void FmSongPlayer::run_controller(SmfTrack& track, int channel, uint8_t controller, uint8_t value) {
  switch (controller) {
    case VOLUME:
      if (!track.selection.uses_113) voices_.fm_channel_control_change(channel, controller, value);
      break;
    case SELECT_TRACK:
    case SKIP_TRACK:
    case UNUSED_114:
    case UNUSED_115:
      // Dropped here so that the default case does not pass them to the voices.
      break;
    case PROGRAM_BY_CONTROLLER:
      if (track.selection.uses_112) voices_.set_program(channel, value);
      break;
    case VOLUME_BY_CONTROLLER:
      if (track.selection.uses_113) voices_.set_volume(channel, value);
      break;
    case LOOP_START:
      set_loop_point(track, track, value);
      break;
    case LOOP_START_ALL:
      for (SmfTrack& each : tracks_) set_loop_point(each, track, value);
      break;
    case LOOP_END:
      // A count of 2 jumps back twice, so the passage sounds three times; the third time the count
      // is 0 and the track goes on.
      if (value == LOOP_END_VALUE && track.loop_count != 0) return_to_loop_point(track);
      break;
    case LOOP_END_ALL:
      // The count of the track holding the event decides for all of them; tracks without a loop
      // point stay where they are.
      if (value == LOOP_END_VALUE && track.loop_count != 0)
        for (SmfTrack& each : tracks_) return_to_loop_point(each);
      break;
    default:
      voices_.fm_channel_control_change(channel, controller, value);
      break;
  }
}

// The loop point is kept as an event and the ticks before it. The track
// whose event runs stands at the delta time after it, so that is read ahead.
void FmSongPlayer::set_loop_point(SmfTrack& track, const SmfTrack& current, uint8_t count) {
  // Other tracks already stand at their next event, so their position and remaining ticks are kept
  // unchanged.
  TrackLoopPoint point{track.position, track.ticks, track.running_status};
  if (&track == &current) {
    std::optional<uint32_t> delta = read_variable_length(track.bytes, point.position);
    point.ticks = delta.value_or(0);
    if (!delta) point.position = track.bytes.size();
  }
  track.loop_point = point;
  // -1 means endless: it is not 0, and return_to_loop_point counts down only positive values.
  track.loop_count = count == 0 ? -1 : count;
}

void FmSongPlayer::return_to_loop_point(SmfTrack& track) {
  if (!track.loop_point) return;
  if (track.loop_count > 0) --track.loop_count;
  track.position = track.loop_point->position;
  track.ticks = track.loop_point->ticks;
  track.running_status = track.loop_point->running_status;
  // A track that had already ended plays again when another track's loop takes it back.
  track.active = track.selection.included;
  track.jumped = true;
}

Result<std::unique_ptr<FmSongPlayer>> create_fm_song_player(const uint8_t* data, size_t length, uint32_t rate,
                                                            bool loop, std::unique_ptr<OplChip> chip) {
  std::vector<Timbre> timbres = copy_timbre_bank();
  if (timbres.empty()) return Error{"no timbre bank"};
  if (!data) return Error{"not a MIDI file"};
  std::vector<uint8_t> song(data, data + length);
  Result<SmfLayout> layout = read_smf_layout(song);
  if (!layout) return layout.error();
  if (!chip) chip = make_opl3_chip();
  // Moving the vector keeps its buffer, so the layout's track spans stay valid for as long as the
  // player holds the song.
  std::unique_ptr<FmSongPlayer> player(new FmSongPlayer(std::move(song), std::move(chip), std::move(timbres)));
  player->start(layout.value(), rate, loop);
  return player;
}

}  // namespace tolmar
