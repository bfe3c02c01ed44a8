#include "sprite_walk.h"

#include "sound_voices.h"
#include "engine/world.h"

namespace tolmar {

namespace {

StatusListWalk* ACTIVE_WALKS[MAX_NESTED_SPRITE_WALKS];
int32_t ACTIVE_WALK_COUNT = 0;

bool sprite_in_use(int32_t sprite) {
  return sprite >= 0 && sprite < MAX_SPRITES && sprites[sprite].statnum != FREE_LIST;
}

}  // namespace

StatusListWalk::StatusListWalk(int16_t status)
    : pending_(status >= 0 && status < FREE_LIST ? status_list_head[status] : static_cast<int16_t>(-1)) {
  // Deeper nesting than any mover needs still walks; it only loses the
  // protection against a deleted next sprite.
  if (ACTIVE_WALK_COUNT < MAX_NESTED_SPRITE_WALKS) {
    ACTIVE_WALKS[ACTIVE_WALK_COUNT++] = this;
    registered_ = true;
  }
}

StatusListWalk::~StatusListWalk() {
  if (!registered_) return;
  for (int32_t i = ACTIVE_WALK_COUNT - 1; i >= 0; --i) {
    if (ACTIVE_WALKS[i] != this) continue;
    for (int32_t j = i; j + 1 < ACTIVE_WALK_COUNT; ++j) ACTIVE_WALKS[j] = ACTIVE_WALKS[j + 1];
    --ACTIVE_WALK_COUNT;
    return;
  }
}

int16_t StatusListWalk::next() {
  // A list is never longer than the sprite table; a damaged one ends here.
  if (!sprite_in_use(pending_) || steps_ > MAX_SPRITES) return -1;
  int16_t current = pending_;
  pending_ = status_list_next[current];
  ++steps_;
  return current;
}

void StatusListWalk::skip_deleted(int16_t sprite) {
  if (pending_ == sprite) pending_ = status_list_next[sprite];
}

void delete_sprite(int16_t sprite) {
  if (!sprite_in_use(sprite)) return;
  for (int32_t i = 0; i < ACTIVE_WALK_COUNT; ++i) ACTIVE_WALKS[i]->skip_deleted(sprite);
  // Its voices must not follow whatever takes the slot next.
  forget_sprite_voices(sprite);
  remove_sprite(sprite);
}

}  // namespace tolmar
