// The SoundFont synthesizer and its MIDI file player on FluidSynth: the only
// file of this folder that includes its header.
#include <fluidsynth.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "sound/soundfont.h"

namespace tolmar {

// Owns one synthesizer and its settings. Copying is disabled because two copies would free the
// same handles. The destructor accepts a half-built object, which is what load_soundfont drops
// when a step fails.
struct SoundFont {
  std::string path;
  double rate = 0.0;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;

  SoundFont() = default;
  SoundFont(const SoundFont&) = delete;
  SoundFont& operator=(const SoundFont&) = delete;
  ~SoundFont() {
    // The synthesizer goes first, since it was created from the settings and may still use them.
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

namespace {

constexpr int BLOCK_SIZE = 64;
constexpr int POLYPHONY = 64;
constexpr int RENDER_CHUNK = 1 << 16;

void drop_library_message(int, const char*, void*) {}

// The library's own messages would interleave with the program's lines;
// a SoundFont it refuses is passed over silently.
void silence_library() {
  static std::once_flag once;
  // Runs on the first load only, before that load makes its other library calls, so their messages
  // are dropped as well.
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
      fluid_set_log_function(level, drop_library_message, nullptr);
  });
}

bool configure(fluid_settings_t* settings, double rate) {
  // Casting a double beyond the range of int32_t is undefined, hence the clamp first. The cast
  // drops the fraction: 44100.7 is set as 44100.
  double clamped = std::clamp(rate, double(INT32_MIN), double(INT32_MAX));
  // The chain stops at the first setting refused. The "sample" timing source ties the player's
  // clock to rendered audio; on the system timer a song would run on while nothing is rendered.
  return fluid_settings_setnum(settings, "synth.sample-rate", static_cast<int32_t>(clamped)) == FLUID_OK &&
         fluid_settings_setint(settings, "audio.period-size", BLOCK_SIZE) == FLUID_OK &&
         fluid_settings_setint(settings, "synth.polyphony", POLYPHONY) == FLUID_OK &&
         fluid_settings_setint(settings, "synth.reverb.active", 1) == FLUID_OK &&
         fluid_settings_setint(settings, "synth.chorus.active", 1) == FLUID_OK &&
         fluid_settings_setstr(settings, "player.timing-source", "sample") == FLUID_OK;
}

// A song on the shared synthesizer: the player advances as the synthesizer
// renders, so the song moves only while the mixer renders it.
class FluidSong final : public SoundFontSong {
 public:
  FluidSong(std::shared_ptr<SoundFont> font, fluid_player_t* player) : font_(std::move(font)), player_(player) {}
  FluidSong(const FluidSong&) = delete;
  FluidSong& operator=(const FluidSong&) = delete;
  ~FluidSong() override {
    // The player works on the synthesizer, so it is stopped and deleted here, while font_ still
    // holds it; members are released only after this body.
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    fluid_synth_system_reset(font_->synth);  // nothing of this song sounds on into the next
  }

  void play() override { fluid_player_play(player_); }

  void render(float* left, float* right, size_t frames) override {
    while (frames > 0) {
      // The library takes the count as an int, so long requests are split: 100,000 frames become
      // 65,536 and 34,464.
      int n = static_cast<int>(std::min<size_t>(frames, RENDER_CHUNK));
      // Offset 0 and step 1 on each side fill two separate buffers instead of one interleaved one.
      fluid_synth_write_float(font_->synth, n, left, 0, 1, right, 0, 1);
      left += n;
      right += n;
      frames -= static_cast<size_t>(n);
    }
  }

 private:
  std::shared_ptr<SoundFont> font_;
  fluid_player_t* player_;
};

}  // namespace

std::shared_ptr<SoundFont> load_soundfont(const std::string& path, double rate) {
  silence_library();
  auto font = std::make_shared<SoundFont>();
  font->path = path;
  font->rate = rate;
  font->settings = new_fluid_settings();
  // An early return drops the only reference, and the destructor frees whatever was created so
  // far.
  if (!font->settings || !configure(font->settings, rate)) return nullptr;
  font->synth = new_fluid_synth(font->settings);
  // The 1 resets the presets, so the MIDI channels take their instruments from this font.
  if (!font->synth || fluid_synth_sfload(font->synth, path.c_str(), 1) == FLUID_FAILED) return nullptr;
  return font;
}

std::shared_ptr<SoundFont> soundfont_at_rate(std::shared_ptr<SoundFont> font, double rate) {
  // Exact comparison works because `rate` keeps the requested value, not the truncated one given
  // to the library. A null font comes back as null.
  if (!font || font->rate == rate) return font;
  return load_soundfont(font->path, rate);
}

Result<std::unique_ptr<SoundFontSong>> prepare_soundfont_song(std::shared_ptr<SoundFont> font,
                                                              std::span<const uint8_t> song, bool loop) {
  // The font must not be null, as it is used at once.
  fluid_player_t* player = new_fluid_player(font->synth);
  if (!player) return Error{"cannot create a MIDI player"};
  if (fluid_player_add_mem(player, song.data(), song.size()) != FLUID_OK) {
    delete_fluid_player(player);
    return Error{"the MIDI player refused the song"};
  }
  // -1 repeats without end; without this call the song plays once.
  if (loop) fluid_player_set_loop(player, -1);
  // From here the FluidSong owns the player; before this, a failure path must delete it itself.
  return std::unique_ptr<SoundFontSong>(std::make_unique<FluidSong>(std::move(font), player));
}

}  // namespace tolmar
