#pragma once
// Walks over a status list that survive deletions. A walk takes the next
// sprite before it hands out the current one, so the current one may be
// deleted or moved; when something deletes the sprite that a walk will visit
// next (a blast, a spawn that replaces a sprite), delete_sprite moves that
// walk on to the sprite after it. Walks nest (a mover's script may start
// another walk); each registers itself for its lifetime. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t MAX_NESTED_SPRITE_WALKS = 16;

class StatusListWalk {
 public:
  explicit StatusListWalk(int16_t status);
  ~StatusListWalk();
  StatusListWalk(const StatusListWalk&) = delete;
  StatusListWalk& operator=(const StatusListWalk&) = delete;

  // The next sprite of the walk, or -1 at the end.
  int16_t next();
  // The sprite that next() will hand out (deletion advances it).
  int16_t pending() const { return pending_; }
  void skip_deleted(int16_t sprite);

 private:
  int16_t pending_;
  int32_t steps_ = 0;
  bool registered_ = false;
};

// The game's one way to delete a sprite: moves every walk that would visit
// it next on to the sprite after it, then takes it out of its lists
// (remove_sprite). A free or out-of-range index changes nothing.
void delete_sprite(int16_t sprite);

}  // namespace tolmar
