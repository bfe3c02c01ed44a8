#pragma once
// Walks over a status or sector list that survive deletions. A walk takes the next
// sprite before it hands out the current one, so the current one may be
// deleted or moved; when something deletes the sprite that a walk will visit
// next (a blast, a spawn that replaces a sprite), delete_sprite moves that
// walk on to the sprite after it. Walks nest (a mover's script may start
// another walk); each registers itself for its lifetime. Main thread only.
#include <cstdint>

#include "engine/world.h"

namespace tolmar {

// Calls f(sprite) for every sprite of the sector's list, or of the status
// list, in list order. The next sprite is taken first, so f may move the
// current one to another list or delete it; a list that runs longer than
// the sprite table (broken links) is cut off there.
template <typename F>
void for_each_linked_sprite(int16_t first, const int16_t* next_of, F f) {
  int16_t i = first;
  for (int32_t steps = 0; i >= 0 && i < MAX_SPRITES && steps < MAX_SPRITES; ++steps) {
    int16_t next = next_of[i];
    f(i);
    i = next;
  }
}
template <typename F>
void for_each_sprite_in_sector(int16_t sector, F f) {
  if (sector >= 0 && sector < MAX_SECTORS) for_each_linked_sprite(sector_list_head[sector], sector_list_next, f);
}
template <typename F>
void for_each_on_status(int16_t status, F f) {
  if (status >= 0 && status < MAX_STATUS) for_each_linked_sprite(status_list_head[status], status_list_next, f);
}

inline constexpr int32_t MAX_NESTED_SPRITE_WALKS = 16;

// A walk over one sprite list, registered for its lifetime: deleting the
// sprite it will visit next moves it on, and a next sprite that has left the
// list (moved to another sector or status) ends the walk rather than
// following the links into a foreign list.
class SpriteListWalk {
 public:
  ~SpriteListWalk();
  SpriteListWalk(const SpriteListWalk&) = delete;
  SpriteListWalk& operator=(const SpriteListWalk&) = delete;

  // The next sprite of the walk, or -1 at the end.
  int16_t next();
  // The sprite that next() will hand out (deletion advances it).
  int16_t pending() const { return pending_; }
  void skip_deleted(int16_t sprite);

 protected:
  enum class Family { status, sector };
  SpriteListWalk(Family family, int16_t list);

 private:
  bool in_list(int16_t sprite) const;

  Family family_;
  int16_t list_;
  int16_t pending_;
  int32_t steps_ = 0;
  bool registered_ = false;
};

class StatusListWalk : public SpriteListWalk {
 public:
  explicit StatusListWalk(int16_t status) : SpriteListWalk(Family::status, status) {}
};

class SectorListWalk : public SpriteListWalk {
 public:
  explicit SectorListWalk(int16_t sector) : SpriteListWalk(Family::sector, sector) {}
};

// Registered walks for handlers that call out (activators, damage,
// spawning): whatever the callee deletes or moves, the walk never follows a
// freed slot or another list's links.
template <typename F>
void walk_sprites_in_sector(int16_t sector, F f) {
  SectorListWalk walk(sector);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) f(i);
}
template <typename F>
void walk_sprites_on_status(int16_t status, F f) {
  StatusListWalk walk(status);
  for (int16_t i = walk.next(); i >= 0; i = walk.next()) f(i);
}

// The game's one way to delete a sprite: moves every walk that would visit
// it next on to the sprite after it, then takes it out of its lists
// (remove_sprite). A free or out-of-range index changes nothing.
void delete_sprite(int16_t sprite);

}  // namespace tolmar
