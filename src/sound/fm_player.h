#pragma once
// The FM song player: a Standard MIDI File played on the OPL3 chip with the
// game's timbre bank, honouring the songs' own track-selection controllers
// (110..113) and loop controllers (116..119).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "runtime/result.h"
#include "sound/fm_voices.h"
#include "sound/midi_events.h"
#include "sound/mixer_state.h"
#include "sound/opl_chip.h"

namespace tolmar {

// Where a track goes back to when its loop ends: an event and the ticks
// still to wait for it.
struct TrackLoopPoint {
  size_t position = 0;
  int64_t ticks = 0;
  uint8_t running_status = 0;
};

struct SmfTrack {
  std::span<const uint8_t> bytes;
  size_t position = 0;  // the next event, or the next delta time just after an event ran
  int64_t ticks = 0;    // ticks until the next event
  uint8_t running_status = 0;
  bool active = false;
  TrackSelection selection;
  std::optional<TrackLoopPoint> loop_point;
  int32_t loop_count = 0;  // -1: forever
  bool jumped = false;     // the event just run moved the track to its loop point
};

class FmSongPlayer final : public MusicSource {
 public:
  FmSongPlayer(std::vector<uint8_t> song, std::unique_ptr<OplChip> chip, std::vector<Timbre> timbres);
  FmSongPlayer(const FmSongPlayer&) = delete;
  FmSongPlayer& operator=(const FmSongPlayer&) = delete;

  void render(float* left, float* right, size_t frames) override;

  bool finished() const { return finished_; }
  double samples_per_tick() const;
  const FmVoices& voices() const { return voices_; }
  const std::vector<SmfTrack>& tracks() const { return tracks_; }

 private:
  friend Result<std::unique_ptr<FmSongPlayer>> create_fm_song_player(const uint8_t*, size_t, uint32_t, bool,
                                                                      std::unique_ptr<OplChip>);
  void start(const SmfLayout& layout, uint32_t rate, bool loop);
  void rewind(SmfTrack& track);
  void run_tick();
  void run_track_events(SmfTrack& track);
  void run_event(SmfTrack& track);
  void run_channel_message(SmfTrack& track, const MidiEvent& event);
  void run_controller(SmfTrack& track, int channel, uint8_t controller, uint8_t value);
  void set_loop_point(SmfTrack& track, const SmfTrack& current, uint8_t count);
  void return_to_loop_point(SmfTrack& track);
  void run_meta(SmfTrack& track, const MidiEvent& event);

  std::vector<uint8_t> song_;
  std::unique_ptr<OplChip> chip_;
  FmVoices voices_;
  std::vector<SmfTrack> tracks_;
  uint16_t ticks_per_quarter_ = 1;
  double tempo_ = 500000.0;  // microseconds per quarter note
  double countdown_ = 0.0;   // output frames until the next tick
  uint32_t rate_ = 0;
  bool loop_ = false;
  bool finished_ = false;
  uint64_t work_left_ = 0;  // track visits and events this render call may still take
};

// A player over a copy of the song and of the shared timbre bank, on the
// given chip (the emulator when none), set up to render at `rate` frames a
// second; it fails without a timbre bank or for a file it cannot play.
Result<std::unique_ptr<FmSongPlayer>> create_fm_song_player(const uint8_t* data, size_t length, uint32_t rate,
                                                            bool loop, std::unique_ptr<OplChip> chip = nullptr);

// Fills both buffers with `frames` samples of the song, advancing it.
void render_fm_song(FmSongPlayer& player, float* left, float* right, size_t frames);

}  // namespace tolmar
