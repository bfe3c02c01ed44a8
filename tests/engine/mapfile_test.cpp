/*
 * Checks loading and saving of map files against bytes made outside the engine, against the
 * engine's own output and against damaged input. A Python script writes a two-room map of known
 * layout, and most tests load it whole or after editing bytes at computed offsets. Results are
 * read from the engine's global arrays, so each test starts from a cleared world in its own
 * temporary directory. A refused load must leave those arrays and the caller's start values as
 * they were.
 */
#include "engine/mapfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/automap_bits.h"
#include "engine/geometry.h"
#include "engine/world.h"
#include "runtime/grp.h"
#include "temp_dir.h"
#include "test_world.h"

using namespace tolmar;
using testworld::sector_list;
using testworld::status_list;
using testsupport::ScopedCwd;
using testsupport::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// An independent writer: python's struct module with the record formats.
// Two rooms joined by a portal and three sprites of status 1, 1, 2. Every
// field that is not structural holds 10 + its field number, so a field read
// from the wrong offset shows.
constexpr const char* PYTHON_MAP_WRITER = R"(import struct, sys
SECTOR = '<hhiiHHhhbBBBhhbBBBBBhhh'
WALL = '<iihhhHhhbBBBBBhhh'
SPRITE = '<iiiHhbBBBBBbbhhhhhhhhhh'
assert [struct.calcsize(f) for f in (SECTOR, WALL, SPRITE)] == [40, 32, 44]
def record(fmt, fixed):
    return struct.pack(fmt, *[fixed.get(k, 10 + k) for k in range(len(fmt) - 1)])
path, start_x, start_sector = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
out = struct.pack('<iiiihhh', 7, start_x, 500, -1024, 512, start_sector, 2)
out += record(SECTOR, {0: 0, 1: 4, 2: -8192, 3: 0})
out += record(SECTOR, {0: 4, 1: 4, 2: -8192, 3: 1024})
out += struct.pack('<h', 8)
for first, x0, portal_offset, other in ((0, 0, 1, 7), (4, 1024, 3, 1)):
    pts = [(x0, 0), (x0 + 1024, 0), (x0 + 1024, 1024), (x0, 1024)]
    for i, (x, y) in enumerate(pts):
        two_sided = i == portal_offset
        out += record(WALL, {0: x, 1: y, 2: first + (i + 1) % 4,
                             3: other if two_sided else -1,
                             4: (1 - first // 4) if two_sided else -1})
out += struct.pack('<h', 3)
out += record(SPRITE, {0: 100, 1: 200, 2: 300, 13: 0, 14: 1})
out += record(SPRITE, {0: 1100, 1: 201, 2: 301, 13: 1, 14: 1})
out += record(SPRITE, {13: 1, 14: 2})
open(path, 'wb').write(out)
)";

// Writes the script beside the map, runs it and returns the bytes of the result. The map stays on
// disk at path, so a test can load it by name or edit the returned copy. The path goes into the
// command unquoted and must hold no spaces or shell characters.
Bytes python_map(const std::string& path, int32_t start_x, int16_t start_sector) {
  testsupport::write_text(path + ".py", PYTHON_MAP_WRITER);
  std::string command = "python3 " + path + ".py " + path + " " + std::to_string(start_x) + " " +
                        std::to_string(start_sector);
  EXPECT_EQ(testsupport::run_command(command), 0);
  return testsupport::read_file(path);
}

// Everything a map load may change.
struct WorldSnapshot {
  // The arrays are appended whole, unused slots included, so a stray write past the counts also
  // shows as a difference.
  Bytes bytes;
  int16_t counts[2];
  int32_t version;

  static WorldSnapshot take() {
    WorldSnapshot w;
    auto add = [&w](const void* p, size_t n) {
      const auto* b = static_cast<const uint8_t*>(p);
      w.bytes.insert(w.bytes.end(), b, b + n);
    };
    add(sectors, sizeof sectors);
    add(walls, sizeof walls);
    add(sprites, sizeof sprites);
    add(sector_list_head, sizeof sector_list_head);
    add(sector_list_prev, sizeof sector_list_prev);
    add(sector_list_next, sizeof sector_list_next);
    add(status_list_head, sizeof status_list_head);
    add(status_list_prev, sizeof status_list_prev);
    add(status_list_next, sizeof status_list_next);
    add(automap_sectors_seen, sizeof automap_sectors_seen);
    add(automap_walls_seen, sizeof automap_walls_seen);
    add(automap_sprites_seen, sizeof automap_sprites_seen);
    w.counts[0] = sector_count;
    w.counts[1] = wall_count_total;
    w.version = map_version;
    return w;
  }
  // The defaulted comparison goes member by member and covers both elements of counts.
  bool operator==(const WorldSnapshot&) const = default;
};

// The value -77 is no start value used in these tests, so finding it after a load proves that the
// output was not written.
struct Start {
  int32_t x = -77, y = -77, z = -77;
  int16_t angle = -77, sector = -77;
};

// load_map gets a writable, terminated copy because it may shorten the name it is given, as the
// test with the trailing 0xFF shows.
int32_t load(const std::string& name, Start& s) {
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  return load_map(buffer.data(), &s.x, &s.y, &s.z, &s.angle, &s.sector);
}

int32_t save(const std::string& name, const Start& s) {
  return save_map(name.c_str(), &s.x, &s.y, &s.z, &s.angle, &s.sector);
}

class MapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testworld::fill_engine_tables();
    testworld::clear_world();
    // The version is a global that a load can change, so it is set again for each test.
    map_version = MAP_VERSION;
  }
  void TearDown() override {
    for (int h = 0; h < MAX_GROUP_HANDLES; ++h) group_close_file(h);
    group_close_archives();
    group_archive_count = 0;
  }
  // The directory is declared before cwd, which needs its path. Members are destroyed in reverse
  // order, so cwd goes first.
  TempDir dir;
  ScopedCwd cwd{dir.path()};
};

TEST_F(MapFiles, IndependentlyWrittenMapLoadsWithEveryField) {
  python_map("two.map", 1500, 0);
  // Dirty bits are put in place so that the zero expected at index 100 can only come from the
  // load.
  std::memset(automap_walls_seen, 0xAA, sizeof automap_walls_seen);
  Start s;
  ASSERT_EQ(load("two.map", s), 0);
  EXPECT_EQ(s.x, 1500);
  EXPECT_EQ(s.y, 500);
  EXPECT_EQ(s.z, -1024);
  EXPECT_EQ(s.angle, 512);
  EXPECT_EQ(s.sector, 1);  // corrected to the sector that holds the start
  EXPECT_EQ(sector_count, 2);
  EXPECT_EQ(wall_count_total, 8);
  EXPECT_EQ(automap_walls_seen[100], 0);

  const Sector& sec = sectors[1];
  EXPECT_EQ(sec.first_wall, 4);
  EXPECT_EQ(sec.wall_count, 4);
  EXPECT_EQ(sec.ceiling_height, -8192);
  EXPECT_EQ(sec.floor_height, 1024);
  // Fields 0 to 3 of a sector are structural and checked by name above. The rest start at field 4,
  // hence the first expected value 10 + 4 = 14, and the list must keep the file's field order.
  std::vector<int32_t> sector_fields{sec.ceiling_flags, sec.floor_flags,  sec.ceiling_tile,  sec.ceiling_slope,
                                     sec.ceiling_shade, sec.ceiling_remap, sec.ceiling_pan_x, sec.ceiling_pan_y,
                                     sec.floor_tile,    sec.floor_slope,  sec.floor_shade,   sec.floor_remap,
                                     sec.floor_pan_x,   sec.floor_pan_y,  sec.shade_falloff, sec.reserved,
                                     sec.lotag,         sec.hitag,        sec.extra};
  for (size_t k = 0; k < sector_fields.size(); ++k) EXPECT_EQ(sector_fields[k], 14 + static_cast<int32_t>(k)) << k;

  // Wall 7 is the last of the second room and its side of the portal. Its next point closes the
  // loop back to wall 4, and it names wall 1 of sector 0 on the other side.
  const Wall& w = walls[7];
  EXPECT_EQ(w.x, 1024);
  EXPECT_EQ(w.y, 1024);
  EXPECT_EQ(w.next_point, 4);
  EXPECT_EQ(w.other_wall, 1);
  EXPECT_EQ(w.other_sector, 0);
  EXPECT_EQ(walls[1].other_sector, 1);
  std::vector<int32_t> wall_fields{w.cstat, w.picnum, w.mask_tile, w.shade, w.remap, w.xrepeat,
                                   w.yrepeat, w.pan_x, w.pan_y, w.lotag, w.hitag, w.extra};
  for (size_t k = 0; k < wall_fields.size(); ++k) EXPECT_EQ(wall_fields[k], 15 + static_cast<int32_t>(k)) << k;

  // Sprite 2 is the record whose position is not fixed by the script, so its fields count up from
  // 10 without a gap until the sector number.
  const SpriteRecord& sp = sprites[2];
  std::vector<int32_t> sprite_fields{sp.x, sp.y, sp.z, sp.cstat, sp.picnum, sp.shade, sp.remap,
                                     sp.clipdist, sp.reserved, sp.xrepeat, sp.yrepeat, sp.offset_x,
                                     sp.offset_y};
  for (size_t k = 0; k < sprite_fields.size(); ++k) EXPECT_EQ(sprite_fields[k], 10 + static_cast<int32_t>(k)) << k;
  // Fields 13 and 14 are the sector and status numbers, which are structural. The count resumes at
  // field 15, so the first value here is 25.
  std::vector<int32_t> later_fields{sp.ang, sp.owner_sprite, sp.vel_x, sp.vel_y, sp.vel_z, sp.lotag, sp.hitag, sp.extra};
  for (size_t k = 0; k < later_fields.size(); ++k) EXPECT_EQ(later_fields[k], 25 + static_cast<int32_t>(k)) << k;
  EXPECT_EQ(sprites[1].x, 1100);
  EXPECT_EQ(sprites[0].z, 300);

  // Status numbers 1, 1, 2: list 1 runs last-in-file first.
  EXPECT_EQ(status_list(1), (std::vector<int16_t>{1, 0}));
  EXPECT_EQ(status_list(2), (std::vector<int16_t>{2}));
  EXPECT_EQ(sector_list(1), (std::vector<int16_t>{2, 1}));
  EXPECT_EQ(sector_list(0), (std::vector<int16_t>{0}));
  // Three sprites fill slots 0 to 2, so slot 3 must head the free list in both the status and the
  // sector chains.
  EXPECT_EQ(sprites[3].statnum, FREE_LIST);
  EXPECT_EQ(status_list_head[FREE_LIST], 3);
  EXPECT_EQ(sector_list_head[FREE_LIST], 3);
}

TEST_F(MapFiles, StartSectorIsKeptOrReplaced) {
  struct Case {
    int32_t start_x;
    int16_t given, expected;
  };
  // x = 500 lies in room 0 and x = 1500 in room 1, while 9000 lies in neither and gives -1. A
  // given sector that does not hold the point is replaced, and so is one out of range such as -1
  // or 30.
  for (Case c : {Case{500, 0, 0}, Case{500, 1, 0}, Case{1500, 1, 1}, Case{1500, -1, 1},
                 Case{9000, 0, -1}, Case{500, 30, 0}}) {
    python_map("start.map", c.start_x, c.given);
    Start s;
    ASSERT_EQ(load("start.map", s), 0);
    EXPECT_EQ(s.sector, c.expected) << c.start_x << " from " << c.given;
  }
}

// A world built in memory: 12 sprites over three status lists, 5 and 9 freed.
void build_world_with_freed_sprites() {
  testworld::build_two_rooms();
  const int16_t statuses[12] = {2, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2};
  for (int16_t i = 0; i < 12; ++i) {
    // Slots are handed out in rising order from a cleared world, so sprite i lands in slot i. The
    // numbers used by the save test depend on this.
    ASSERT_EQ(allocate_sprite(static_cast<int16_t>(i % 2), statuses[i]), i);
    sprites[i].x = 100 + i;
    sprites[i].y = 200 + i;
    sprites[i].picnum = static_cast<int16_t>(40 + i);
    // The owner differs from the sprite's own number, so a save or load that renumbered references
    // would be noticed.
    sprites[i].owner_sprite = static_cast<int16_t>(11 - i);
  }
  remove_sprite(5);
  remove_sprite(9);
}

// Reads the x of record k, which is the first field of its 44 bytes, low byte first. The top byte
// is widened to unsigned before the shift so that a negative x does not overflow an int.
int32_t record_x(const Bytes& file, size_t sprite_offset, int k) {
  size_t at = sprite_offset + 44 * k;
  return static_cast<int32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24);
}

TEST_F(MapFiles, SaveWritesStatusOrderAndReloadingReversesEachList) {
  build_world_with_freed_sprites();
  Start start{1500, 500, -512, 1024, 1};
  ASSERT_EQ(save("a.map", start), 0);
  Bytes a = testsupport::read_file("a.map");
  // The 22-byte header includes the sector count. Two sectors, the wall count and eight walls
  // follow, so the sprite count lies at 22 + 80 + 2 + 256 = 360.
  size_t sprite_count_at = 22 + 40 * 2 + 2 + 32 * 8;
  ASSERT_EQ(a.size(), sprite_count_at + 2 + 44 * 10);
  // This is the low byte of the 16-bit count: twelve sprites less the two removed.
  EXPECT_EQ(a[sprite_count_at], 10);
  // Lists 0, 1, 2 from their heads: (10 7 4 1) (6 3) (11 8 2 0).
  const int16_t file_order[10] = {10, 7, 4, 1, 6, 3, 11, 8, 2, 0};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(record_x(a, sprite_count_at + 2, k), 100 + file_order[k]) << k;

  Start loaded;
  ASSERT_EQ(load("a.map", loaded), 0);
  EXPECT_EQ(loaded.angle, 1024);
  EXPECT_EQ(loaded.sector, 1);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(sprites[k].x, 100 + file_order[k]);  // renumbered
  // Record 0 was sprite 10, whose owner was set to 11 - 10 = 1. The number stays 1 although the
  // sprites have moved to new slots.
  EXPECT_EQ(sprites[0].owner_sprite, 1);  // references are kept as they were
  // Loading puts each sprite at the head of its list, so records 0 to 3 of status 0 come out as 3,
  // 2, 1, 0.
  EXPECT_EQ(status_list(0), (std::vector<int16_t>{3, 2, 1, 0}));
  EXPECT_EQ(status_list(1), (std::vector<int16_t>{5, 4}));
  EXPECT_EQ(status_list(2), (std::vector<int16_t>{9, 8, 7, 6}));

  // Saving again writes each status list's records in reverse.
  ASSERT_EQ(save("b.map", loaded), 0);
  Bytes b = testsupport::read_file("b.map");
  // Header, sectors, walls and sprite count must match the first file byte for byte; the order of
  // the sprite records is what differs.
  Bytes expected(a.begin(), a.begin() + static_cast<long>(sprite_count_at + 2));
  for (int k : {3, 2, 1, 0, 5, 4, 9, 8, 7, 6}) {
    auto from = a.begin() + static_cast<long>(sprite_count_at + 2 + 44 * k);
    expected.insert(expected.end(), from, from + 44);
  }
  EXPECT_EQ(b, expected);
  ASSERT_EQ(load("b.map", loaded), 0);
  ASSERT_EQ(save("c.map", loaded), 0);
  EXPECT_EQ(testsupport::read_file("c.map"), a);  // twice reversed
}

TEST_F(MapFiles, SaveReportsFailures) {
  build_world_with_freed_sprites();
  Start start{1500, 500, 0, 0, 1};
  EXPECT_EQ(save("no-such-folder/x.map", start), -1);
  EXPECT_EQ(save("/dev/full", start), -1);  // every write fails there
  // Broken lists are not written out.
  int16_t keep = status_list_next[3];
  // List 1 runs 6 then 3, so this link closes a ring. The save has to notice it and return -1
  // instead of following the list without end.
  status_list_next[3] = 6;  // 6 leads back round to 3
  EXPECT_EQ(save("loop.map", start), -1);
  status_list_next[3] = keep;
  // With the link restored the same world saves, which shows that the ring was the cause of the
  // refusal.
  EXPECT_EQ(save("fine.map", start), 0);
}

// Builds an archive with one member: 12 bytes of magic, a count of 1, then a 16-byte entry of
// zero-padded name and low-byte-first size, then the body. The name must fit in 12 bytes, since
// the size is written over bytes 12 to 15.
Bytes grp_with(const std::string& name, const Bytes& body) {
  Bytes out(GROUP_MAGIC, GROUP_MAGIC + 12);
  Bytes entry(16, 0);
  std::memcpy(entry.data(), name.data(), name.size());
  for (int i = 0; i < 4; ++i) entry[12 + i] = static_cast<uint8_t>(body.size() >> (8 * i));
  out.insert(out.end(), {1, 0, 0, 0});
  out.insert(out.end(), entry.begin(), entry.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST_F(MapFiles, NameEndingInFFTakesTheArchiveMember) {
  Bytes two = python_map("two.map", 1500, 1);
  testworld::clear_world();  // a one-room world for the archive
  testworld::add_sector({{{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}}, -8192, 0);
  Start start{500, 500, 0, 0, 0};
  ASSERT_EQ(save("one.map", start), 0);
  testsupport::write_file("ARCH.GRP", grp_with("ROOM.MAP", testsupport::read_file("one.map")));
  // The loose file holds two rooms and the archive member one, so the sector count tells which was
  // read. Its name is in lower case while the load asks for upper case.
  testsupport::write_file("room.map", two);
  ASSERT_GE(group_add_archive("ARCH.GRP"), 0);

  Start s;
  ASSERT_EQ(load("ROOM.MAP", s), 0);  // the loose file first
  EXPECT_EQ(sector_count, 2);
  // An array is used because load_map writes to the name, which a string literal would not allow.
  char name[] = "ROOM.MAP\xFF";
  ASSERT_EQ(load_map(name, &s.x, &s.y, &s.z, &s.angle, &s.sector), 0);
  EXPECT_EQ(sector_count, 1);
  EXPECT_STREQ(name, "ROOM.MAP");  // the caller's name loses its last byte
}

// Offsets in the two-room map: sectors at 22, walls at 24 + 80, sprites at 26 + 80 + 256.
constexpr size_t sector_at = 22, walls_at = 104, sprites_at = 362;

// A change that writes a 16-bit field of the file.
std::function<void(Bytes&)> put16(size_t at, int16_t v) {
  // The offset and value are captured by copy since the change runs after put16 has returned. The
  // buffer must reach at least to at + 1.
  return [at, v](Bytes& b) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  };
}

struct Change {
  const char* what;
  std::function<void(Bytes&)> change;
};

TEST_F(MapFiles, MalformedMapsChangeNothing) {
  Bytes good = python_map("good.map", 1500, 1);
  using Case = Change;
  // Offsets add whole records to a start: 40 bytes a sector, 32 a wall, 44 a sprite. Within a
  // wall, next point is at 8, other wall at 10 and other sector at 12; within a sprite, the sector
  // is at 24 and the status at 26. So walls_at + 32 * 3 + 8 is the next point of wall 3.
  const std::vector<Case> cases = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"three bytes", [](Bytes& b) { b.resize(3); }},
      {"ends in the header", [](Bytes& b) { b.resize(20); }},
      {"ends inside the sectors", [](Bytes& b) { b.resize(70); }},
      {"ends before the wall count", [](Bytes& b) { b.resize(walls_at - 2); }},
      {"ends inside the walls", [](Bytes& b) { b.resize(walls_at + 100); }},
      {"ends before the sprite count", [](Bytes& b) { b.resize(sprites_at - 1); }},
      {"last byte missing", [](Bytes& b) { b.pop_back(); }},
      {"1025 sectors", put16(20, 1025)},
      {"negative sector count", put16(20, -1)},
      {"more sectors than the file holds", put16(20, 3)},
      {"8193 walls", put16(walls_at - 2, 8193)},
      {"negative wall count", put16(walls_at - 2, -5)},
      {"4097 sprites", put16(sprites_at - 2, 4097)},
      {"more sprites than the file holds", put16(sprites_at - 2, 4)},
      {"sector runs overlap", put16(sector_at + 40, 3)},
      {"walls left without a sector", put16(sector_at + 40 + 2, 3)},
      {"sector runs past the walls", put16(sector_at + 40 + 2, 5)},
      {"sector's first wall negative", put16(sector_at, -1)},
      {"sector's wall count negative", put16(sector_at + 40 + 2, -1)},
      {"empty sector past the walls", [](Bytes& b) { put16(sector_at + 40, 9)(b), put16(sector_at + 40 + 2, 0)(b); }},
      {"next point negative", put16(walls_at + 8, -1)},
      {"next point past the walls", put16(walls_at + 8, 8)},
      {"next point into another sector", put16(walls_at + 32 * 3 + 8, 4)},
      {"loop not closed", put16(walls_at + 32 * 3 + 8, 2)},
      {"other wall past the walls", put16(walls_at + 32 + 10, 8)},
      {"other wall below -1", put16(walls_at + 32 + 10, -2)},
      {"other sector below -1", put16(walls_at + 12, -2)},
      {"unowned wall leads past the walls", [](Bytes& b) { put16(sector_at + 2, 0)(b), put16(walls_at + 8, 8)(b); }},
      {"other sector past the sectors", put16(walls_at + 32 + 12, 2)},
      {"sprite sector past the sectors", put16(sprites_at + 44 + 24, 2)},
      {"sprite sector negative", put16(sprites_at + 24, -1)},
      {"sprite status 1024", put16(sprites_at + 44 * 2 + 26, 1024)},
      {"sprite status negative", put16(sprites_at + 26, -1)},
  };
  // A different world is in place, with automap bits set.
  build_world_with_freed_sprites();
  // The set bits make it visible if a refused load clears the automap before it has checked the
  // whole file.
  std::memset(automap_sectors_seen, 0x5A, sizeof automap_sectors_seen);
  WorldSnapshot before = WorldSnapshot::take();
  for (const Case& c : cases) {
    // Each case edits a fresh copy, so changes do not add up.
    Bytes bad = good;
    c.change(bad);
    testsupport::write_file("bad.map", bad);
    Start s;
    EXPECT_EQ(load("bad.map", s), -1) << c.what;
    EXPECT_TRUE(WorldSnapshot::take() == before) << c.what;
    // The caller's start values are part of the promise too and must still be the -77 they began
    // with.
    EXPECT_EQ(s.x, -77) << c.what;
    EXPECT_EQ(s.sector, -77) << c.what;
  }
  // A wrong version keeps the value read; a missing file sets it back to 7.
  Bytes six = good;
  // The first byte is the low byte of the version, 7 in the unharmed file.
  six[0] = 6;
  testsupport::write_file("six.map", six);
  Start s;
  EXPECT_EQ(load("six.map", s), -1);
  EXPECT_EQ(map_version, 6);
  EXPECT_EQ(load("missing.map", s), -1);
  EXPECT_EQ(map_version, 7);
  // This comparison has to follow the load of the missing file. The snapshot holds version 7, and
  // after the version 6 file alone it would differ.
  EXPECT_TRUE(WorldSnapshot::take() == before);
  EXPECT_EQ(load("good.map", s), 0);  // the same file unharmed loads
}

// What other editors write: kept as it stands in the file, beside the
// sprites and lists of a well-formed map.
TEST_F(MapFiles, MapsOfOtherEditorsLoadAsWritten) {
  Bytes good = python_map("good.map", 1500, 1);
  struct Case {
    Change edit;
    // Runs after the load and reads the global world to see that the odd value was kept.
    std::function<bool()> kept;
  };
  auto wall_links = [](int16_t w, int16_t other_wall, int16_t other_sector) {
    // The numbers are captured by copy because the returned check outlives the call that made it.
    return [=] { return walls[w].other_wall == other_wall && walls[w].other_sector == other_sector; };
  };
  // A file with 1024 sectors, 8192 walls and 4096 sprites takes 26 + 40960 + 262144 + 180224 =
  // 483354 bytes, so 500000 is beyond it. Setting the first sector's wall count to 0 leaves walls
  // 0 to 3 without an owner, and the map still loads. Swapping the two first walls makes sector 0
  // the right-hand room, which then holds x = 1500.
  const Case cases[] = {
      {{"one byte too many", [](Bytes& b) { b.push_back(0); }}, [] { return true; }},
      {{"larger than any map", [](Bytes& b) { b.resize(500000, 0x5A); }}, [] { return true; }},
      {{"fewer sprites than the file holds", put16(sprites_at - 2, 2)},
       [] { return status_list(2).empty() && sprites[2].statnum == FREE_LIST; }},
      {{"sector without walls", put16(sector_at + 2, 0)},
       [] { return sectors[0].wall_count == 0 && point_in_sector(500, 500, 0) == 0; }},
      {{"sector runs in the other order", [](Bytes& b) { put16(sector_at, 4)(b), put16(sector_at + 40, 0)(b); }},
       [] { return sectors[0].first_wall == 4 && point_in_sector(1500, 500, 0) == 1; }},
      {{"other wall names itself", put16(walls_at + 32 + 10, 1)}, wall_links(1, 1, 1)},
      {{"other wall not named back", put16(walls_at + 32 + 10, 6)}, wall_links(1, 6, 1)},
      {{"other wall without other sector", put16(walls_at + 32 + 12, -1)}, wall_links(1, 7, -1)},
      {{"other sector not the other wall's", put16(walls_at + 32 + 12, 0)}, wall_links(1, 7, 0)},
      {{"one-sided wall with other sector", put16(walls_at + 12, 1)}, wall_links(0, -1, 1)},
  };
  for (const Case& c : cases) {
    Bytes odd = good;
    c.edit.change(odd);
    testsupport::write_file("odd.map", odd);
    Start s;
    // A failed load ends the test here, since the checks below would read the world of the case
    // before.
    ASSERT_EQ(load("odd.map", s), 0) << c.edit.what;
    EXPECT_TRUE(c.kept()) << c.edit.what;
    EXPECT_EQ(s.x, 1500) << c.edit.what;
    // The edits leave sprites 0 and 1 readable with status 1, so this list is the same in each
    // case.
    EXPECT_EQ(status_list(1), (std::vector<int16_t>{1, 0})) << c.edit.what;
    EXPECT_EQ(sector_count, 2) << c.edit.what;
    EXPECT_EQ(wall_count_total, 8) << c.edit.what;
  }
}

// Coordinates of a mutated map may lie anywhere: offsets wrap as the engine's do.
int32_t offset(int32_t v, int32_t d) { return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d)); }

// Uses everything a loaded map feeds, to let the sanitizers see it.
void exercise_world(std::mt19937& rng) {
  for (int16_t w = 0; w < wall_count_total; ++w) {
    sector_owning_wall(w);
    wall_ending_at(w);
    point_near_wall(walls[w].x, walls[w].y, w, 64);
  }
  for (int16_t s = 0; s < sector_count; ++s) {
    const Wall& first = walls[sectors[s].first_wall];
    int32_t c = 0, f = 0;
    // The point is 7 units off the first wall's start on both axes. The sum wraps: 2147483647 + 7
    // gives -2147483642 rather than a signed overflow.
    ceiling_and_floor_z_at(s, offset(first.x, 7), offset(first.y, 7), &c, &f);
    find_neighbour_sector_by_height(s, f, HeightOf::floors, HeightDirection::next_below);
    wall_loop_index(s, static_cast<int16_t>(sectors[s].first_wall + sectors[s].wall_count - 1));
  }
  for (int k = 0; k < 8; ++k) {
    // Gives -1 to 2: no current sector, either room, or the number just past a two-sector map.
    auto s = static_cast<int16_t>(static_cast<int>(rng() % 4) - 1);
    // Coordinates run from -1024 to 3071, which takes in both unedited rooms and the space around
    // them.
    find_sector_of_point(static_cast<int32_t>(rng() % 4096) - 1024, static_cast<int32_t>(rng() % 4096) - 1024, &s);
  }
  // The walk ends at a negative link, so a ring left in the list by a load would hang the test
  // here.
  for (int16_t s = status_list_head[1]; s >= 0; s = status_list_next[s]) {
    set_sprite_position(s, offset(sprites[s].x, 16), sprites[s].y, sprites[s].z);
  }
}

TEST_F(MapFiles, TenThousandMutatedMapsGiveOnlyZeroOrMinusOne) {
  Bytes base = python_map("base.map", 1500, 1);
  // Quiet: every refusal writes a line.
  int saved_stderr = dup(2);
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 2);
  // The fixed seed makes the run repeatable. The generator is shared with exercise_world, so the
  // later mutations also depend on which maps loaded.
  std::mt19937 rng(20240607);
  int loaded = 0, refused = 0;
  for (int round = 0; round < 10000; ++round) {
    Bytes m = base;
    int changes = 1 + static_cast<int>(rng() % 3);
    for (int c = 0; c < changes; ++c) {
      // The size is read again for each change because earlier ones may have altered it. It cannot
      // reach 0, since the shortening case keeps at least one byte.
      size_t at = rng() % m.size();
      switch (rng() % 5) {
        case 0: m[at] = static_cast<uint8_t>(rng()); break;
        case 1: m[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 2: {  // a small 16-bit value at an even offset: indices and counts
          at &= ~size_t{1};
          // Values run from -2 to 9, around the limits that matter here: -1 for no neighbour, 7
          // for the last wall and 8 for the first one past it.
          int16_t v = static_cast<int16_t>(static_cast<int>(rng() % 12) - 2);
          m[at] = static_cast<uint8_t>(v);
          // After a shortening to an odd length the chosen offset may be the last byte, so the
          // high byte is written only if it exists.
          if (at + 1 < m.size()) m[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
          break;
        }
        // Cuts the file just after the chosen byte, which may be the last one and then changes
        // nothing.
        case 3: m.resize(at + 1); break;
        default: m.push_back(static_cast<uint8_t>(rng())); break;
      }
    }
    testsupport::write_file("fuzz.map", m);
    Start s;
    int32_t result = load("fuzz.map", s);
    ASSERT_TRUE(result == 0 || result == -1) << round;
    if (result == 0) {
      ++loaded;
      // A map that was accepted must also be usable: the geometry and sprite calls run on it
      // before the next round replaces it.
      exercise_world(rng);
    } else {
      ++refused;
    }
  }
  dup2(saved_stderr, 2);
  close(saved_stderr);
  close(null_fd);
  // Both ways must be taken often for the run to mean anything.
  EXPECT_GT(loaded, 1000);
  // A loader that accepted or refused nearly everything would pass the loop above but fail one of
  // these two counts.
  EXPECT_GT(refused, 1000);
}

}  // namespace
