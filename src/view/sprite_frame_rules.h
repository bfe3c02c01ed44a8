#pragma once
// What the sprite animation's files share: the view it runs for, the
// direction frames, and the rules by picture.
#include <cstdint>

#include "actors/actors.h"
#include "engine/render_view.h"

namespace tolmar {

struct View {
  int32_t x, y;
  int16_t angle;
  int32_t fraction;
};

// Which action's frame a player's sprite shows.
struct ActionChoice {
  bool from_player_start = false;  // the start action of the player's script, frame 0
};

void hide(VisibleSprite& t);
// The entry's facing against the view, in eighths of a turn.
int32_t facing_index(const VisibleSprite& t, int16_t view_angle);
// Five pictures for eight directions: the far side is the near side mirrored.
int32_t five_view_frame(VisibleSprite& t, int32_t k);
// Seven pictures for twelve directions seen from the view point.
int32_t seven_view_frame(VisibleSprite& t, int32_t toward_view);
void apply_floor_remap(VisibleSprite& t);

// The first pass over the entries the engine listed: shade by sector.
void shade_entry(VisibleSprite& t, const View& v);
// Content lock, full brightness and sector effectors; false when the entry is done.
bool early_rules(VisibleSprite& t, const SpriteRecord& s);
// The pictures handled before any frame is chosen; false when nothing else applies.
bool rules_before_frame(VisibleSprite& t, const SpriteRecord& s);
// The frame of the actor's current action by the viewing direction.
void choose_action_frame(VisibleSprite& t, const SpriteRecord& s, const ActorState& a, const ActionChoice& action,
                         const View& v);
// The rules by source picture that follow the frame.
void picture_rules(VisibleSprite& t, const SpriteRecord& s, const ActorState& a, const View& v);
// Pictures that keep their shade under night vision (only the remap changes).
bool keeps_shade_in_night_vision(int16_t picture);

}  // namespace tolmar
