// The status bar and what is drawn over the view: the full bar with its
// field windows where the numbers go, the frag bar and box, the compact
// display's icons, the item icons, the crosshair, the camera frame and the
// inventory marker.
#include <cmath>
#include <string_view>

#include "art_canvas.h"
#include "art_items.h"
#include "sample_layout.h"

namespace sampledata::art {

namespace {

constexpr int BAR_WIDTH = 320;
constexpr int BAR_HEIGHT = 34;
constexpr int BAR_TOP = layout::STATUS_BAR_TOP;  // the bar's row on the 320 x 200 screen

// A field window of the bar in screen coordinates (inclusive), with its label.
struct Field {
  layout::Box box;
  std::string_view label;
};

// Where the numbers, the weapon list, the item box and the keys are drawn.
// The weapon list's three columns reach from x 87 to 184 (its third column's
// limits end 18 pixels right of its x, 166).
constexpr Field FIELDS[] = {
    {layout::BAR_HEALTH, "HEALTH"}, {layout::BAR_ARMOR, "ARMOR"}, {layout::BAR_AMMO, "AMMO"},
    {layout::BAR_WEAPONS, ""},      {layout::BAR_ITEM, "ITEM"},   {layout::BAR_KEYS, "KEYS"},
};

void field_window(Canvas& c, const Field& f) {
  const layout::Box& b = f.box;
  int y0 = b.y0 - BAR_TOP, y1 = b.y1 - BAR_TOP;
  c.panel(b.x0 - 1, y0 - 1, b.x1 + 1, y1 + 1, {Ramp::steel, 0.5}, 1, true);
  c.fill_rect(b.x0, y0, b.x1 + 1, y1 + 1, {Ramp::grey, 0.08});
  if (!f.label.empty()) {
    int w = static_cast<int>(f.label.size()) * 4 - 1;
    c.small_text((b.x0 + b.x1) / 2 - w / 2 + 1, y0 - 7, f.label, {Ramp::yellow, 0.7});
  }
}

ArtTile status_bar() {
  Canvas c(BAR_WIDTH, BAR_HEIGHT);
  c.panel(0, 0, BAR_WIDTH - 1, BAR_HEIGHT - 1, {Ramp::steel, 0.42}, 2);
  c.grain(0.05, 301);
  for (int x = 6; x < BAR_WIDTH; x += 40) {  // rivets along the top edge
    c.fill_ellipse(x + 0.5, 4.5, 1.3, 1.3, {Ramp::steel, 0.6}, Shading::ball);
  }
  for (const Field& f : FIELDS) field_window(c, f);
  // Key slots at the places the key-card icons are drawn.
  for (auto [x, y] : {std::pair{275, 182}, std::pair{288, 182}, std::pair{281, 189}}) {
    c.panel(x, y - BAR_TOP, x + 11, y - BAR_TOP + 5, {Ramp::grey, 0.16}, 1, true);
  }
  // Weapon list columns: between one column's limits and the next one's labels.
  for (int x : layout::WEAPON_COLUMN_RULES) {
    c.fill_rect(x, layout::WEAPON_RULE_TOP - BAR_TOP, x + 1, layout::WEAPON_RULE_BOTTOM + 1 - BAR_TOP, {Ramp::steel, 0.3});
  }
  return c.finish(false);
}

// The frag box over the key field in games against others.
ArtTile frag_box() {
  Canvas c(24, 22);
  c.panel(0, 0, 23, 21, {Ramp::steel, 0.45}, 1);
  c.small_text(3, 2, "KILL", {Ramp::yellow, 0.7});
  c.panel(1, 9, 22, 20, {Ramp::grey, 0.08}, 1, true);
  return c.finish(false);
}

// The frag bar: four name columns 73 pixels apart.
ArtTile frag_bar() {
  Canvas c(BAR_WIDTH, 8);
  c.panel(0, 0, BAR_WIDTH - 1, 7, {Ramp::steel, 0.3}, 1);
  for (int i = 1; i < 4; ++i) c.fill_rect(i * 73 - 1, 0, i * 73, 8, {Ramp::steel, 0.55});
  return c.finish(false);
}

// Compact display icons, small enough to stay clear of the numbers drawn
// from row 183: a cross, a row of rounds, the item box.
ArtTile health_icon() {
  Canvas c(12, 11);
  c.fill_ellipse(6, 5.5, 5.8, 5.4, {Ramp::grey, 0.8}, Shading::ball);
  c.fill_rect(4.5, 1.5, 7.5, 9.5, {Ramp::brick, 0.6});
  c.fill_rect(2, 4, 10, 7, {Ramp::brick, 0.6});
  c.outline(0.1);
  return c.finish(false);
}

ArtTile ammo_icon() {
  Canvas c(12, 11);
  for (int i = 0; i < 3; ++i) {
    double x = 2.5 + i * 3.5;
    c.line(x, 4, x, 10, 2.6, {Ramp::yellow, 0.6}, Shading::rod_y);
    c.fill_ellipse(x, 3, 1.3, 2.2, {Ramp::orange, 0.6}, Shading::ball);
  }
  c.outline(0.1);
  return c.finish(false);
}

ArtTile item_box() {
  Canvas c(34, 28);
  c.panel(0, 0, 33, 27, {Ramp::steel, 0.45}, 1);
  c.panel(2, 7, 23, 25, {Ramp::grey, 0.1}, 1, true);
  return c.finish(false);
}

// Under the selected inventory item; drawn turned half round, so it points up.
ArtTile inventory_marker() {
  Canvas c(22, 5);
  c.fill_polygon({{0, 0}, {22, 0}, {11, 5}}, {Ramp::yellow, 0.7});
  c.outline(0.2);
  return c.finish(false);
}

// The key-card icon, drawn in the remap ramp so each key's remap colours it.
ArtTile key_icon() {
  Canvas c(12, 7);
  c.panel(0, 0, 11, 6, {REMAP_RAMP, 0.7}, 1);
  c.fill_rect(1, 2, 11, 3, {Ramp::grey, 0.9});
  c.fill_rect(8, 4, 10, 6, {Ramp::yellow, 0.75});
  return c.finish(false);
}

ArtTile crosshair() {
  Canvas c(15, 15);
  Ink ink{Ramp::green, 0.85};
  c.fill_rect(7, 1, 8, 5, ink);
  c.fill_rect(7, 10, 8, 14, ink);
  c.fill_rect(1, 7, 5, 8, ink);
  c.fill_rect(10, 7, 14, 8, ink);
  c.set(7, 7, Ramp::green, 0.95);
  return c.finish(false);
}

// A corner of the camera's viewfinder.
ArtTile camera_corner(bool left) {
  Canvas c(28, 20);
  Ink ink{Ramp::grey, 0.85};
  int x0 = left ? 2 : 25;
  c.fill_rect(left ? 2 : 8, 2, left ? 20 : 26, 4, ink);
  c.fill_rect(x0, 2, x0 + 2, 18, ink);
  return c.finish(false);
}

ArtTile camera_lamp() {
  Canvas c(28, 9);
  c.fill_ellipse(4.5, 4.5, 3.5, 3.5, {Ramp::brick, 0.75}, Shading::ball);
  c.small_text(11, 2, "REC", {Ramp::grey, 0.9});
  return c.finish(false);
}

struct IconTile {
  int tile;
  Item item;
};

constexpr IconTile ITEM_ICONS[] = {
    {2460, Item::medkit},   {2461, Item::night_vision}, {2463, Item::boots},    {2467, Item::jetpack},
    {2468, Item::scuba},    {2469, Item::steroids},     {2470, Item::holo_double},
};

}  // namespace

void draw_status_bar(ArtBook& book) {
  book.put(2462, status_bar());
  book.put(2458, frag_box());
  book.put(2465, frag_bar());
  book.put(30, health_icon());
  book.put(31, ammo_icon());
  book.put(33, item_box());
  book.put(20, inventory_marker());
  for (const IconTile& i : ITEM_ICONS) book.put(i.tile, item_icon(i.item, 20, 17));
  book.put(2471, key_icon());
  book.put(2523, crosshair());
  book.put(2482, camera_corner(true));
  book.put(2483, camera_corner(false));
  book.put(2484, camera_lamp());
}

}  // namespace sampledata::art
