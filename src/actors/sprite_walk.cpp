#include "sprite_walk.h"

#include "sound_voices.h"
#include "engine/world.h"

namespace tolmar {

namespace {

SpriteListWalk* ACTIVE_WALKS[MAX_NESTED_SPRITE_WALKS];
int32_t ACTIVE_WALK_COUNT = 0;

bool sprite_in_use(int32_t sprite) {
  return sprite >= 0 && sprite < MAX_SPRITES && sprites[sprite].statnum != FREE_LIST;
}

}  // namespace

SpriteListWalk::SpriteListWalk(Family family, int16_t list) : family_(family), list_(list), pending_(-1) {
  if (list >= 0 && list < FREE_LIST)
    pending_ = family == Family::status ? status_list_head[list] : sector_list_head[list];
  // Deeper nesting than any mover needs still walks; it only loses the
  // protection against a deleted next sprite.
  if (ACTIVE_WALK_COUNT < MAX_NESTED_SPRITE_WALKS) {
    ACTIVE_WALKS[ACTIVE_WALK_COUNT++] = this;
    registered_ = true;
  }
}

SpriteListWalk::~SpriteListWalk() {
  if (!registered_) return;
  for (int32_t i = ACTIVE_WALK_COUNT - 1; i >= 0; --i) {
    if (ACTIVE_WALKS[i] != this) continue;
    for (int32_t j = i; j + 1 < ACTIVE_WALK_COUNT; ++j) ACTIVE_WALKS[j] = ACTIVE_WALKS[j + 1];
    --ACTIVE_WALK_COUNT;
    return;
  }
}

bool SpriteListWalk::in_list(int16_t sprite) const {
  if (!sprite_in_use(sprite)) return false;
  return (family_ == Family::status ? sprites[sprite].statnum : sprites[sprite].sector_index) == list_;
}

int16_t SpriteListWalk::next() {
  // A list is never longer than the sprite table; a damaged one ends here.
  if (!in_list(pending_) || steps_ > MAX_SPRITES) return -1;
  int16_t current = pending_;
  pending_ = family_ == Family::status ? status_list_next[current] : sector_list_next[current];
  ++steps_;
  return current;
}

void SpriteListWalk::skip_deleted(int16_t sprite) {
  if (pending_ == sprite)
    pending_ = family_ == Family::status ? status_list_next[sprite] : sector_list_next[sprite];
}

void delete_sprite(int16_t sprite) {
  if (!sprite_in_use(sprite)) return;
  for (int32_t i = 0; i < ACTIVE_WALK_COUNT; ++i) ACTIVE_WALKS[i]->skip_deleted(sprite);
  // Its voices must not follow whatever takes the slot next.
  forget_sprite_voices(sprite);
  remove_sprite(sprite);
}

}  // namespace tolmar
