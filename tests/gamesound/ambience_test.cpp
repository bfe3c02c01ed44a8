// The AMBIENCE switch: the ambient sprites' mover counts their sounds the
// same whatever the switch says (the count is part of the lockstep), and the
// listener hears them only while it is on; switched off, the heard voices
// fall silent at the next positional update, and a loop comes back when it
// is switched on again. Other sounds of an ambient sprite are heard either
// way.
#include <mutex>

#include "actors/movement.h"
#include "actors/movers.h"
#include "actors/sprite_walk.h"
#include "actors/tick_state.h"
#include "gamesound_fixture.h"
#include "sound/mixer_state.h"

namespace gstest {
namespace {

using namespace tolmar;

constexpr int32_t RANGED = 40;
constexpr int32_t EVERYWHERE = 41;
constexpr uint8_t RANGED_FLAG = 0x02;
constexpr uint8_t EVERYWHERE_FLAG = 0x10;
constexpr int16_t AMBIENT_STATUS = 11;

class Ambience : public GameSoundTest {
 protected:
  void SetUp() override {
    GameSoundTest::SetUp();
    start_audio(Audio::on);
    listen_from(0, 0);
    reset_sprite_lists();
    int16_t own = allocate_sprite(0, STATUS_PLAYERS);
    sprites[own] = SpriteRecord{};
    sprites[own].picnum = PLAYER_PICTURE;
    sprites[own].sector_index = 0;
    sprites[own].statnum = STATUS_PLAYERS;
    sprites[own].extra = 100;
    sprites[own].owner_sprite = own;
    players[0].sprite = own;
    players[0].current_sector = 0;
  }

  // An ambient sprite of the mover at (x, 0), sound and hearing distance as given.
  int16_t ambient_sprite(int32_t sound, int16_t hitag, int32_t x = 1000) {
    int16_t s = allocate_sprite(0, AMBIENT_STATUS);
    sprites[s] = SpriteRecord{};
    sprites[s].picnum = AMBIENT_SOUND_PICTURE;
    sprites[s].sector_index = 0;
    sprites[s].statnum = AMBIENT_STATUS;
    sprites[s].x = x;
    sprites[s].lotag = static_cast<int16_t>(sound);
    sprites[s].hitag = hitag;
    sprites[s].owner_sprite = -1;
    actor_states[s] = ActorState{};
    return s;
  }

  // The mixer's voices of the sound.
  static int32_t heard(int32_t sound) {
    AudioMixer* mixer = active_mixer();
    if (!mixer) return 0;
    std::lock_guard lock(mixer->mutex);
    int32_t n = 0;
    for (const MixerVoice& v : mixer->voices) n += v.done_value == static_cast<uint32_t>(sound);
    return n;
  }
};

TEST_F(Ambience, TheMoverCountsAmbienceAlikeButItIsHeardOnlyWithTheSwitchOn) {
  for (int32_t toggle : {1, 0}) {
    SCOPED_TRACE(toggle);
    ambience_toggle = toggle;
    define(RANGED, {.flags = RANGED_FLAG});
    int16_t s = ambient_sprite(RANGED, 20000);
    move_ambient_sound_sprites();
    EXPECT_EQ(actor_states[s].script_temps[0], 1) << "playing, as the game counts it";
    EXPECT_EQ(owners(RANGED), std::vector<int16_t>{s});
    EXPECT_EQ(heard(RANGED), toggle);
    EXPECT_EQ(sound_sprite_voices[RANGED][0].voice > 0, toggle == 1);
    stop_all_sounds();
    deliver_finished_voices();
    delete_sprite(s);
  }
}

TEST_F(Ambience, SwitchedOffTheLoopFallsSilentAndComesBackWhenSwitchedOn) {
  define(RANGED, {.flags = static_cast<uint8_t>(RANGED_FLAG | SOUND_LOOPS)});
  int16_t s = ambient_sprite(RANGED, 20000);
  move_ambient_sound_sprites();
  ASSERT_EQ(heard(RANGED), 1);
  ambience_toggle = 0;
  update_positional_sounds();
  EXPECT_EQ(heard(RANGED), 0);
  EXPECT_EQ(owners(RANGED), std::vector<int16_t>{s}) << "still counted";
  EXPECT_EQ(sound_sprite_voices[RANGED][0].voice, 0);
  move_ambient_sound_sprites();
  EXPECT_EQ(heard(RANGED), 0) << "the mover starts nothing new while it plays";
  ambience_toggle = 1;
  update_positional_sounds();
  EXPECT_EQ(heard(RANGED), 1);
  EXPECT_GT(sound_sprite_voices[RANGED][0].voice, 0);
}

// The sounds heard everywhere: the mover's countdown runs either way, and the
// local player in the sprite's sector hears one only with the switch on.
TEST_F(Ambience, TheRandomAmbienceIsHeardOnlyWithTheSwitchOn) {
  for (int32_t toggle : {1, 0}) {
    SCOPED_TRACE(toggle);
    ambience_toggle = toggle;
    define(EVERYWHERE, {.flags = EVERYWHERE_FLAG});
    tic_random = 5;
    int16_t s = ambient_sprite(EVERYWHERE, 0);
    move_ambient_sound_sprites();
    EXPECT_EQ(actor_states[s].script_temps[4], 1040 + 5);
    EXPECT_EQ(heard(EVERYWHERE), toggle);
    EXPECT_EQ(sound_cache[EVERYWHERE].playing, 0) << "never counted";
    (void)mixer_drop_all_voices();
    deliver_finished_voices();
    delete_sprite(s);
  }
}

// A sector's own sounds (a door) start from its ambient sprite too; they are
// no ambience.
TEST_F(Ambience, OtherSoundsOfAnAmbientSpriteAreHeardWithTheSwitchOff) {
  ambience_toggle = 0;
  define(RANGED, {});
  int16_t s = ambient_sprite(RANGED, 20000);
  int32_t handle = play_sprite_sound(RANGED, s);
  EXPECT_GT(handle, 0);
  update_positional_sounds();
  EXPECT_EQ(mixer_has_voice(handle), 1);
}

}  // namespace
}  // namespace gstest
