#pragma once
// The sound module on a small world: a fresh data folder for the sound
// files, the cache, the settings of a plain single-player game, the viewed
// player as listener, the game's count of its voices empty with the module
// hearing it, and the mixer off or on over its hand-pulled output twin with
// the module's own start-up installing the done callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "actors/game_sound_services.h"
#include "actors/actors.h"
#include "actors/game_settings.h"
#include "actors/gamedef.h"
#include "actors/gamedef_tables.h"
#include "actors/player_record.h"
#include "actors/sound_voices.h"
#include "audio_fixture.h"
#include "engine/world.h"
#include "gamesound/gamesound.h"
#include "gamesound/sound_startup.h"
#include "gamesound/sounds.h"
#include "gamesound/taunts.h"
#include "runtime/cache.h"
#include "runtime/grp.h"
#include "sound/mixer.h"
#include "sound/sound_settings.h"
#include "sound_files.h"
#include "temp_dir.h"
#include "test_world.h"

namespace gstest {

using soundtest::Bytes;

enum class Audio { off, on };

// An 8-bit mono WAVE of `samples` samples at 11,025 Hz; it lasts until
// pulled through.
inline Bytes wave(size_t samples = 2000) {
  Bytes data(samples);
  for (size_t i = 0; i < samples; ++i) data[i] = static_cast<uint8_t>(128 + 60 * std::sin(i * 0.3));
  return soundtest::wav_file(1, 11025, 8, data);
}

struct SoundDefinition {
  const char* file = "S.WAV";
  int16_t low = 0;
  int16_t high = 0;
  uint8_t priority = 100;
  uint8_t flags = 0;
  int16_t offset = 0;
};

class GameSoundTest : public testing::Test {
 protected:
  GameSoundTest() : cwd_(dir_.path()) {}

  void SetUp() override {
    cache_.assign(4 << 20, 0);
    tolmar::cache_init(cache_.data(), static_cast<int32_t>(cache_.size()));
    reset_sound_tables();
    reset_settings();
    build_world();
    tolmar::install_gamesound_services();
    tolmar::set_soundfont_places_for_tests(std::vector<std::string>{});
    output_ = tolmar::install_manual_output();
  }

  void TearDown() override {
    tolmar::reset_audio_output_for_tests();
    tolmar::set_soundfont_places_for_tests(std::nullopt);
    tolmar::mixer_register_done_hook(nullptr);
    tolmar::set_sound_hearing(tolmar::SoundHearing{});
    tolmar::set_game_sound_services(tolmar::GameSoundServices{});
    tolmar::start_taunt_sounds(nullptr);
    for (int h = 0; h < tolmar::MAX_GROUP_HANDLES; ++h) tolmar::group_close_file(h);
    tolmar::group_close_archives();
    tolmar::group_archive_count = 0;
  }

  // Audio on: the effects start-up of the game, over the twin.
  void start_audio(Audio mode) {
    if (mode == Audio::off) return;
    testing::internal::CaptureStderr();
    tolmar::open_effects_output();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(tolmar::active_mixer(), nullptr);
  }

  // Defines sound n with the file written into the data folder.
  void define(int32_t n, const SoundDefinition& d, const Bytes& file = wave()) {
    std::snprintf(tolmar::sound_file_names[n], tolmar::SOUND_FILE_BYTES, "%s", d.file);
    tolmar::sound_pitch_low[n] = d.low;
    tolmar::sound_pitch_high[n] = d.high;
    tolmar::sound_priorities[n] = d.priority;
    tolmar::sound_flags[n] = d.flags;
    tolmar::sound_distance_offsets[n] = d.offset;
    if (!file.empty()) testsupport::write_file(dir_.file(d.file), file);
  }

  // A sprite in sector 0 (or the given one), straight into the world.
  int16_t sprite(int16_t index, int16_t picture, int32_t x, int32_t y, int32_t z = 0, int16_t sector = 0) {
    tolmar::SpriteRecord& s = tolmar::sprites[index];
    s = tolmar::SpriteRecord{};
    s.picnum = picture;
    s.x = x;
    s.y = y;
    s.z = z;
    s.sector_index = sector;
    s.statnum = 0;
    s.owner_sprite = -1;
    return index;
  }

  void listen_from(int32_t x, int32_t y, int32_t z = 0, int16_t yaw = 0, int16_t sector = 0) {
    tolmar::PlayerState& p = tolmar::players[0];
    p.prev_x = x;
    p.prev_y = y;
    p.prev_z = z;
    p.yaw = yaw;
    p.current_sector = sector;
  }

  // The mixer's voice with the handle, copied under the lock.
  std::optional<tolmar::MixerVoice> voice(int32_t handle) {
    tolmar::AudioMixer* mixer = tolmar::active_mixer();
    if (!mixer) return std::nullopt;
    std::lock_guard lock(mixer->mutex);
    for (const tolmar::MixerVoice& v : mixer->voices)
      if (v.handle == handle) return v;
    return std::nullopt;
  }

  // The gains the mixer's rule gives for an angle step and a pan distance.
  static std::pair<float, float> rule_gains(int32_t angle, int32_t distance) {
    tolmar::SideLevels levels = tolmar::positional_levels(angle, distance);
    return {levels.left / 255.0f, levels.right / 255.0f};
  }

  // Pulls output blocks and hands the finished voices back, as the game's
  // idle routine does, until the voice has ended (or the blocks run out).
  void play_out(int32_t handle, int blocks = 200) {
    for (int b = 0; b < blocks && tolmar::mixer_has_voice(handle); ++b) {
      output_->pull(1024);
      tolmar::deliver_finished_voices();
    }
  }

  // The game's ticks of the sound's voices, as the tick counts them down.
  static void count_down(int32_t ticks) {
    for (int32_t t = 0; t < ticks; ++t) tolmar::count_down_sound_voices();
  }

  std::vector<int16_t> owners(int32_t n) const {
    std::vector<int16_t> out;
    for (int32_t k = 0; k < tolmar::sound_cache[n].playing; ++k) out.push_back(tolmar::sound_sprite_voices[n][k].sprite);
    return out;
  }

  testsupport::TempDir dir_;
  testsupport::ScopedCwd cwd_;
  tolmar::ManualAudioBackend* output_ = nullptr;

 private:
  static void reset_sound_tables() {
    using namespace tolmar;
    for (auto& entry : sound_cache) entry = SoundCacheEntry{};
    for (auto& slots : sound_sprite_voices)
      for (auto& slot : slots) slot = SpriteVoiceSlot{};
    std::memset(sound_lengths, 0, sizeof sound_lengths);
    forget_sound_lengths();
    ambient_sounds_started = 0;
    std::memset(sound_file_names, 0, sizeof sound_file_names);
    std::memset(sound_pitch_low, 0, sizeof sound_pitch_low);
    std::memset(sound_pitch_high, 0, sizeof sound_pitch_high);
    std::memset(sound_priorities, 0, sizeof sound_priorities);
    std::memset(sound_flags, 0, sizeof sound_flags);
    std::memset(sound_distance_offsets, 0, sizeof sound_distance_offsets);
    std::memset(quote_texts, 0, sizeof quote_texts);
    script_from_group_only = 0;
  }

  static void reset_settings() {
    using namespace tolmar;
    fx_device = 0;
    music_device = 0;
    sound_toggle = music_toggle = voice_toggle = ambience_toggle = 1;
    num_voices = 32;
    num_channels = 2;
    num_bits = 16;
    mix_rate = 44100;
    fx_volume = 255;
    music_volume = 200;
    midi_port = 0x330;
    reverse_stereo = 0;
    uart_8250 = 0;
    game_settings = GameSettings{};
    game_settings.player_count = 1;
    game_settings.active_camera = -1;
    game_settings.show_messages = 1;
    start_player_chain(1);
    local_player = viewed_player = 0;
    for (auto& p : players) p = PlayerState{};
    actor_states[0] = ActorState{};
  }

  // One room 65,536 wide around the origin.
  static void build_world() {
    testworld::fill_engine_tables();
    testworld::clear_world();
    testworld::add_sector({{{-32768, -32768}, {32768, -32768}, {32768, 32768}, {-32768, 32768}}}, -65536, 8192);
  }

  std::vector<uint8_t> cache_;
};

}  // namespace gstest
