// The actor record beside each sprite, sprite creation and the picture queries.
#include "actors/actors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "actors/actor_seams.h"
#include "actors/gamedef.h"
#include "engine/automap_bits.h"
#include "script_fixture.h"
#include "sound_hearing_fake.h"
#include "test_world.h"

using namespace tolmar;

namespace {

// The sound hooks set in SetUp capture nothing, so they reach this list through a function. It
// outlives a single test, which is why SetUp empties it.
std::vector<std::pair<int32_t, int32_t>>& played() {
  static std::vector<std::pair<int32_t, int32_t>> sounds;  // (sound, sprite or -1 for global)
  return sounds;
}

class ActorRecord : public scripttest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    testworld::build_two_rooms();
    clear_automap_bits();
    std::memset(actor_states, 0, sizeof actor_states);
    // With these tables zeroed no picture has compiled code or an enemy kind. A test that needs
    // either must compile its script after SetUp has run.
    std::memset(actor_code_by_picture, 0, sizeof actor_code_by_picture);
    std::memset(actor_kind_by_picture, 0, sizeof actor_kind_by_picture);
    played().clear();
    soundfake::clear_voices();
    SoundHearing hearing{};
    // Both hooks append to one list, so the order of mixed sprite and global sounds can be checked
    // too. A global sound is logged with -1 because 0 is a valid sprite number.
    hearing.start_voice = [](int32_t s, int16_t sprite, int32_t, int32_t, int32_t) {
      played().push_back({s, sprite});
      return 1;
    };
    hearing.start_global_voice = [](int32_t s) {
      played().push_back({s, -1});
      return 1;
    };
    set_sound_hearing(hearing);
  }
  void TearDown() override {
    soundfake::hear_nothing();
    ScriptTest::TearDown();
  }
  // A parent sprite standing in sector 0 with its own floor and ceiling.
  int16_t parent() {
    int16_t p = allocate_sprite(0, 0);
    // The picture and the two heights differ from everything create() passes, so finding them in a
    // new sprite's record shows that they came from its owner.
    sprites[p].picnum = 555;
    actor_states[p].floor_under = 4096;
    actor_states[p].ceiling_under = -4096;
    return p;
  }
  // The numeric arguments differ from one another, so two swapped fields would fail a comparison.
  // The point stays the same whichever sector is passed.
  int16_t create(int16_t picture, int16_t owner, int16_t sector = 1, int8_t status = 5) {
    return create_sprite(sector, 1500, 500, -256, picture, -8, 32, 40, 512, 300, -70, owner, status);
  }
};

TEST_F(ActorRecord, CreatedSpriteWithoutHeader) {
  int16_t p = parent();
  // Read after parent(), which takes a free slot itself. The next creation must use the slot that
  // now heads the free list.
  int16_t next = status_list_head[FREE_LIST];
  actor_states[next].hit_angle = 123;  // kept by the new sprite
  int16_t s = create(900, p);
  ASSERT_EQ(s, next);
  const SpriteRecord& r = sprites[s];
  EXPECT_EQ(r.x, 1500);
  EXPECT_EQ(r.y, 500);
  EXPECT_EQ(r.z, -256);
  EXPECT_EQ(r.picnum, 900);
  EXPECT_EQ(r.shade, -8);
  EXPECT_EQ(r.xrepeat, 32);
  EXPECT_EQ(r.yrepeat, 40);
  EXPECT_EQ(r.ang, 512);
  EXPECT_EQ(r.vel_x, 300);
  // The two speeds passed are 300 and -70, the forward and the vertical one, so the middle
  // component starts at 0.
  EXPECT_EQ(r.vel_y, 0);
  EXPECT_EQ(r.vel_z, -70);
  EXPECT_EQ(r.owner_sprite, p);
  EXPECT_EQ(r.cstat, 0);
  EXPECT_EQ(r.remap, 0);
  EXPECT_EQ(r.clipdist, 0);
  EXPECT_EQ(r.lotag, 0);
  EXPECT_EQ(r.hitag, 0);
  EXPECT_EQ(r.extra, 0);
  EXPECT_EQ(r.sector_index, 1);
  EXPECT_EQ(r.statnum, 5);
  EXPECT_EQ(status_list_head[5], s);
  EXPECT_EQ(sector_list_head[1], s);
  const ActorState& a = actor_states[s];
  EXPECT_EQ(a.hit_weapon_picture, 555);
  // -1 means that no hit is pending. Zero would not do, because a hit of damage 0 is a valid mark,
  // as a shrink blast leaves.
  EXPECT_EQ(a.hit_damage, -1);
  EXPECT_EQ(a.hit_owner, p);
  EXPECT_EQ(a.stay_sector, -1);
  EXPECT_EQ(a.floor_under, 4096);
  EXPECT_EQ(a.ceiling_under, -4096);
  EXPECT_EQ(a.prev_x, 1500);
  EXPECT_EQ(a.prev_y, 500);
  EXPECT_EQ(a.prev_z, -256);
  EXPECT_EQ(a.script_temps[TEMP_ACTION], 0);
  EXPECT_EQ(a.script_temps[TEMP_MOVE], 0);
  EXPECT_EQ(a.hit_angle, 123);
}

TEST_F(ActorRecord, CreatedSpriteTakesItsHeader) {
  // The action fills cells 1 to 5 and the move cells 6 and 7, so A is 1 and M is 6. The header
  // then supplies strength 30 and the move flags 1 | 2 = 3, which end up in hitag.
  compile_text("action A 1 2\nmove M 3\nactor 1680 30 A M 1 2\nenda\n");
  int16_t p = parent();
  int16_t s = create(1680, p);
  ASSERT_GE(s, 0);
  EXPECT_EQ(sprites[s].extra, 30);
  EXPECT_EQ(sprites[s].hitag, 3);
  EXPECT_EQ(actor_states[s].script_temps[TEMP_ACTION], 1);
  EXPECT_EQ(actor_states[s].script_temps[TEMP_MOVE], 6);
}

TEST_F(ActorRecord, ReusedSlotIsReset) {
  int16_t p = parent();
  int16_t s = create(900, p);
  // The reference names the array slot and not the sprite, so it stays usable after the removal.
  // The later check that the same slot came back is what gives the comparisons through it their
  // meaning.
  ActorState& a = actor_states[s];
  a.floor_probe_countdown = 5;
  a.move_result = 9;
  a.saved_palette = 3;
  a.shown_picture = 4;
  a.sleep_timer = 7;
  a.target_x = a.target_y = 8;
  for (int64_t& t : a.script_temps) t = 99;
  remove_sprite(s);
  int16_t again = create(900, p);
  ASSERT_EQ(again, s);
  EXPECT_EQ(a.floor_probe_countdown, 0);
  EXPECT_EQ(a.move_result, 0);
  EXPECT_EQ(a.saved_palette, 0);
  EXPECT_EQ(a.shown_picture, 0);
  EXPECT_EQ(a.sleep_timer, 0);
  EXPECT_EQ(a.target_x, 0);
  EXPECT_EQ(a.target_y, 0);
  for (int64_t t : a.script_temps) EXPECT_EQ(t, 0);
}

TEST_F(ActorRecord, OverheadMapBitFollowsTheSector) {
  int16_t p = parent();
  automap_sectors_seen[0] = 0x2;  // sector 1 seen
  int16_t seen = create(900, p, 1);
  int16_t unseen = create(900, p, 0);
  // One bit per sprite, eight to a byte: sprite 10 would be bit 2 of byte 1. The sprite in sector
  // 0 must stay unmarked because only bit 1 of the sector map was set.
  EXPECT_TRUE(automap_sprites_seen[seen >> 3] & (1 << (seen & 7)));
  EXPECT_FALSE(automap_sprites_seen[unseen >> 3] & (1 << (unseen & 7)));
}

TEST_F(ActorRecord, NoFreeSlotOrBadSectorEndsTheGame) {
  int16_t p = parent();
  // Valid sector numbers end at MAX_SECTORS - 1, so this is the first one refused. The second
  // failure below comes from an empty free list and gives the same text.
  EXPECT_EQ(create(900, p, MAX_SECTORS), -1);
  while (status_list_head[FREE_LIST] >= 0) allocate_sprite(0, 0);
  EXPECT_EQ(create(900, p), -1);
  ASSERT_EQ(scripttest::exit_calls().size(), 2u);
  for (const auto& call : scripttest::exit_calls()) {
    EXPECT_EQ(call.text, " Too many sprites spawned.");
    EXPECT_EQ(call.code, GameExitCode::Failure);
  }
}

TEST_F(ActorRecord, FindLocator) {
  // New sprites go to the front of their status list, so b is met before a. With equal lotags only
  // the sector argument can tell them apart, and -1 accepts either sector.
  int16_t a = allocate_sprite(0, LOCATOR_STATUS);
  int16_t b = allocate_sprite(1, LOCATOR_STATUS);
  sprites[a].lotag = 4;
  sprites[b].lotag = 4;
  EXPECT_EQ(find_locator(4, -1), b);  // the list's head comes first
  EXPECT_EQ(find_locator(4, 0), a);
  EXPECT_EQ(find_locator(4, 1), b);
  EXPECT_EQ(find_locator(5, -1), -1);
}

TEST_F(ActorRecord, PictureSets) {
  EXPECT_TRUE(picture_is_enemy(1682));
  EXPECT_TRUE(picture_is_enemy(4740));
  EXPECT_FALSE(picture_is_enemy(1821));
  EXPECT_FALSE(picture_is_enemy(-5));
  SpriteRecord item{};
  item.picnum = 1348;
  EXPECT_TRUE(picture_is_inventory(item));
  item.picnum = 54;
  EXPECT_FALSE(picture_is_inventory(item));
  // The switch query takes a sprite number where the enemy query takes a picture, so one sprite is
  // given each picture in turn.
  int16_t s = allocate_sprite(0, 0);
  for (auto [picture, is_switch] : {std::pair{130, true}, {131, false}, {141, true}, {865, true}, {1157, false}}) {
    sprites[s].picnum = static_cast<int16_t>(picture);
    EXPECT_EQ(picture_is_wall_switch(s), is_switch) << picture;
  }
  EXPECT_FALSE(picture_is_wall_switch(-1));
}

TEST_F(ActorRecord, UseractorKindMakesAnEnemy) {
  // The first number of a useractor is its kind and the second its picture. Kinds 1 and 2 count as
  // enemies; kind 0 and a plain actor do not.
  compile_text("useractor 0 4000\nenda\nuseractor 1 4001\nenda\nuseractor 2 4002\nenda\nactor 4003\nenda\n");
  EXPECT_FALSE(picture_is_enemy(4000));
  EXPECT_TRUE(picture_is_enemy(4001));
  EXPECT_TRUE(picture_is_enemy(4002));
  EXPECT_FALSE(picture_is_enemy(4003));
  SpriteRecord r{};
  r.picnum = 4001;
  EXPECT_TRUE(sprite_is_enemy(r));
}

struct SightCase {
  int16_t picture;
  uint8_t remap;
  std::vector<std::pair<int32_t, int32_t>> sounds;  // sprite -1 = global
};

TEST_F(ActorRecord, FirstSightSounds) {
  int16_t s = allocate_sprite(0, 1);
  // The expected lists contain the sprite number, so the table can only be built once the sprite
  // exists. Remap matters for some pictures: 2710 plays 102 with remap 1 but 294 with 0, and 4740
  // plays two sounds in a fixed order.
  const SightCase cases[] = {
      {1680, 0, {{111, s}}}, {1744, 0, {{111, s}}}, {1821, 0, {{141, s}}}, {1880, 0, {{131, s}}},
      {1921, 0, {{136, s}}}, {1960, 0, {{126, s}}}, {2045, 0, {{121, s}}}, {2165, 0, {{117, s}}},
      {2370, 0, {{26, s}}},  {2420, 0, {{146, s}}}, {2630, 0, {{97, -1}}}, {2710, 1, {{102, -1}}},
      {2710, 0, {{294, -1}}}, {2760, 1, {{151, -1}}}, {2760, 2, {{284, -1}}},
      {4740, 1, {{342, -1}, {371, -1}}}, {4741, 0, {{371, -1}}}, {1682, 0, {}}, {900, 0, {}},
  };
  for (const SightCase& c : cases) {
    played().clear();
    sprites[s].picnum = c.picture;
    sprites[s].remap = c.remap;
    sprites[s].extra = 10;
    play_first_sight_sound(s);
    EXPECT_EQ(played(), c.sounds) << c.picture << " remap " << int(c.remap);
    played().clear();
    // The same picture without health must be silent, so every row is checked twice.
    sprites[s].extra = 0;
    play_first_sight_sound(s);
    EXPECT_TRUE(played().empty()) << c.picture;
  }
}

}  // namespace
