// The art files: every theme draws into one book of 6144 tiles, which is
// then written as "tilesNNN.art" files, each a run of tile numbers that
// mostly holds one kind of picture.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "art_core.h"
#include "engine_data.h"

namespace sampledata {

namespace {

struct ArtFileRange {
  int first, last;
};

// Files in number order; 6130..6143 are the game's run-time pictures and
// belong to no file.
constexpr ArtFileRange ART_FILES[] = {
    {0, 99},       // markers, pick-ups, status icons, skies
    {100, 699},    // switches, doors, screens, props
    {700, 1399},   // props, lights, standing actors
    {1400, 2299},  // the player, enemies, shots and effects
    {2300, 2799},  // debris, status bar, menus, weapons in hand, big enemies
    {2800, 3399},  // fonts, screens
    {3400, 4999},  // more props and walls, actors
    {5000, 5099},  // the sample maps' own textures and sprites
};

}  // namespace

void add_art_files(GroupWriter& grp) {
  art::ArtBook book;
  art::draw_surfaces(book);
  art::draw_markers(book);
  art::draw_pickups(book);
  art::draw_status_bar(book);
  art::draw_fonts(book);
  art::draw_menus(book);
  art::draw_screens(book);
  art::draw_weapon_views(book);
  art::draw_walls(book);
  art::draw_props(book);
  art::draw_player(book);
  art::draw_enemies(book);
  art::draw_creatures(book);
  art::draw_harbour_creatures(book);
  art::draw_effects(book);
  art::draw_debris(book);
  for (int t = 0; t < 6144; ++t) {
    bool filed = false;
    for (const ArtFileRange& r : ART_FILES) filed = filed || (t >= r.first && t <= r.last);
    if (book.has(t) && !filed) throw std::logic_error("tile " + std::to_string(t) + " lies in no art file");
  }
  int number = 0;
  for (const ArtFileRange& r : ART_FILES) {
    char name[16];
    std::snprintf(name, sizeof name, "tiles%03d.art", number++);
    grp.add(name, book.file_bytes(r.first, r.last));
  }
}

}  // namespace sampledata
